/*
 * Lays out four small modal windows as templates over a dialog base, each filling itself in its
 * constructor through a form::Builder. The controls are public members, and no signal is connected
 * here, so what a button does is decided by the class built on the form. Two helpers in formdetail
 * style the warning labels of the import window after the builder has added them.
 */
#pragma once

// Forms of the shell's modal windows: company selection, the choice of what
// to restore from a backup, the import of a backup and the payment date of a
// SEPA export. Same pattern as mainforms.h: the constructor applies the form.

#include "ui/dateedit.h"
#include "forms/formbuilder.h"
#include "ui/grid.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace formdetail {
// Red ink that stays red when the label is disabled.
inline void setRedInk(QLabel &label)
{
    // A changed copy of the label's own palette, so its other colours stay as they were. All three
    // groups are set because Qt keeps a separate text colour for disabled widgets.
    QPalette pal = label.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::WindowText, QColor(255, 0, 0));
    label.setPalette(pal);
}

inline QFont boldStdFont()
{
    // A default QFont is the application's font at the time of the call, so the size and family
    // follow it and only the weight differs.
    QFont f;
    f.setBold(true);
    return f;
}
} // namespace formdetail

// The company selection window (OrgSelectDlg).
template <class Base>
class WithOrgSelectDlgLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};

    GridCtrl gridCtrl;
    QPushButton addBtn;
    QPushButton addCopyBtn;
    QPushButton deleteBtn;
    QPushButton acceptBtn;
    QPushButton rejectBtn;
    QPushButton importBtn;
    QPushButton helpBtn;
    QPushButton selectBtn;

    explicit WithOrgSelectDlgLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, "OrgSelectDlgLayout", kDesignSize);
        // The flags are combined into one value: both kinds of sorting are turned off and editing
        // starts with one click.
        form::setGridOptions(gridCtrl, form::SortingOff | form::MultiSortingOff | form::OneClickEditing);
        // Fills the window below the button row with a margin of 4: 4 + 592 + 4 = 600 across and
        // 28 + 368 + 4 = 400 down. It is added first, so it also comes first in the focus order.
        f.add(gridCtrl, "gridCtrl", left(4, 592), top(28, 368));
        f.add(addBtn, "addBtn", "&Lisa", left(4, 64), top(4, 20));
        f.add(addCopyBtn, "addCopyBtn", "K&oopia", left(68, 64), top(4, 20));
        f.add(deleteBtn, "deleteBtn", "&Kustuta", left(132, 64), top(4, 20));
        f.add(acceptBtn, "acceptBtn", "&Salvesta", left(196, 64), top(4, 20));
        f.add(rejectBtn, "rejectBtn", "&Tühista", left(260, 64), top(4, 20));
        // The gap of 28 units after rejectBtn, which ends at 324, sets this button apart from the
        // five editing buttons.
        f.add(importBtn, "importBtn", "&Impordi", left(352, 64), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(440, 64), top(4, 20));
        f.add(selectBtn, "selectBtn", "&Vali", right(4, 64), top(4, 20));
        f.fit();
    }
};

// The choice of what to restore from a backup (BackUpRestore).
template <class Base>
class WithBackUpRestoreLayout : public Base {
public:
    static constexpr QSize kDesignSize{200, 28};

    QPushButton currentBtn;
    QPushButton allBtn;
    QPushButton otherBtn;

    explicit WithBackUpRestoreLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, "BackUpRestoreLayout", kDesignSize);
        // Three buttons of 64 units side by side between margins of 4 make up the width of 200.
        f.add(currentBtn, "currentBtn", "&Praegune", left(4, 64), top(4, 20));
        f.add(allBtn, "allBtn", "&Kõik", left(68, 64), top(4, 20));
        f.add(otherBtn, "otherBtn", "&Muu", left(132, 64), top(4, 20));
        f.fit();
    }
};

// The confirmation of an import from a backup (ImportDlg).
template <class Base>
class WithImportDlgLayout : public Base {
public:
    static constexpr QSize kDesignSize{412, 116};

    // The number in dv___0 and its like is the control's place in the form order, counted from
    // zero.
    QLabel dv___0;
    QLabel dv___1;
    QLabel dv___2;
    QLineEdit confirmEdit;
    QPushButton importBtn;
    QPushButton cancelBtn;

    explicit WithImportDlgLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, "ImportDlgLayout", kDesignSize);
        f.add(dv___0, "dv___0", "Impordi kogu andmebaas varukoopiast", left(16, 380), top(12, 24));
        // Second in form order but shown below dv___2: this line starts at 60, the other at 40.
        f.add(dv___1, "dv___1", "Kui oled kindel selles valikus kirjuta allolevasse tekstivälja \"JAH\"", left(16, 380),
              top(60, 20));
        f.add(dv___2, "dv___2", "Andmebaasi importimine kustutab kõik senised andmebaasid!!!", left(16, 380), top(40, 20));
        // The label above asks the user to type JAH here. The form itself attaches no condition to
        // the field or to importBtn.
        f.add(confirmEdit, "confirmEdit", left(16, 64), top(84, 19));
        // 412 - 268 - 76 = 68 units wide, ending at 336 where cancelBtn begins.
        f.add(importBtn, "importBtn", "&Impordi", leftRight(268, 76), top(84, 20));
        f.add(cancelBtn, "cancelBtn", "&Katkesta", leftRight(336, 8), top(84, 20));
        dv___0.setFont(titleFontZ());
        dv___1.setFont(formdetail::boldStdFont());
        formdetail::setRedInk(dv___1);
        dv___2.setFont(formdetail::boldStdFont());
        formdetail::setRedInk(dv___2);
        f.fit();
    }
};

// The payment date of a SEPA export (SepaPayDateDlg).
template <class Base>
class WithSepaPayDateLayout : public Base {
public:
    static constexpr QSize kDesignSize{372, 28};

    QLabel dv___0;
    AxEditDate dateEdit;
    QPushButton helpBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithSepaPayDateLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, "SepaPayDateLayout", kDesignSize);
        // Equal distances of 4 from top and bottom leave 28 - 8 = 20 units, the height of the
        // buttons beside it.
        f.add(dv___0, "dv___0", "Makse kuupäev", left(4, 80), topBottom(4, 4));
        f.add(dateEdit, "dateEdit", left(88, 64), topBottom(4, 4));
        f.add(helpBtn, "helpBtn", "&Abi", left(156, 64), top(4, 20));
        // Starts 20 units after helpBtn ends at 220, which keeps the closing pair apart; cancelBtn
        // then ends at 368, 4 short of the edge.
        f.add(selectBtn, "selectBtn", "&Vali", left(240, 64), top(4, 20));
        f.add(cancelBtn, "cancelBtn", "&Katkesta", left(304, 64), top(4, 20));
        f.fit();
    }
};
