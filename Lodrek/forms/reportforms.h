/*
 * Lays out the parameter panels of the reports, one template per panel, each built in its
 * constructor on the base it is given. Most panels start with a shared period row from
 * form::addPeriodRow, two have a single date instead, and all end with the button row from
 * form::addFootButtons. Between them come the filters in rows 24 units apart, some with a grid or
 * a switch. The forms fill in no data and connect no signals: the report class reads and wires the
 * public controls. A row added to a panel has to be matched in kDesignSize and in the position of
 * the buttons.
 */
#pragma once

// Forms of the report panels: a period (or a date), filters and four buttons.
// Each form is a class template over its base whose public members are the
// form's controls in form order, which is also the focus order; constructing
// it applies the form to itself: layout id, captions, settings, anchored places.

#include "forms/formbuilder.h"
#include "ui/combo.h"
#include "ui/dateedit.h"
#include "ui/grid.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// General ledger and day book (LedgerReport, DayBookReport).
template <class Base>
class WithLedgerReportLayout : public Base {
public:
    static constexpr QSize kDesignSize{368, 124};
    // Public and static, so the id can be read without building a form; the constructor passes the
    // same constant to the builder.
    static constexpr const char *kLayoutId = "LedgerReportLayout";

    // The label numbers are places in the form order counted from zero: dv___0, periodEdit as 1,
    // dv___2 and so on. Inserting a control shifts the numbers after it, and the same names are
    // repeated as strings in the constructor.
    QLabel dv___0;
    xCombo periodEdit;
    QLabel dv___2;
    AxEditDate dateFromEdit;
    QLabel dv___4;
    AxEditDate dateToEdit;
    QLabel dv___6;
    xCombo accountEdit;
    QLabel dv___8;
    xCombo departmentEdit;
    QLabel dv___10;
    xCombo projectEdit;
    QPushButton clearBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithLedgerReportLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        // Adds the first six controls in one call. The arguments are in member order, which keeps
        // the form order intact, and the next row can start at 28.
        form::addPeriodRow(f, dv___0, periodEdit, dv___2, dateFromEdit, dv___4, dateToEdit);
        // Labels start at 4 and are 48 wide, so they end at 52, exactly where the fields begin.
        f.add(dv___6, "dv___6", "Konto", left(4, 48), top(28, 21));
        f.add(accountEdit, "accountEdit", left(52, 64), top(28, 20));
        f.add(dv___8, "dv___8", "Osakond", left(4, 48), top(52, 20));
        // Wider than the account field, 180 against 64 units; both start at 52 so that the fields
        // line up.
        f.add(departmentEdit, "departmentEdit", left(52, 180), top(52, 20));
        f.add(dv___10, "dv___10", "Projekt", left(4, 48), top(76, 20));
        f.add(projectEdit, "projectEdit", left(52, 180), top(76, 20));
        // The first number is the top of the button row: 100 + 20 + 4 gives the height of 124. The
        // second, 236, leaves 132 units to the right edge, as in every form here.
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 100, 236);
        f.fit();
    }
};

// Income statement (ProfitReport).
template <class Base>
class WithProfitReportLayout : public Base {
public:
    // One filter row less than the ledger form, so 24 units lower: 124 - 24 = 100.
    static constexpr QSize kDesignSize{368, 100};
    static constexpr const char *kLayoutId = "ProfitReportLayout";

    QLabel dv___0;
    xCombo periodEdit;
    QLabel dv___2;
    AxEditDate dateFromEdit;
    QLabel dv___4;
    AxEditDate dateToEdit;
    QLabel dv___6;
    xCombo departmentEdit;
    QLabel dv___8;
    xCombo projectEdit;
    QPushButton clearBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithProfitReportLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        form::addPeriodRow(f, dv___0, periodEdit, dv___2, dateFromEdit, dv___4, dateToEdit);
        // Without an account filter the department moves up to the first row below the period, at
        // 28.
        f.add(dv___6, "dv___6", "Osakond", left(4, 48), top(28, 20));
        f.add(departmentEdit, "departmentEdit", left(52, 180), top(28, 20));
        f.add(dv___8, "dv___8", "Projekt", left(4, 48), top(52, 20));
        f.add(projectEdit, "projectEdit", left(52, 180), top(52, 20));
        // The row starts 4 units below the project field, which ends at 72.
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 76, 236);
        f.fit();
    }
};

