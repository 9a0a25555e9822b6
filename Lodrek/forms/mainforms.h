/*
 * Lays out the main window, its page and the four button columns as mixins: each template derives
 * from the widget class it is given and does its work in the constructor. Base is built first,
 * then the button members, and only then does the body run, so the builder receives finished
 * controls. The page and the columns hand themselves to a form::Builder, add their buttons one by
 * one and end with fit(). Nothing is connected here; the buttons are public so that the class
 * built on a form can attach actions. Places are given in design units, measured against the
 * form's kDesignSize.
 */
#pragma once

// Forms of the main window, its page and the page's four button columns.
// Each form is a class template over its base whose public members are the
// form's controls in form order (that order is also the focus order); its
// constructor applies the form: captions, anchored places, layout ids.

#include "forms/formbuilder.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

// The main window's form: no controls, only its layout id and design size.
template <class Base>
class WithLodrekLayout : public Base {
public:
    // Design units: the constructor passes them through AnchorLayout::zoom before they become a
    // window size.
    static constexpr QSize kDesignSize{536, 204};

    // Base must be a widget class that can be built from a parent pointer. The this-> below is
    // required because the members come from a dependent base, where plain names are not looked
    // up.
    explicit WithLodrekLayout(QWidget *parent = nullptr) : Base(parent)
    {
        this->setObjectName(QStringLiteral("LodrekLayout"));
        const QSize size = AnchorLayout::zoom(kDesignSize);
        // The zoomed design size is both the lower limit and the starting size, so the window can
        // be enlarged but not shrunk below it.
        this->setMinimumSize(size);
        this->resize(size);
    }
};

// A strip of buttons along the top 48 units; the other 352 units of the design height stay empty
// here. Six buttons run from the left without gaps, 88 + 5 * 84 = 508 units, which is also the
// design width of the column forms below.
template <class Base>
class WithMainPageLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};

    QPushButton docsButton;
    QPushButton listsButton;
    QPushButton reportsButton;
    QPushButton actionsButton;
    QPushButton orgSelButton;
    QPushButton helpButton;
    QPushButton closeButton;

    explicit WithMainPageLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, "MainPageLayout", kDesignSize);
        f.add(docsButton, "docsButton", "&Dokumendid", left(0, 88), top(0, 48));
        f.add(listsButton, "listsButton", "&Nimekirjad", left(88, 84), top(0, 48));
        f.add(reportsButton, "reportsButton", "&Aruanded", left(172, 84), top(0, 48));
        f.add(actionsButton, "actionsButton", "&Toimingud", left(256, 84), top(0, 48));
        f.add(orgSelButton, "orgSelButton", "Val&i ettevõte", left(340, 84), top(0, 48));
        // F1 is only part of the caption; this line binds no key.
        f.add(helpButton, "helpButton", "Abi F1", left(424, 84), top(0, 48));
        // Held to the right edge, so it moves with the page's width. At 600 units it spans 516 to
        // 600, 8 units clear of helpButton, which ends at 508.
        f.add(closeButton, "closeButton", "&Välju", right(0, 84), top(0, 48));
        f.fit();
    }
};

// Three columns of 172, 168 and 168 units, 508 together, with rows of 32. Four rows give the
// height of 128; the third column has three buttons, so its last cell is empty.
template <class Base>
class WithMainDocsLayout : public Base {
public:
    static constexpr QSize kDesignSize{508, 128};

    QPushButton invoiceReceivableBtn;
    QPushButton invoicePayableBtn;
    QPushButton outgoingBtn;
    QPushButton incomingBtn;
    QPushButton bankPaymentBtn;
    QPushButton bankReceiptBtn;
    QPushButton cashPaymentBtn;
    QPushButton cashReceiptBtn;
    QPushButton entryBtn;
    QPushButton cEntryBtn;
    QPushButton depreciationBtn;

