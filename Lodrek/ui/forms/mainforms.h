/*
 * Lays out the main window and its button pages as mixins: a template derives from the Base it is
 * given, holds its buttons as value members and arranges them in its constructor. That constructor
 * makes an AnchorLayout with the form's design size, hands it the buttons through placeButton and
 * calls fitOwner once they are placed. The window's own form has no buttons and just sizes itself.
 * Places are in design units, given as offset and size from one edge or as distances to two
 * opposite edges. Nothing here connects a button to an action; the members are public for that.
 */
#pragma once

// Forms of the main window, its page and the page's four button columns.
// Each form is a class template over its base whose public members are the
// form's controls in form order (that order is also the focus order); its
// constructor applies the form: captions, anchored places, layout ids.

#include "ui/anchorlayout.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

namespace formdetail {
// The horizontal span comes before the vertical one. The id is decoded as Latin-1, so it has to
// stay plain ASCII; the calls below pass the member's own name.
inline void placeButton(AnchorLayout *lay, QPushButton &btn, const char *id, AnchorSpan h, AnchorSpan v)
{
    lay->place(&btn, QString::fromLatin1(id), h, v);
}
} // namespace formdetail

// The main window's form: no controls, only its layout id and design size.
template <class Base>
class WithLodrekLayout : public Base {
public:
    static constexpr QSize kDesignSize{536, 204};

    // Base must be a QWidget that can be constructed from a parent pointer alone.
    explicit WithLodrekLayout(QWidget *parent = nullptr)
        : Base(parent)
    {
        // Base depends on the template argument, so its members are found only through this->; a
        // bare setObjectName would not compile.
        this->setObjectName(QStringLiteral("LodrekLayout"));
        // The design size is in the form's own units and goes through zoom before Qt sees it.
        const QSize size = AnchorLayout::zoom(kDesignSize);
        // The minimum keeps the user from shrinking the window below the design; the resize below
        // also makes that its starting size.
        this->setMinimumSize(size);
        this->resize(size);
    }
};

// A row of buttons along the top of the page. The buttons are members of a class derived from the
// widget, so they are destroyed before the QWidget base is; as children they leave their parent
// then, and Qt does not delete them a second time. The same holds for the other forms here.
template <class Base>
class WithMainPageLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};

    // The letter after & is the button's Alt key. Within a form each letter is used once (here D,
    // N, A, T, I, V): with two visible buttons on one letter Qt just moves the focus between them
    // instead of pressing one.
    QPushButton docsButton{QStringLiteral("&Dokumendid")};
    QPushButton listsButton{QStringLiteral("&Nimekirjad")};
    QPushButton reportsButton{QStringLiteral("&Aruanded")};
    QPushButton actionsButton{QStringLiteral("&Toimingud")};
    // Captions with letters outside ASCII are decoded from UTF-8 at run time; the plain ones are
    // QStringLiteral, built at compile time.
    QPushButton orgSelButton{QString::fromUtf8("Val&i ettevõte")};
    QPushButton helpButton{QStringLiteral("Abi F1")};
    QPushButton closeButton{QString::fromUtf8("&Välju")};

    explicit WithMainPageLayout(QWidget *parent = nullptr)
        : Base(parent)
    {
        using namespace Anchor;
        auto *lay = new AnchorLayout(this, QStringLiteral("MainPageLayout"), kDesignSize);
        // The place calls repeat the order of the members, so that the order of adding and the
        // order of declaring agree.
        formdetail::placeButton(lay, docsButton, "docsButton", left(0, 88), top(0, 48));
        formdetail::placeButton(lay, listsButton, "listsButton", left(88, 84), top(0, 48));
        formdetail::placeButton(lay, reportsButton, "reportsButton", left(172, 84), top(0, 48));
        formdetail::placeButton(lay, actionsButton, "actionsButton", left(256, 84), top(0, 48));
        formdetail::placeButton(lay, orgSelButton, "orgSelButton", left(340, 84), top(0, 48));
        formdetail::placeButton(lay, helpButton, "helpButton", left(424, 84), top(0, 48));
        // Held to the right edge, unlike the others: at the design width of 600 it covers 516 to
        // 600, 8 units past the help button's end at 508, and a wider page widens that gap.
        formdetail::placeButton(lay, closeButton, "closeButton", right(0, 84), top(0, 48));
        // Comes after the last place call, when the layout has been given its controls.
        lay->fitOwner();
    }
};