// Balance sheet and cash-flow statement (BalanceReport, CashFlowReport).
template <class Base>
class WithBalanceReportLayout : public Base {
public:
    // The smallest of the period panels, with no filters at all: a period row and a button row, 28
    // + 24 = 52.
    static constexpr QSize kDesignSize{368, 52};
    static constexpr const char *kLayoutId = "BalanceReportLayout";

    QLabel dv___0;
    xCombo periodEdit;
    QLabel dv___2;
    AxEditDate dateFromEdit;
    QLabel dv___4;
    AxEditDate dateToEdit;
    QPushButton clearBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithBalanceReportLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        form::addPeriodRow(f, dv___0, periodEdit, dv___2, dateFromEdit, dv___4, dateToEdit);
        // The buttons take the row at 28 that holds the first filter in the other period panels.
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 28, 236);
        f.fit();
    }
};

// Cash book (CashBookReport).
template <class Base>
class WithCashBookReportLayout : public Base {
public:
    // One filter row more than the balance sheet form: 52 + 24 = 76.
    static constexpr QSize kDesignSize{368, 76};
    static constexpr const char *kLayoutId = "CashBookReportLayout";

    QLabel dv___0;
    xCombo periodEdit;
    QLabel dv___2;
    AxEditDate dateFromEdit;
    QLabel dv___4;
    AxEditDate dateToEdit;
    QLabel dv___6;
    xCombo accountEdit;
    QPushButton clearBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithCashBookReportLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        form::addPeriodRow(f, dv___0, periodEdit, dv___2, dateFromEdit, dv___4, dateToEdit);
        f.add(dv___6, "dv___6", "Konto", left(4, 48), top(28, 20));
        // The account is the only filter, with the same place and width as in the ledger form.
        f.add(accountEdit, "accountEdit", left(52, 64), top(28, 20));
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 52, 236);
        f.fit();
    }
};

// Trial balance (TBalanceReport).
template <class Base>
class WithTBalanceReportLayout : public Base {
public:
    // The height comes from the left side: the period row, four filter rows, the check box and the
    // buttons, 140 + 24 = 164.
    static constexpr QSize kDesignSize{368, 164};
    static constexpr const char *kLayoutId = "TBalanceReportLayout";

    QLabel dv___0;
    xCombo periodEdit;
    QLabel dv___2;
    AxEditDate dateFromEdit;
    QLabel dv___4;
    AxEditDate dateToEdit;
    QLabel dv___6;
    xCombo accountEdit;
    QLabel dv___8;
    xCombo clientEdit;
    QLabel dv___10;
    xCombo departmentEdit;
    QLabel dv___12;
    xCombo projectEdit;
    QCheckBox noCEntriesEdit;
    // In form order after all the filters and the check box, so the focus reaches it last before
    // the buttons, although it stands beside the first filter row.
    SwitchCtrl specifySwitch;
    QPushButton clearBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithTBalanceReportLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        form::addPeriodRow(f, dv___0, periodEdit, dv___2, dateFromEdit, dv___4, dateToEdit);
        f.add(dv___6, "dv___6", "Konto", left(4, 48), top(28, 20));
        f.add(accountEdit, "accountEdit", left(52, 64), top(28, 20));
        f.add(dv___8, "dv___8", "Klient", left(4, 48), top(52, 20));
        f.add(clientEdit, "clientEdit", left(52, 180), top(52, 20));
        f.add(dv___10, "dv___10", "Osakond", left(4, 48), top(76, 20));
        f.add(departmentEdit, "departmentEdit", left(52, 180), top(76, 20));
        f.add(dv___12, "dv___12", "Projekt", left(4, 48), top(100, 20));
        f.add(projectEdit, "projectEdit", left(52, 180), top(100, 20));
        // Sits directly under the project row, which ends at 120, and is only 16 high, so the
        // buttons can follow at 140.
        f.add(noCEntriesEdit, "noCEntriesEdit", "Sulgemiskanneteta", left(4, 112), top(120, 16));
        // Uses the space right of the filters, which end at 232. It runs from 28 to 120, level
        // with the four filter rows, and ends at 364, 4 units from the edge.
        f.add(specifySwitch, "specifySwitch", left(252, 112), top(28, 92));
        // Each choice pairs a number with a caption. Code that reads the switch depends on the
        // numbers, so a new choice should take a new number and leave 0 to 5 as they are.
        specifySwitch.Add(0, form::text("Täpsustamata"));
        specifySwitch.Add(1, form::text("Kuupäev"));
        specifySwitch.Add(2, form::text("Arve"));
        specifySwitch.Add(3, form::text("Klient"));
        specifySwitch.Add(4, form::text("Osakond"));
        specifySwitch.Add(5, form::text("Projekt"));
        // The height of 164 leaves 24 units below this position, the same as in the other forms.
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 140, 236);
        f.fit();
    }
};