    explicit WithMainDocsLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, "MainDocsLayout", kDesignSize);
        f.add(invoiceReceivableBtn, "invoiceReceivableBtn", "&Müügiarved", left(0, 172), top(0, 32));
        f.add(invoicePayableBtn, "invoicePayableBtn", "&Ostuarved", left(0, 172), top(32, 32));
        f.add(outgoingBtn, "outgoingBtn", "Väl&jaminek", left(0, 172), top(64, 32));
        f.add(incomingBtn, "incomingBtn", "&Sissetulek", left(0, 172), top(96, 32));
        // The second column starts at 172, where the first ends. Buttons are added column by
        // column, so the focus runs down a column before it moves right.
        f.add(bankPaymentBtn, "bankPaymentBtn", "Maksekorrald&us", left(172, 168), top(0, 32));
        f.add(bankReceiptBtn, "bankReceiptBtn", "&Laekumine panka", left(172, 168), top(32, 32));
        f.add(cashPaymentBtn, "cashPaymentBtn", "&Kassamakse", left(172, 168), top(64, 32));
        f.add(cashReceiptBtn, "cashReceiptBtn", "Kassa la&ekumine", left(172, 168), top(96, 32));
        f.add(entryBtn, "entryBtn", "Memo&riaalorder", left(340, 168), top(0, 32));
        f.add(cEntryBtn, "cEntryBtn", "Perioodi sul&gemine", left(340, 168), top(32, 32));
        f.add(depreciationBtn, "depreciationBtn", "&Põhivara kulum", left(340, 168), top(64, 32));
        f.fit();
    }
};

// The same grid as the documents column, with all twelve cells taken. Here the form order, and so
// the focus order, does not follow the positions on screen.
template <class Base>
class WithMainListsLayout : public Base {
public:
    static constexpr QSize kDesignSize{508, 128};

    QPushButton accountBtn;
    QPushButton balanceBtn;
    QPushButton cashFlowBtn;
    QPushButton profitBtn;
    QPushButton itemBtn;
    QPushButton clientBtn;
    QPushButton departmentBtn;
    QPushButton projectBtn;
    QPushButton fixAssetsBtn;
    QPushButton taxBtn;
    QPushButton bankBtn;
    QPushButton fixAssetsTypeBtn;

    explicit WithMainListsLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, "MainListsLayout", kDesignSize);
        // topBottom gives the distances from both edges, so the height is what remains: 128 - 0 -
        // 96 = 32, the same row height as the buttons placed with top().
        f.add(accountBtn, "accountBtn", "&Kontoplaan", left(0, 172), topBottom(0, 96));
        f.add(balanceBtn, "balanceBtn", "&Bilansiread", left(0, 172), topBottom(32, 64));
        // Added before profitBtn although it sits one row lower (96 against 64). Sorting these
        // lines by position would change the path of the Tab key.
        f.add(cashFlowBtn, "cashFlowBtn", "Rahavoog&ude read", left(0, 172), top(96, 32));
        f.add(profitBtn, "profitBtn", "Ka&sumi read", left(0, 172), topBottom(64, 32));
        f.add(itemBtn, "itemBtn", "A&rtiklid", left(172, 168), top(96, 32));
        f.add(clientBtn, "clientBtn", "K&liendid", left(172, 168), top(0, 32));
        f.add(departmentBtn, "departmentBtn", "&Osakonnad", left(172, 168), top(32, 32));
        f.add(projectBtn, "projectBtn", "Pro&jektid", left(172, 168), top(64, 32));
        f.add(fixAssetsBtn, "fixAssetsBtn", "&Põhivara", left(340, 168), top(64, 32));
        // Distances from the left and right edges: 508 - 340 - 0 = 168 units, level with
        // fixAssetsBtn, but the right edge follows the form's width.
        f.add(taxBtn, "taxBtn", "&Maksud", leftRight(340, 0), top(32, 32));
        f.add(bankBtn, "bankBtn", "Pan&gakontod", leftRight(340, 0), top(0, 32));
        f.add(fixAssetsTypeBtn, "fixAssetsTypeBtn", "Põ&hivara liik", leftRight(340, 0), top(96, 32));
        f.fit();
    }
};

// Thirteen buttons in three columns. Only the right column has a fifth row, and that row sets the
// height: 5 * 32 = 160.
template <class Base>
class WithMainReportsLayout : public Base {
public:
    static constexpr QSize kDesignSize{508, 160};