// Three columns of buttons 32 high, starting at 0, 172 and 340 and ending at 508. Four rows fill
// the height of 128; the eleven buttons leave the last cell of the third column empty. The members
// run down one column after the other.
template <class Base>
class WithMainDocsLayout : public Base {
public:
    static constexpr QSize kDesignSize{508, 128};

    QPushButton invoiceReceivableBtn{QString::fromUtf8("&Müügiarved")};
    QPushButton invoicePayableBtn{QStringLiteral("&Ostuarved")};
    QPushButton outgoingBtn{QString::fromUtf8("Väl&jaminek")};
    QPushButton incomingBtn{QStringLiteral("&Sissetulek")};
    QPushButton bankPaymentBtn{QStringLiteral("Maksekorrald&us")};
    QPushButton bankReceiptBtn{QStringLiteral("&Laekumine panka")};
    QPushButton cashPaymentBtn{QStringLiteral("&Kassamakse")};
    QPushButton cashReceiptBtn{QStringLiteral("Kassa la&ekumine")};
    QPushButton entryBtn{QStringLiteral("Memo&riaalorder")};
    QPushButton cEntryBtn{QStringLiteral("Perioodi sul&gemine")};
    QPushButton depreciationBtn{QString::fromUtf8("&Põhivara kulum")};

    explicit WithMainDocsLayout(QWidget *parent = nullptr)
        : Base(parent)
    {
        using namespace Anchor;
        auto *lay = new AnchorLayout(this, QStringLiteral("MainDocsLayout"), kDesignSize);
        formdetail::placeButton(lay, invoiceReceivableBtn, "invoiceReceivableBtn", left(0, 172), top(0, 32));
        formdetail::placeButton(lay, invoicePayableBtn, "invoicePayableBtn", left(0, 172), top(32, 32));
        formdetail::placeButton(lay, outgoingBtn, "outgoingBtn", left(0, 172), top(64, 32));
        formdetail::placeButton(lay, incomingBtn, "incomingBtn", left(0, 172), top(96, 32));
        formdetail::placeButton(lay, bankPaymentBtn, "bankPaymentBtn", left(172, 168), top(0, 32));
        formdetail::placeButton(lay, bankReceiptBtn, "bankReceiptBtn", left(172, 168), top(32, 32));
        formdetail::placeButton(lay, cashPaymentBtn, "cashPaymentBtn", left(172, 168), top(64, 32));
        formdetail::placeButton(lay, cashReceiptBtn, "cashReceiptBtn", left(172, 168), top(96, 32));
        formdetail::placeButton(lay, entryBtn, "entryBtn", left(340, 168), top(0, 32));
        formdetail::placeButton(lay, cEntryBtn, "cEntryBtn", left(340, 168), top(32, 32));
        formdetail::placeButton(lay, depreciationBtn, "depreciationBtn", left(340, 168), top(64, 32));
        lay->fitOwner();
    }
};

// The same three columns with the twelve cells filled. Here the members do not follow the places
// on screen: cashFlowBtn is third in order but stands at the bottom of its column, below
// profitBtn, so moving a button on screen and moving it in the focus order are separate changes.
template <class Base>
class WithMainListsLayout : public Base {
public:
    static constexpr QSize kDesignSize{508, 128};

    QPushButton accountBtn{QStringLiteral("&Kontoplaan")};
    QPushButton balanceBtn{QStringLiteral("&Bilansiread")};
    QPushButton cashFlowBtn{QStringLiteral("Rahavoog&ude read")};
    QPushButton profitBtn{QStringLiteral("Ka&sumi read")};
    QPushButton itemBtn{QStringLiteral("A&rtiklid")};
    QPushButton clientBtn{QStringLiteral("K&liendid")};
    QPushButton departmentBtn{QStringLiteral("&Osakonnad")};
    QPushButton projectBtn{QStringLiteral("Pro&jektid")};
    QPushButton fixAssetsBtn{QString::fromUtf8("&Põhivara")};
    QPushButton taxBtn{QStringLiteral("&Maksud")};
    QPushButton bankBtn{QStringLiteral("Pan&gakontod")};
    QPushButton fixAssetsTypeBtn{QString::fromUtf8("Põ&hivara liik")};