// Fixed-asset register (FixAssetsReport).
template <class Base>
class WithFixAssetsReportLayout : public Base {
public:
    // 100 units narrower than the period panels, because there is no period row to hold.
    static constexpr QSize kDesignSize{268, 148};
    static constexpr const char *kLayoutId = "FixAssetsReportLayout";

    QLabel dv___0;
    // The only date of the panel. It has the name of the end date in the period panels, but there
    // is no start date or period field beside it.
    AxEditDate dateToEdit;
    QLabel dv___2;
    xCombo departmentEdit;
    QLabel dv___4;
    xCombo projectEdit;
    QLabel dv___6;
    xCombo itemEdit;
    QLabel dv___8;
    xCombo itemTypeEdit;
    QPushButton clearBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithFixAssetsReportLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        // The date row is added by hand here, since addPeriodRow expects three labels, a period
        // field and two dates.
        f.add(dv___0, "dv___0", "Kuupäev", left(4, 48), top(4, 20));
        f.add(dateToEdit, "dateToEdit", left(52, 64), top(4, 20));
        f.add(dv___2, "dv___2", "Osakond", left(4, 48), top(28, 20));
        // 52 + 212 = 264, which leaves the usual margin of 4 in a width of 268.
        f.add(departmentEdit, "departmentEdit", left(52, 212), top(28, 20));
        f.add(dv___4, "dv___4", "Projekt", left(4, 48), top(52, 20));
        f.add(projectEdit, "projectEdit", left(52, 212), top(52, 20));
        f.add(dv___6, "dv___6", "Artikkel", left(4, 48), top(76, 20));
        f.add(itemEdit, "itemEdit", left(52, 212), top(76, 20));
        f.add(dv___8, "dv___8", "Artikli liik", left(4, 48), top(100, 20));
        f.add(itemTypeEdit, "itemTypeEdit", left(52, 212), top(100, 20));
        // The second number follows the narrower form: 268 - 132 = 136.
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 124, 136);
        f.fit();
    }
};

// Stock status (ItemStatusReport).
template <class Base>
class WithItemStatusReportLayout : public Base {
public:
    // Four units wider than the fixed-asset form and two filter rows lower: 148 - 48 = 100.
    static constexpr QSize kDesignSize{272, 100};
    static constexpr const char *kLayoutId = "ItemStatusReportLayout";

    QLabel dv___0;
    AxEditDate dateToEdit;
    QLabel dv___2;
    xCombo departmentEdit;
    QLabel dv___4;
    xCombo itemEdit;
    QPushButton clearBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithItemStatusReportLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(dv___0, "dv___0", "Kuupäev", left(4, 48), top(4, 20));
        f.add(dateToEdit, "dateToEdit", left(52, 64), top(4, 20));
        f.add(dv___2, "dv___2", "Osakond", left(4, 48), top(28, 20));
        // The extra width goes into the fields, 216 against 212 units, so the right margin is
        // again 4.
        f.add(departmentEdit, "departmentEdit", left(52, 216), top(28, 20));
        f.add(dv___4, "dv___4", "Artikkel", left(4, 48), top(52, 20));
        f.add(itemEdit, "itemEdit", left(52, 216), top(52, 20));
        // 272 - 132 = 140 across, and 76 + 24 = 100 down.
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 76, 140);
        f.fit();
    }
};

// Sales and purchase invoice ledgers (ClientLedgerReport).
template <class Base>
class WithClientLedgerReportLayout : public Base {
public:
    // Two filter rows, a grid of 72 units and the buttons below the period row; the buttons at 152
    // plus 24 give 176.
    static constexpr QSize kDesignSize{368, 176};
    static constexpr const char *kLayoutId = "ClientLedgerReportLayout";

