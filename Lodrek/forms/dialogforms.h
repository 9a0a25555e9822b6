/*
 * Places the controls of the small shared windows in code. A dialog derives from one of these
 * templates over its own base; the constructor hands every control to a form::Builder with its
 * name, caption and place, and calls fit once all are in. Places are offsets and sizes against the
 * design size: left, right, top and bottom pin one edge and fix the size, while leftRight and
 * topBottom give two margins and let the control stretch.
 */
#pragma once

// Forms of the small shared dialogs and of the postings preview.
// Each form is a class template over its base whose public members are the
// form's controls in form order, which is also the focus order; constructing
// it applies the form to itself: layout id, captions, settings, anchored places.

#include "forms/formbuilder.h"
#include "ui/combo.h"
#include "ui/dateedit.h"
#include "ui/editfield.h"
#include "ui/grid.h"
#include <QLabel>
#include <QPushButton>

// The search text window "Otsi" (FindDlg).
template <class Base>
class WithFindLayout : public Base {
public:
    // Sized to its contents: the last button ends at 272 + 64 = 336, which leaves a margin of 4,
    // and 4 + 20 + 4 makes the height of 28.
    static constexpr QSize kDesignSize{340, 28};
    static constexpr const char *kLayoutId = "FindLayout";

    EditField findTextField;
    QPushButton findBtn;
    QPushButton cancelBtn;

    explicit WithFindLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(findTextField, "findTextField", left(4, 200), top(4, 20));
        // The ampersand makes the next letter the Alt shortcut, here S; letters should differ
        // within a window.
        f.add(findBtn, "findBtn", "Ot&si", left(208, 64), top(4, 20));
        f.add(cancelBtn, "cancelBtn", "&Katkesta", left(272, 64), top(4, 20));
        f.fit();
    }
};

// The error list "Vigade nimekiri" (ErrListDlg).
template <class Base>
class WithErrListLayout : public Base {
public:
    static constexpr QSize kDesignSize{400, 200};
    static constexpr const char *kLayoutId = "ErrListLayout";

    QPushButton closeBtn;
    RichTextView errEdit;

    explicit WithErrListLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(closeBtn, "closeBtn", "&Välju", right(4, 64), top(4, 20));
        // The top margin of 28 clears the button row (4 + 20 + 4); the text takes the rest, 168 of
        // the 200 high design.
        f.add(errEdit, "errEdit", leftRight(4, 4), topBottom(28, 4));
        f.fit();
    }
};

// The one-column pick list (ReportListDlg, BankSelectDlg, OrgTemplateSelectDlg).
template <class Base>
class WithReportListLayout : public Base {
public:
    static constexpr QSize kDesignSize{308, 168};
    static constexpr const char *kLayoutId = "ReportListLayout";

    GridCtrl gridCtrl;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithReportListLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        // The bottom margin of 28 keeps the list clear of the buttons, which are anchored to the
        // bottom edge.
        f.add(gridCtrl, "gridCtrl", leftRight(4, 4), topBottom(4, 28));
        // With sorting off the rows stay in the order in which the owner adds them.
        form::setGridOptions(gridCtrl,
                             form::SortingOff | form::MultiSortingOff | form::AppendedRowsNotEdited | form::NoPasteAsMenu);
        // The offset of 68 is the other button's 4 + 64, so the two touch and stay together at the
        // right edge.
        f.add(selectBtn, "selectBtn", "&Vali", right(68, 64), bottom(4, 20));
        f.add(cancelBtn, "cancelBtn", "&Katkesta", right(4, 64), bottom(4, 20));
        f.fit();
    }
};

// The period windows (PeriodDlg, PeriodFilterDlg).
template <class Base>
class WithPeriodDlgLayout : public Base {
public:
    // The height holds two rows of 20 with margins of 4: 4 + 20 + 4 + 20 + 4 = 52.
    static constexpr QSize kDesignSize{368, 52};
    static constexpr const char *kLayoutId = "PeriodDlgLayout";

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

    explicit WithPeriodDlgLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        form::addPeriodRow(f, dv___0, periodEdit, dv___2, dateFromEdit, dv___4, dateToEdit);
        // A second row starts at 28. From 236 to the right edge there are 132, which is two
        // buttons of 64 and a margin of 4.
        form::addFootButtons(f, clearBtn, helpBtn, selectBtn, cancelBtn, 28, 236);
        f.fit();
    }
};

// The end-date window (EndDateDlg).
template <class Base>
class WithEndDateDlgLayout : public Base {
public:
    static constexpr QSize kDesignSize{328, 28};
    static constexpr const char *kLayoutId = "EndDateDlgLayout";

    QLabel dv___0;
    // Public because callers read the answer from it after the window closes, as
    // GenerateDepreciation does in the depreciation list.
    AxEditDate dateToEdit;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithEndDateDlgLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(dv___0, "dv___0", "Kuupäev", left(4, 48), top(4, 20));
        f.add(dateToEdit, "dateToEdit", left(52, 64), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(120, 64), top(4, 20));
        // Starts 12 after the help button's end at 184, which sets the two closing buttons apart;
        // they end at 324 of 328.
        f.add(selectBtn, "selectBtn", "&Vali", left(196, 64), top(4, 20));
        f.add(cancelBtn, "cancelBtn", "&Katkesta", left(260, 64), top(4, 20));
        f.fit();
    }
};

// The postings preview panel (EntriesDlg).
template <class Base>
class WithEntryLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};
    static constexpr const char *kLayoutId = "EntryLayout";

    QLabel infoLbl;
    QPushButton closeBtn;
    GridCtrl gridCtrl;

    explicit WithEntryLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        // The right margin of 72 is the close button's 64 with 4 on either side, so a long text
        // cannot run under it.
        f.add(infoLbl, "infoLbl", leftRight(4, 72), top(4, 21));
        f.add(closeBtn, "closeBtn", "&Välja", right(4, 64), top(4, 20));
        f.add(gridCtrl, "gridCtrl", leftRight(4, 4), topBottom(28, 4));
        f.fit();
    }
};