    explicit WithMainListsLayout(QWidget *parent = nullptr)
        : Base(parent)
    {
        using namespace Anchor;
        auto *lay = new AnchorLayout(this, QStringLiteral("MainListsLayout"), kDesignSize);
        // topBottom takes the distances to the top and bottom edges, so the height follows from
        // the form's: 128 - 0 - 96 = 32 at the design size, the same as the buttons placed with
        // top(…, 32).
        formdetail::placeButton(lay, accountBtn, "accountBtn", left(0, 172), topBottom(0, 96));
        formdetail::placeButton(lay, balanceBtn, "balanceBtn", left(0, 172), topBottom(32, 64));
        formdetail::placeButton(lay, cashFlowBtn, "cashFlowBtn", left(0, 172), top(96, 32));
        formdetail::placeButton(lay, profitBtn, "profitBtn", left(0, 172), topBottom(64, 32));
        formdetail::placeButton(lay, itemBtn, "itemBtn", left(172, 168), top(96, 32));
        formdetail::placeButton(lay, clientBtn, "clientBtn", left(172, 168), top(0, 32));
        formdetail::placeButton(lay, departmentBtn, "departmentBtn", left(172, 168), top(32, 32));
        formdetail::placeButton(lay, projectBtn, "projectBtn", left(172, 168), top(64, 32));
        formdetail::placeButton(lay, fixAssetsBtn, "fixAssetsBtn", left(340, 168), top(64, 32));
        // Distances to the left and right edges: 508 - 340 - 0 = 168 wide at the design size,
        // level with fixAssetsBtn, whose width is fixed.
        formdetail::placeButton(lay, taxBtn, "taxBtn", leftRight(340, 0), top(32, 32));
        formdetail::placeButton(lay, bankBtn, "bankBtn", leftRight(340, 0), top(0, 32));
        formdetail::placeButton(lay, fixAssetsTypeBtn, "fixAssetsTypeBtn", leftRight(340, 0), top(96, 32));
        lay->fitOwner();
    }
};

// Five rows instead of four, hence the design height of 160: the third column holds five buttons,
// the other two four each.
template <class Base>
class WithMainReportsLayout : public Base {
public:
    static constexpr QSize kDesignSize{508, 160};

    QPushButton tBalanceBtn{QString::fromUtf8("Käib&eandmik")};
    QPushButton balanceBtn{QStringLiteral("&Bilanss")};
    QPushButton taxBtn{QStringLiteral("Maksu&d")};
    QPushButton dayBookBtn{QString::fromUtf8("Päevaraa&mat")};
    QPushButton invPayLedgerBtn{QStringLiteral("Ost&ureskontro")};
    QPushButton invRecLedgerBtn{QString::fromUtf8("Müü&gireskontro")};
    QPushButton cashBookBtn{QStringLiteral("Ka&ssaraamat")};
    QPushButton ledgerBtn{QStringLiteral("&Pearaamat")};
    QPushButton itemStatusBtn{QStringLiteral("&Laoseis")};
    QPushButton itemTurnoverBtn{QString::fromUtf8("La&o käive")};
    QPushButton fixAssetsBtn{QString::fromUtf8("Põ&hivara seis")};
    QPushButton profitBtn{QStringLiteral("&Kasumiaruanne")};
    QPushButton cashFlowBtn{QStringLiteral("&Rahavood")};

