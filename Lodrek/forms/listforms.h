/*
 * Supplies three window layouts that set a row of buttons over a grid, as templates that add the
 * controls to a chosen base. Base must be a QWidget that can be built from a parent pointer, since
 * the form hands itself to form::Builder as owner. By the time the body of a derived constructor
 * runs, the controls are captioned, placed and sized, and only their actions remain to be
 * connected. The controls are members, so they are destroyed before the base and leave its child
 * list before QWidget would delete its children.
 */
#pragma once

// Forms of the list panels: a row of buttons above a grid.
// Each form is a class template over its base whose public members are the
// form's controls in form order, which is also the focus order; constructing
// it applies the form to itself: layout id, captions, settings, anchored places.

#include "forms/formbuilder.h"
#include "ui/grid.h"
#include <QPushButton>

// The master-data list editors (AccountDlg, BalanceDlg, ProjectDlg, FixAssetsDlg,
// DepartmentDlg, FixAssetsTypeDlg, TaxDlg, BankDlg, ItemDlg, ClientDlg).
// addBtn is 60 wide, so that it meets deleteBtn.
template <class Base>
class WithListLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};
    static constexpr const char *kLayoutId = "ListLayout";

    QPushButton addBtn;
    QPushButton deleteBtn;
    QPushButton acceptBtn;
    QPushButton rejectBtn;
    QPushButton findBtn;
    QPushButton reportBtn;
    QPushButton helpBtn;
    QPushButton closeBtn;
    GridCtrl gridCtrl;

    explicit WithListLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        // The buttons join without gaps: 4 + 60 = 64, then steps of 64 up to 384 + 64 = 448. At
        // the design width of 600 closeBtn starts at 600 - 4 - 64 = 532, which leaves 84 free
        // between them.
        f.add(addBtn, "addBtn", "&Lisa", left(4, 60), top(4, 20));
        f.add(deleteBtn, "deleteBtn", "&Kustuta", left(64, 64), top(4, 20));
        f.add(acceptBtn, "acceptBtn", "&Salvesta", left(128, 64), top(4, 20));
        f.add(rejectBtn, "rejectBtn", "&Tühista", left(192, 64), top(4, 20));
        f.add(findBtn, "findBtn", "&Otsi", left(256, 64), top(4, 20));
        f.add(reportBtn, "reportBtn", "&Raport", left(320, 64), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(384, 64), top(4, 20));
        f.add(closeBtn, "closeBtn", "&Välju", right(4, 64), top(4, 20));
        // The button row ends at 4 + 20 = 24, and a gap of 4 puts the grid at 28. Tied to all four
        // edges, the grid takes up whatever size the window gains.
        f.add(gridCtrl, "gridCtrl", leftRight(4, 4), topBottom(28, 4));
        form::setGridOptions(gridCtrl,
                             form::RowSelectionOff | form::AbsoluteColumns | form::MultiSortingOff | form::OneClickEditing
                                 | form::TabLeavesGrid | form::EnterLikeTab | form::FocusRect);
        f.fit();
    }
};

// The document lists (DocListDlg, EntryListDlg, PayDocListDlg).
template <class Base>
class WithDocListLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};
    static constexpr const char *kLayoutId = "DocListLayout";

    QPushButton addBtn;
    QPushButton deleteBtn;
    QPushButton editBtn;
    QPushButton entryBtn;
    QPushButton findBtn;
    QPushButton filterBtn;
    QPushButton helpBtn;
    QPushButton closeBtn;
    GridCtrl gridCtrl;

    explicit WithDocListLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(addBtn, "addBtn", "&Lisa", left(4, 64), top(4, 20));
        f.add(deleteBtn, "deleteBtn", "&Kustuta", left(68, 64), top(4, 20));
        f.add(editBtn, "editBtn", "&Muuda", left(132, 64), top(4, 20));
        // The key is the "i" because "&Kustuta" already has the K; two buttons with one letter
        // would only pass the focus between them.
        f.add(entryBtn, "entryBtn", "K&irje", left(196, 64), top(4, 20));
        f.add(findBtn, "findBtn", "&Otsi", left(260, 64), top(4, 20));
        f.add(filterBtn, "filterBtn", "&Filter", left(324, 64), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(388, 64), top(4, 20));
        f.add(closeBtn, "closeBtn", "&Välju", right(4, 64), top(4, 20));
        f.add(gridCtrl, "gridCtrl", leftRight(4, 4), topBottom(28, 4));
        // Differs from the list editors' grid: appended rows are not opened for editing and the
        // paste-as menu is off, while one-click editing and the focus rectangle are not asked for.
        form::setGridOptions(gridCtrl,
                             form::RowSelectionOff | form::AbsoluteColumns | form::MultiSortingOff | form::AppendedRowsNotEdited
                                 | form::NoPasteAsMenu | form::TabLeavesGrid | form::EnterLikeTab);
        f.fit();
    }
};

// The opening-balance and period-closing lists (CEntryListDlg, ItemInitListDlg,
// AccountInitListDlg).
template <class Base>
class WithInitListLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};
    static constexpr const char *kLayoutId = "InitListLayout";

    QPushButton generateBtn;
    QPushButton addBtn;
    QPushButton deleteBtn;
    QPushButton editBtn;
    QPushButton findBtn;
    QPushButton filterBtn;
    QPushButton helpBtn;
    QPushButton closeBtn;
    GridCtrl gridCtrl;

    explicit WithInitListLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        // "&Arvuta" and "&Abi" both want Alt+A. Adding this one as keyed lets it keep the key, and
        // helpBtn loses its underline. With a plain add() Alt+A would only move the focus between
        // the two.
        f.addKeyed(generateBtn, "generateBtn", "&Arvuta", left(4, 68), top(4, 20));
        // Steps of 68 here, so helpBtn ends at 412 + 68 = 480, still 52 short of closeBtn at the
        // design width.
        f.add(addBtn, "addBtn", "&Lisa", left(72, 68), top(4, 20));
        f.add(deleteBtn, "deleteBtn", "&Kustuta", left(140, 68), top(4, 20));
        f.add(editBtn, "editBtn", "&Muuda", left(208, 68), top(4, 20));
        f.add(findBtn, "findBtn", "&Otsi", left(276, 68), top(4, 20));
        f.add(filterBtn, "filterBtn", "&Filter", left(344, 68), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(412, 68), top(4, 20));
        f.add(closeBtn, "closeBtn", "&Välju", right(4, 64), top(4, 20));
        f.add(gridCtrl, "gridCtrl", leftRight(4, 4), topBottom(28, 4));
        // The same set of options as in WithListLayout.
        form::setGridOptions(gridCtrl,
                             form::RowSelectionOff | form::AbsoluteColumns | form::MultiSortingOff | form::OneClickEditing
                                 | form::TabLeavesGrid | form::EnterLikeTab | form::FocusRect);
        // Has to follow the last button, because it also takes the clashing key from helpBtn.
        f.fit();
    }
};
