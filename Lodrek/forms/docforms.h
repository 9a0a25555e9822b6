/*
 * Builds the screens of the trade document, payment and journal voucher editors. Each constructor
 * passes its controls to a form::Builder from the top row down, sets frames, fonts and grid
 * options on the way, and ends with fit. The header fields keep fixed places at the left, the
 * closing buttons hold to the right edge, and the row grid stretches between the header and
 * whatever stands below it. The forms hold no document logic: the editor deriving from them fills
 * the public members and binds the buttons.
 */
#pragma once

// Forms of the document editors: buttons, header fields, the row grid and the totals.
// Each form is a class template over its base whose public members are the
// form's controls in form order, which is also the focus order; constructing
// it applies the form to itself: layout id, captions, settings, anchored places.

#include "forms/formbuilder.h"
#include "ui/combo.h"
#include "ui/dateedit.h"
#include "ui/editfield.h"
#include "ui/grid.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// The trade document editor (DocDlg).
template <class Base>
class WithDocLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};
    static constexpr const char *kLayoutId = "DocLayout";

    // The controls are plain members, so they are destroyed before the Base part of the form; each
    // one leaves its parent's child list before the parent would delete its children.
    QPushButton addBtn;
    QPushButton deleteBtn;
    QPushButton entryBtn;
    QPushButton reportBtn;
    QPushButton helpBtn;
    QPushButton acceptBtn;
    QPushButton rejectBtn;
    QLabel dv___7;
    EditInt64 entryNoEdit;
    QLabel dv___9;
    EditField docNoEdit;
    QLabel dv___11;
    AxEditDate docDateEdit;
    QLabel dv___13;
    AxEditDate trDateEdit;
    QLabel dv___15;
    xCombo accountEdit;
    QLabel dv___17;
    xCombo clientEdit;
    QLabel dueDateLbl;
    AxEditDate dueDateEdit;
    QLabel dv___21;
    xCombo departmentEdit;
    QLabel dv___23;
    xCombo projectEdit;
    QLabel refNoLbl;
    EditField refNoEdit;
    QLabel dv___27;
    EditField infoEdit;
    GridCtrl rowGrid;
    GridCtrl sumGrid;
    QLabel dv___31;
    EditDouble totalSumEdit;
    QLabel paySumLbl;
    EditDouble paySumEdit;

    explicit WithDocLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        // The add calls follow the order of the members above. A new control belongs at the same
        // point in both lists, or the focus order no longer matches the declaration.
        f.add(addBtn, "addBtn", "&Lisa", left(4, 64), top(4, 20));
        f.add(deleteBtn, "deleteBtn", "&Kustuta", left(68, 64), top(4, 20));
        f.add(entryBtn, "entryBtn", "K&irje", left(132, 64), top(4, 20));
        f.add(reportBtn, "reportBtn", "&Raport", left(196, 64), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(260, 64), top(4, 20));
        // Anchored to the right edge, so a wider window opens a gap between the work buttons and
        // the two that close the editor. At 600 wide they take 468 to 532 and 532 to 596.
        f.add(acceptBtn, "acceptBtn", "&Salvesta", right(68, 64), top(4, 20));
        f.add(rejectBtn, "rejectBtn", "&Tühista", right(4, 64), top(4, 20));
        f.add(dv___7, "dv___7", "Kande nr", left(4, 48), top(28, 20));
        // Label and field meet without a gap: the label runs from 4 to 52 and the field starts
        // there. The next label follows 4 after the field's end at 116.
        f.add(entryNoEdit, "entryNoEdit", left(52, 64), top(28, 20));
        // The plain and date fields of the header get this frame after they are added; the combos
        // do not.
        entryNoEdit.SetFieldFrame();
        f.add(dv___9, "dv___9", "Dok nr", left(120, 48), top(28, 20));
        f.add(docNoEdit, "docNoEdit", left(168, 64), top(28, 20));
        docNoEdit.SetFieldFrame();
        f.add(dv___11, "dv___11", "Dok kp", left(236, 48), top(28, 20));
        f.add(docDateEdit, "docDateEdit", left(284, 64), top(28, 20));
        docDateEdit.SetFieldFrame();
        f.add(dv___13, "dv___13", "Kande kp", left(352, 48), top(28, 20));
        f.add(trDateEdit, "trDateEdit", left(400, 64), top(28, 20));
        trDateEdit.SetFieldFrame();
        f.add(dv___15, "dv___15", "Konto", left(468, 48), top(28, 20));
        f.add(accountEdit, "accountEdit", left(516, 64), top(28, 20));
        f.add(dv___17, "dv___17", "Klient", left(4, 48), top(52, 20));
        f.add(clientEdit, "clientEdit", left(52, 176), top(52, 20));
        f.add(dueDateLbl, "dueDateLbl", "Tähtaeg", left(236, 48), top(52, 20));
        f.add(dueDateEdit, "dueDateEdit", left(284, 64), top(52, 20));
        dueDateEdit.SetFieldFrame();
        f.add(dv___21, "dv___21", "Osakond", left(348, 44), top(52, 20));
        f.add(departmentEdit, "departmentEdit", left(392, 80), top(52, 20));
        f.add(dv___23, "dv___23", "Projekt", left(472, 44), top(52, 20));
        f.add(projectEdit, "projectEdit", left(516, 80), top(52, 20));
        f.add(refNoLbl, "refNoLbl", "Viitenr", left(4, 48), top(76, 20));
        f.add(refNoEdit, "refNoEdit", left(52, 64), top(76, 20));
        refNoEdit.SetFieldFrame();
        f.add(dv___27, "dv___27", "Info", left(120, 48), top(76, 20));
        // The one header field that grows with the window: from 168 to 4 before the right edge,
        // 428 at the design width.
        f.add(infoEdit, "infoEdit", leftRight(168, 4), top(76, 20));
        infoEdit.SetFieldFrame();
        // The top margin of 100 is the third header row's 76 + 20 and a gap of 4; the bottom
        // margin of 104 is the sum grid's 96 with 4 above and below. Changing the height of either
        // neighbour means changing the margin too.
        f.add(rowGrid, "rowGrid", leftRight(4, 4), topBottom(100, 104));
        form::setGridOptions(rowGrid, form::RowSelectionOff | form::AbsoluteColumns | form::CellEditing);
        // Anchored right while the totals are anchored left. At 600 wide the grid starts at 224,
        // just 4 past the end of the total at 220, so a narrower form would bring them together.
        f.add(sumGrid, "sumGrid", right(4, 372), bottom(4, 96));
        // Sorting is off, so the sums keep the order in which the owner adds them. Unlike the row
        // grid, this one gives Tab and Enter options of their own.
        form::setGridOptions(sumGrid,
                             form::RowSelectionOff | form::AbsoluteColumns | form::SortingOff | form::MultiSortingOff
                                 | form::CellEditing | form::TabLeavesGrid | form::TabAppendsRow | form::EnterLikeTab);
        // With 72 below it and 28 of height, the total's top lies 100 above the form's bottom,
        // level with the top of the sum grid (4 + 96).
        f.add(dv___31, "dv___31", "Summa", left(4, 56), bottom(72, 28));
        dv___31.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dv___31.setFont(titleFontZ());
        f.add(totalSumEdit, "totalSumEdit", left(60, 160), bottom(72, 28));
        totalSumEdit.setFont(titleFontZ());
        // The total is shown, not typed; the owner sets it from the rows.
        totalSumEdit.SetReadOnlyField();
        f.add(paySumLbl, "paySumLbl", "Tasumata", left(4, 56), bottom(48, 20));
        paySumLbl.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // One lower in height than its label but with the same top: 49 + 19 and 48 + 20 both come
        // to 68 from the bottom.
        f.add(paySumEdit, "paySumEdit", left(60, 160), bottom(49, 19));
        paySumEdit.SetReadOnlyField();
        f.fit();
    }
};