    explicit WithMainReportsLayout(QWidget *parent = nullptr)
        : Base(parent)
    {
        using namespace Anchor;
        auto *lay = new AnchorLayout(this, QStringLiteral("MainReportsLayout"), kDesignSize);
        formdetail::placeButton(lay, tBalanceBtn, "tBalanceBtn", left(0, 172), top(0, 32));
        formdetail::placeButton(lay, balanceBtn, "balanceBtn", left(0, 172), top(32, 32));
        // The fifth row: 128 + 32 = 160, the whole design height. A lower form would cut this
        // button off.
        formdetail::placeButton(lay, taxBtn, "taxBtn", left(340, 168), top(128, 32));
        formdetail::placeButton(lay, dayBookBtn, "dayBookBtn", left(0, 172), top(96, 32));
        formdetail::placeButton(lay, invPayLedgerBtn, "invPayLedgerBtn", left(172, 168), top(0, 32));
        formdetail::placeButton(lay, invRecLedgerBtn, "invRecLedgerBtn", left(172, 168), top(32, 32));
        formdetail::placeButton(lay, cashBookBtn, "cashBookBtn", left(172, 168), top(64, 32));
        formdetail::placeButton(lay, ledgerBtn, "ledgerBtn", left(172, 168), top(96, 32));
        formdetail::placeButton(lay, itemStatusBtn, "itemStatusBtn", leftRight(340, 0), top(0, 32));
        formdetail::placeButton(lay, itemTurnoverBtn, "itemTurnoverBtn", leftRight(340, 0), top(32, 32));
        formdetail::placeButton(lay, fixAssetsBtn, "fixAssetsBtn", leftRight(340, 0), top(64, 32));
        formdetail::placeButton(lay, profitBtn, "profitBtn", left(0, 172), top(64, 32));
        formdetail::placeButton(lay, cashFlowBtn, "cashFlowBtn", left(340, 168), top(96, 32));
        lay->fitOwner();
    }
};

// The columns differ from the other pages: the first is 168 wide and the second 172, so the middle
// one starts at 168. Three rows are used, 96 of the 128 units of height, and the rest stays empty.
template <class Base>
class WithMainActionsLayout : public Base {
public:
    static constexpr QSize kDesignSize{508, 128};

    QPushButton itemInitBtn{QStringLiteral("Artiklite al&gsaldod")};
    QPushButton itemDataBtn{QStringLiteral("Artiklite and&mete arvutus ")};
    QPushButton itemCostRecalcBtn{QStringLiteral("&Laohindade arvutus")};
    QPushButton accountInitBtn{QStringLiteral("K&ontode algsaldod")};
    QPushButton entryNoBtn{QStringLiteral("&Kande nr.")};
    QPushButton sepaPaymentBtn{QStringLiteral("&SEPA makse")};
    QPushButton bckUpBtn{QStringLiteral("Varukoo&pia")};
    QPushButton bckUpRestoreBtn{QStringLiteral("&Taasta varukoopiast")};
    QPushButton organisationBtn{QString::fromUtf8("&Ettevõte")};

    explicit WithMainActionsLayout(QWidget *parent = nullptr)
        : Base(parent)
    {
        using namespace Anchor;
        auto *lay = new AnchorLayout(this, QStringLiteral("MainActionsLayout"), kDesignSize);
        formdetail::placeButton(lay, itemInitBtn, "itemInitBtn", left(168, 172), top(0, 32));
        formdetail::placeButton(lay, itemDataBtn, "itemDataBtn", left(168, 172), top(32, 32));
        formdetail::placeButton(lay, itemCostRecalcBtn, "itemCostRecalcBtn", left(168, 172), top(64, 32));
        formdetail::placeButton(lay, accountInitBtn, "accountInitBtn", left(0, 168), top(64, 32));
        formdetail::placeButton(lay, entryNoBtn, "entryNoBtn", left(0, 168), top(32, 32));
        formdetail::placeButton(lay, sepaPaymentBtn, "sepaPaymentBtn", left(340, 168), top(64, 32));
        formdetail::placeButton(lay, bckUpBtn, "bckUpBtn", leftRight(340, 0), top(0, 32));
        formdetail::placeButton(lay, bckUpRestoreBtn, "bckUpRestoreBtn", leftRight(340, 0), top(32, 32));
        // The distance of 340 to the right edge gives 508 - 0 - 340 = 168, the width of the two
        // buttons below it.
        formdetail::placeButton(lay, organisationBtn, "organisationBtn", leftRight(0, 340), top(0, 32));
        lay->fitOwner();
    }
};
