/*
 * Arranges three small modal windows as templates over a Base widget, with their controls as value
 * members. A constructor first sets any special fonts and ink, then places the controls in an
 * AnchorLayout and lets it fit the window. The forms only show and hold input: checking the typed
 * word, reading the date and answering the buttons are left to their users.
 */
#pragma once

// Forms of the shell's modal windows: company selection, the choice of what
// to restore from a backup, the import of a backup and the payment date of a
// SEPA export. Same pattern as mainforms.h: the constructor applies the form.

#include "ui/anchorlayout.h"
#include "ui/dateedit.h"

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
    // palette() returns a copy, so the colours take effect only through the setPalette at the end.
    QPalette pal = label.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::WindowText, QColor(255, 0, 0));
    label.setPalette(pal);
}

inline QFont boldStdFont()
{
    // A default QFont is the application's font at this moment; a later change of that font does
    // not reach it.
    QFont f;
    f.setBold(true);
    return f;
}
} // namespace formdetail

// Three buttons of 64 side by side from 4 to 196, which leaves a margin of 4 in the width of 200.
template <class Base>
class WithBackUpRestoreLayout : public Base {
public:
    static constexpr QSize kDesignSize{200, 28};

    QPushButton currentBtn{QStringLiteral("&Praegune")};
    QPushButton allBtn{QString::fromUtf8("&Kõik")};
    QPushButton otherBtn{QStringLiteral("&Muu")};

    explicit WithBackUpRestoreLayout(QWidget *parent = nullptr)
        : Base(parent)
    {
        using namespace Anchor;
        auto *lay = new AnchorLayout(this, QStringLiteral("BackUpRestoreLayout"), kDesignSize);
        lay->place(&currentBtn, QStringLiteral("currentBtn"), left(4, 64), top(4, 20));
        lay->place(&allBtn, QStringLiteral("allBtn"), left(68, 64), top(4, 20));
        lay->place(&otherBtn, QStringLiteral("otherBtn"), left(132, 64), top(4, 20));
        lay->fitOwner();
    }
};

template <class Base>
class WithImportDlgLayout : public Base {
public:
    static constexpr QSize kDesignSize{368, 116};

    QLabel dv___0{QStringLiteral("Impordi kogu andmebaas varukoopiast")};
    QLabel dv___1{QString::fromUtf8("Kui oled kindel selles valikus kirjuta allolevasse tekstivälja \"JAH\"")};
    QLabel dv___2{QString::fromUtf8("Andmebaasi importimine kustutab kõik senised andmebaasid!!!")};
    // A plain line edit with no converter, so its text reads back just as typed.
    QLineEdit confirmEdit;
    QPushButton importBtn{QStringLiteral("&Impordi")};
    QPushButton cancelBtn{QStringLiteral("&Katkesta")};

    explicit WithImportDlgLayout(QWidget *parent = nullptr)
        : Base(parent)
    {
        using namespace Anchor;
        dv___0.setFont(titleFontZ());
        dv___1.setFont(formdetail::boldStdFont());
        formdetail::setRedInk(dv___1);
        dv___2.setFont(formdetail::boldStdFont());
        formdetail::setRedInk(dv___2);
        auto *lay = new AnchorLayout(this, QStringLiteral("ImportDlgLayout"), kDesignSize);
        lay->place(&dv___0, QStringLiteral("dv___0"), left(16, 344), top(12, 24));
        lay->place(&dv___1, QStringLiteral("dv___1"), left(16, 344), top(60, 20));
        // Declared third but shown second: it stands at 40, above dv___1 at 60.
        lay->place(&dv___2, QStringLiteral("dv___2"), left(16, 344), top(40, 20));
        lay->place(&confirmEdit, QStringLiteral("confirmEdit"), left(16, 64), top(84, 19));
        // Both widths come from two edges: 368 - 224 - 76 = 68 here and 368 - 292 - 8 = 68 for
        // cancelBtn, which starts where this one ends.
        lay->place(&importBtn, QStringLiteral("importBtn"), leftRight(224, 76), top(84, 20));
        lay->place(&cancelBtn, QStringLiteral("cancelBtn"), leftRight(292, 8), top(84, 20));
        lay->fitOwner();
    }
};

template <class Base>
class WithSepaPayDateLayout : public Base {
public:
    static constexpr QSize kDesignSize{372, 28};

    QLabel dv___0{QString::fromUtf8("Makse kuupäev")};
    AxEditDate dateEdit;
    QPushButton helpBtn{QStringLiteral("&Abi")};
    QPushButton selectBtn{QStringLiteral("&Vali")};
    QPushButton cancelBtn{QStringLiteral("&Katkesta")};

    explicit WithSepaPayDateLayout(QWidget *parent = nullptr)
        : Base(parent)
    {
        using namespace Anchor;
        auto *lay = new AnchorLayout(this, QStringLiteral("SepaPayDateLayout"), kDesignSize);
        lay->place(&dv___0, QStringLiteral("dv___0"), left(4, 80), topBottom(4, 4));
        lay->place(&dateEdit, QStringLiteral("dateEdit"), left(88, 64), topBottom(4, 4));
        lay->place(&helpBtn, QStringLiteral("helpBtn"), left(156, 64), top(4, 20));
        // Starts at 240 although helpBtn ends at 220: the gap of 20 sets the help apart from the
        // two answers.
        lay->place(&selectBtn, QStringLiteral("selectBtn"), left(240, 64), top(4, 20));
        lay->place(&cancelBtn, QStringLiteral("cancelBtn"), left(304, 64), top(4, 20));
        lay->fitOwner();
    }
};