// The payment document editor (PayDocDlg).
template <class Base>
class WithPayDocLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};
    static constexpr const char *kLayoutId = "PayDocLayout";

    // Stands first in the row, which moves the other left-hand buttons 64 to the right of their
    // places in the trade document form.
    QPushButton docBtn;
    QPushButton addBtn;
    QPushButton deleteBtn;
    QPushButton entryBtn;
    QPushButton reportBtn;
    QPushButton helpBtn;
    QPushButton acceptBtn;
    QPushButton rejectBtn;
    QLabel dv___8;
    EditInt64 entryNoEdit;
    QLabel dv___10;
    EditField docNoEdit;
    QLabel dv___12;
    AxEditDate docDateEdit;
    QLabel dv___14;
    xCombo accountEdit;
    QCheckBox paymentStateEdit;
    QLabel dv___17;
    xCombo clientEdit;
    QLabel refNoLbl;
    EditField refNoEdit;
    QLabel dv___21;
    xCombo departmentEdit;
    QLabel dv___23;
    xCombo projectEdit;
    QLabel dv___25;
    EditField infoEdit;
    GridCtrl rowGrid;
    QLabel dv___28;
    EditDouble totalSumEdit;

    explicit WithPayDocLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(docBtn, "docBtn", "Ar&ve", left(4, 64), top(4, 20));
        f.add(addBtn, "addBtn", "&Lisa", left(68, 64), top(4, 20));
        f.add(deleteBtn, "deleteBtn", "&Kustuta", left(132, 64), top(4, 20));
        f.add(entryBtn, "entryBtn", "K&irje", left(196, 64), top(4, 20));
        f.add(reportBtn, "reportBtn", "&Raport", left(260, 64), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(324, 64), top(4, 20));
        // At 600 wide this starts at 468, and the help button ends at 388. The 80 between them is
        // what the row can lose before the two groups touch.
        f.add(acceptBtn, "acceptBtn", "&Salvesta", right(68, 64), top(4, 20));
        f.add(rejectBtn, "rejectBtn", "&Tühista", right(4, 64), top(4, 20));
        f.add(dv___8, "dv___8", "Kanne", left(4, 48), top(28, 20));
        f.add(entryNoEdit, "entryNoEdit", left(52, 64), top(28, 20));
        entryNoEdit.SetFieldFrame();
        f.add(dv___10, "dv___10", "Dok nr", left(120, 48), top(28, 20));
        f.add(docNoEdit, "docNoEdit", left(168, 64), top(28, 20));
        docNoEdit.SetFieldFrame();
        f.add(dv___12, "dv___12", "Dok kp", left(236, 48), top(28, 20));
        f.add(docDateEdit, "docDateEdit", left(284, 64), top(28, 20));
        docDateEdit.SetFieldFrame();
        f.add(dv___14, "dv___14", "Konto", left(352, 48), top(28, 20));
        f.add(accountEdit, "accountEdit", left(400, 64), top(28, 20));
        // The check box carries its own caption, so it has no label of its own before it.
        f.add(paymentStateEdit, "paymentStateEdit", "Tasumata", left(524, 68), top(28, 20));
        f.add(dv___17, "dv___17", "Klient", left(4, 48), top(52, 20));
        f.add(clientEdit, "clientEdit", left(52, 176), top(52, 20));
        f.add(refNoLbl, "refNoLbl", "Viitenr", left(236, 44), top(52, 20));
        // Narrower than the 64 of the other short fields: it ends at 340, 4 before the next label.
        f.add(refNoEdit, "refNoEdit", left(284, 56), top(52, 20));
        refNoEdit.SetFieldFrame();
        f.add(dv___21, "dv___21", "Osakond", left(344, 44), top(52, 20));
        f.add(departmentEdit, "departmentEdit", left(388, 80), top(52, 20));
        f.add(dv___23, "dv___23", "Projekt", left(468, 44), top(52, 20));
        f.add(projectEdit, "projectEdit", left(512, 80), top(52, 20));
        f.add(dv___25, "dv___25", "Info", left(4, 48), top(76, 20));
        // A fixed width, ending at 592, where the trade document form lets this field stretch with
        // the window.
        f.add(infoEdit, "infoEdit", left(52, 540), top(76, 20));
        infoEdit.SetFieldFrame();
        // There is no sum grid here, so the bottom margin is only the total's 28 with 4 above and
        // below; the grid gets 264 of the 400.
        f.add(rowGrid, "rowGrid", leftRight(4, 4), topBottom(100, 36));
        // Sorting by one column stays possible, as only multiple sorting is switched off. The
        // owner's code must therefore not take the shown order for the order in which rows were
        // added.
        form::setGridOptions(rowGrid,
                             form::RowSelectionOff | form::AbsoluteColumns | form::MultiSortingOff | form::CellEditing
                                 | form::TabLeavesGrid);
        f.add(dv___28, "dv___28", "Summa", left(4, 56), bottom(4, 28));
        dv___28.setFont(titleFontZ());
        f.add(totalSumEdit, "totalSumEdit", left(60, 160), bottom(4, 28));
        totalSumEdit.setFont(titleFontZ());
        // Read-only like the total of the trade document: the owner computes it.
        totalSumEdit.SetReadOnlyField();
        f.fit();
    }
};