    QPushButton tBalanceBtn;
    QPushButton balanceBtn;
    QPushButton taxBtn;
    QPushButton dayBookBtn;
    QPushButton invPayLedgerBtn;
    QPushButton invRecLedgerBtn;
    QPushButton cashBookBtn;
    QPushButton ledgerBtn;
    QPushButton itemStatusBtn;
    QPushButton itemTurnoverBtn;
    QPushButton fixAssetsBtn;
    QPushButton profitBtn;
    QPushButton cashFlowBtn;

    explicit WithMainReportsLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, "MainReportsLayout", kDesignSize);
        f.add(tBalanceBtn, "tBalanceBtn", "Käib&eandmik", left(0, 172), top(0, 32));
        f.add(balanceBtn, "balanceBtn", "&Bilanss", left(0, 172), top(32, 32));
        // Third in form order but placed last in the right column, 128 + 32 = 160, at the bottom
        // edge of the form.
        f.add(taxBtn, "taxBtn", "Maksu&d", left(340, 168), top(128, 32));
        f.add(dayBookBtn, "dayBookBtn", "Päevaraa&mat", left(0, 172), top(96, 32));
        f.add(invPayLedgerBtn, "invPayLedgerBtn", "Ost&ureskontro", left(172, 168), top(0, 32));
        f.add(invRecLedgerBtn, "invRecLedgerBtn", "Müü&gireskontro", left(172, 168), top(32, 32));
        f.add(cashBookBtn, "cashBookBtn", "Ka&ssaraamat", left(172, 168), top(64, 32));
        f.add(ledgerBtn, "ledgerBtn", "&Pearaamat", left(172, 168), top(96, 32));
        f.add(itemStatusBtn, "itemStatusBtn", "&Laoseis", leftRight(340, 0), top(0, 32));
        f.add(itemTurnoverBtn, "itemTurnoverBtn", "La&o käive", leftRight(340, 0), top(32, 32));
        f.add(fixAssetsBtn, "fixAssetsBtn", "Põ&hivara seis", leftRight(340, 0), top(64, 32));
        // Fills the row between balanceBtn, which ends at 64, and dayBookBtn, which starts at 96.
        f.add(profitBtn, "profitBtn", "&Kasumiaruanne", left(0, 172), top(64, 32));
        f.add(cashFlowBtn, "cashFlowBtn", "&Rahavood", left(340, 168), top(96, 32));
        f.fit();
    }
};

// The column widths are 168, 172 and 168 here, so the middle column starts at 168 and not at 172
// as in the other three forms.
template <class Base>
class WithMainActionsLayout : public Base {
public:
    static constexpr QSize kDesignSize{508, 128};

    QPushButton itemInitBtn;
    QPushButton itemDataBtn;
    QPushButton itemCostRecalcBtn;
    QPushButton accountInitBtn;
    QPushButton entryNoBtn;
    QPushButton sepaPaymentBtn;
    QPushButton bckUpBtn;
    QPushButton bckUpRestoreBtn;
    QPushButton organisationBtn;

    explicit WithMainActionsLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, "MainActionsLayout", kDesignSize);
        // The form order begins with the middle column, so the focus starts there and not at the
        // top left.
        f.add(itemInitBtn, "itemInitBtn", "Artiklite al&gsaldod", left(168, 172), top(0, 32));
        f.add(itemDataBtn, "itemDataBtn", "Artiklite and&mete arvutus ", left(168, 172), top(32, 32));
        f.add(itemCostRecalcBtn, "itemCostRecalcBtn", "&Laohindade arvutus", left(168, 172), top(64, 32));
        f.add(accountInitBtn, "accountInitBtn", "K&ontode algsaldod", left(0, 168), top(64, 32));
        f.add(entryNoBtn, "entryNoBtn", "&Kande nr.", left(0, 168), top(32, 32));
        f.add(sepaPaymentBtn, "sepaPaymentBtn", "&SEPA makse", left(340, 168), top(64, 32));
        f.add(bckUpBtn, "bckUpBtn", "Varukoo&pia", leftRight(340, 0), top(0, 32));
        f.add(bckUpRestoreBtn, "bckUpRestoreBtn", "&Taasta varukoopiast", leftRight(340, 0), top(32, 32));
        // Last in form order but first on screen: 508 - 0 - 340 = 168 units wide, in line with the
        // two buttons below it.
        f.add(organisationBtn, "organisationBtn", "&Ettevõte", leftRight(0, 340), top(0, 32));
        f.fit();
    }
};