    QLabel dv___0;
    xCombo periodEdit;
    QLabel dv___2;
    AxEditDate dateFromEdit;
    QLabel dv___4;
    AxEditDate dateToEdit;
    QLabel dv___6;
    xCombo clientEdit;
    QLabel dv___8;
    // Comes between the client and the account in form order, so the focus goes right along the
    // client's row before it drops to the account.
    AxEditDate dueDateEdit;
    QLabel dv___10;
    xCombo accountEdit;
    GridCtrl gridCtrl;
    QPushButton clearBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithClientLedgerReportLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        form::addPeriodRow(f, dv___0, periodEdit, dv___2, dateFromEdit, dv___4, dateToEdit);
        f.add(dv___6, "dv___6", "Klient", left(4, 48), top(28, 20));
        f.add(clientEdit, "clientEdit", left(52, 176), top(28, 20));
        // Placed by its distances from top and bottom: 176 - 28 - 128 = 20 units high. If the
        // design height changes, the 128 has to change with it, or the label no longer matches the
        // date field beside it.
        f.add(dv___8, "dv___8", "Tähtaeg:", left(252, 48), topBottom(28, 128));
        // Ends at 300 + 64 = 364, in line with the right edge of the grid below.
        f.add(dueDateEdit, "dueDateEdit", left(300, 64), top(28, 20));
        f.add(dv___10, "dv___10", "Konto", left(4, 48), top(52, 20));
        f.add(accountEdit, "accountEdit", left(52, 64), top(52, 20));
        // Spans the full width between margins of 4. It ends at 76 + 72 = 148, so the buttons
        // start 4 units below it. Columns and rows are not set up here.
        f.add(gridCtrl, "gridCtrl", left(4, 360), top(76, 72));
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 152, 236);
        f.fit();
    }
};

// Stock turnover (ItemTurnoverReport).
template <class Base>
class WithItemTurnoverReportLayout : public Base {
public:
    // Three filter rows like the ledger form, but 4 units higher, 128 against 124.
    static constexpr QSize kDesignSize{368, 128};
    static constexpr const char *kLayoutId = "ItemTurnoverReportLayout";

    QLabel dv___0;
    xCombo periodEdit;
    QLabel dv___2;
    AxEditDate dateFromEdit;
    QLabel dv___4;
    AxEditDate dateToEdit;
    QLabel dv___6;
    xCombo departmentEdit;
    QLabel dv___8;
    xCombo itemEdit;
    QLabel dv___10;
    xCombo itemTypeEdit;
    QPushButton clearBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithItemTurnoverReportLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        form::addPeriodRow(f, dv___0, periodEdit, dv___2, dateFromEdit, dv___4, dateToEdit);
        f.add(dv___6, "dv___6", "Osakond", left(4, 48), top(28, 20));
        f.add(departmentEdit, "departmentEdit", left(52, 180), top(28, 20));
        f.add(dv___8, "dv___8", "Artikkel", left(4, 48), top(52, 20));
        f.add(itemEdit, "itemEdit", left(52, 180), top(52, 20));
        // The item type narrows by kind where the row above picks an item; both fields share the
        // place and width of the department field.
        f.add(dv___10, "dv___10", "Artikli liik", left(4, 48), top(76, 20));
        f.add(itemTypeEdit, "itemTypeEdit", left(52, 180), top(76, 20));
        // The last filter ends at 96, so the gap above the buttons is 8 units here instead of 4;
        // that accounts for the extra height.
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 104, 236);
        f.fit();
    }
};

// Monthly tax report (TaxReport).
template <class Base>
class WithTaxReportLayout : public Base {
public:
    // The same size as the stock turnover form, but with a grid in place of the three filter rows.
    static constexpr QSize kDesignSize{368, 128};
    static constexpr const char *kLayoutId = "TaxReportLayout";

    QLabel dv___0;
    xCombo periodEdit;
    QLabel dv___2;
    AxEditDate dateFromEdit;
    QLabel dv___4;
    AxEditDate dateToEdit;
    // Follows the period controls in form order, so the focus passes through the grid before it
    // reaches the buttons.
    GridCtrl gridCtrl;
    QPushButton clearBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithTaxReportLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        form::addPeriodRow(f, dv___0, periodEdit, dv___2, dateFromEdit, dv___4, dateToEdit);
        // The same size as the grid of the client ledger, but directly below the period row: it
        // runs from 28 to 100, and the buttons follow at 104.
        f.add(gridCtrl, "gridCtrl", left(4, 360), top(28, 72));
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 104, 236);
        f.fit();
    }
};