// The journal voucher and period-closing editor (EntryEditDlg). The form sets
// no option on its grid; the owner does.
template <class Base>
class WithEntryEditLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};
    static constexpr const char *kLayoutId = "EntryEditLayout";

    QPushButton addBtn;
    QPushButton deleteBtn;
    QPushButton entryBtn;
    QPushButton reportBtn;
    QPushButton helpBtn;
    QPushButton acceptBtn;
    QPushButton rejectBtn;
    QLabel dv___7;
    EditInt64 entryNoEdit;
    QLabel dv___9;
    EditField docNoEdit;
    QLabel dv___11;
    AxEditDate trDateEdit;
    QLabel dv___13;
    // This and the balance are EditField, where the totals of the two forms above are EditDouble,
    // so the owner decides how the figures are turned into text.
    EditField sumEdit;
    QLabel dv___15;
    EditField balanceEdit;
    QLabel dv___17;
    EditField infoEdit;
    GridCtrl rowGrid;

    explicit WithEntryEditLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(addBtn, "addBtn", "&Lisa", left(4, 64), top(4, 20));
        f.add(deleteBtn, "deleteBtn", "&Kustuta", left(68, 64), top(4, 20));
        f.add(entryBtn, "entryBtn", "K&irje", left(132, 64), top(4, 20));
        f.add(reportBtn, "reportBtn", "&Raport", left(196, 64), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(260, 64), top(4, 20));
        f.add(acceptBtn, "acceptBtn", "&Salvesta", right(68, 64), top(4, 20));
        f.add(rejectBtn, "rejectBtn", "&Tühista", right(4, 64), top(4, 20));
        f.add(dv___7, "dv___7", "Kanne", left(4, 48), top(28, 20));
        f.add(entryNoEdit, "entryNoEdit", left(52, 64), top(28, 20));
        entryNoEdit.SetFieldFrame();
        f.add(dv___9, "dv___9", "Dok.nr:", left(120, 48), top(28, 20));
        f.add(docNoEdit, "docNoEdit", left(168, 64), top(28, 20));
        f.add(dv___11, "dv___11", "Kande kp:", left(236, 52), top(28, 20));
        f.add(trDateEdit, "trDateEdit", left(288, 64), top(28, 20));
        f.add(dv___13, "dv___13", "Summa:", left(356, 48), top(28, 20));
        f.add(sumEdit, "sumEdit", left(404, 124), top(28, 20));
        // Both figures follow from the rows, so typing into them is shut off.
        sumEdit.SetNotEditable();
        // The balance below the sum: a row has no room for both at their widest.
        f.add(dv___15, "dv___15", "Balanss:", left(412, 48), top(52, 20));
        // Beside the sum, which ends at 528, another label of 48 and a field of 124 would pass the
        // design width of 600; here the field ends at 584.
        f.add(balanceEdit, "balanceEdit", left(460, 124), top(52, 20));
        balanceEdit.SetNotEditable();
        f.add(dv___17, "dv___17", "Info:", left(4, 48), top(52, 20));
        // Ends at 408, which leaves 4 before the balance label at 412. Widening it means moving
        // the balance.
        f.add(infoEdit, "infoEdit", left(52, 356), top(52, 20));
        // Two header rows instead of three put the top at 52 + 20 + 4 = 76, and with nothing below
        // it the grid runs to 4 before the bottom edge.
        f.add(rowGrid, "rowGrid", leftRight(4, 4), topBottom(76, 4));
        f.fit();
    }
};
