/*
 * Builds the windows of several dialogs in code. Each class adds its controls, as value members,
 * to the dialog base it is given, and its constructor passes them to a local form::Builder with a
 * name, a place and, where needed, a caption, then ends with fit. The dialog's own constructor
 * body therefore starts with a finished form. No signal is connected and no data is loaded here;
 * that is left to the dialog. The member names matter outside the form as well, because
 * EditorFrame::bindButtons finds an editor's buttons by name at compile time.
 */
#pragma once

// Forms of the other editors and dialogs.
// Each form is a class template over its base whose public members are the
// form's controls in form order, which is also the focus order; constructing
// it applies the form to itself: layout id, captions, settings, anchored places.

#include "forms/formbuilder.h"
#include "ui/combo.h"
#include "ui/dateedit.h"
#include "ui/editfield.h"
#include "ui/grid.h"
#include "ui/option.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// The opening-balance documents (ItemInitDocDlg, AccountInitDocDlg).
template <class Base>
class WithItemInitDocLayout : public Base {
public:
    // Reference size for the places given in the constructor. Distances for right and bottom count
    // from these edges: acceptBtn at right(72, 64) spans 600 - 72 - 64 = 464 to 528 at this width,
    // and rejectBtn at right(8, 64) follows from 528 to 592.
    static constexpr QSize kDesignSize{600, 400};
    // The form's identity as handed to the Builder. Each class in this file has its own value,
    // while dialogs built on the same class share one.
    static constexpr const char *kLayoutId = "ItemInitDocLayout";

    // bindButtons reads addBtn, deleteBtn, reportBtn, helpBtn, acceptBtn and rejectBtn straight
    // from the editor, so for an editor bound that way these six must keep their names and stay
    // public, or it no longer compiles.
    QPushButton addBtn;
    QPushButton deleteBtn;
    QPushButton reportBtn;
    QPushButton helpBtn;
    QPushButton acceptBtn;
    QPushButton rejectBtn;
    // The number in a dv___ name is the label's position among the form's controls, counted from
    // zero: six buttons come first, so this is 6, and docDateEdit and rowGrid then make the next
    // label 9.
    QLabel dv___6;
    AxEditDate docDateEdit;
    GridCtrl rowGrid;
    QLabel dv___9;
    EditField sumEdit;

    // Base is built first and must accept a QWidget pointer; the controls follow without a parent,
    // and only then does the body place them. On destruction the controls go before Base, so the
    // QWidget destructor does not find them among its children and delete them a second time.
    explicit WithItemInitDocLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        // The Builder sees the order of the calls, not of the declarations, so the two lists are
        // kept in step: a new control goes to the same position in both.
        form::Builder f(this, kLayoutId, kDesignSize);
        // left takes an offset and a width, top an offset and a height. 4 + 64 = 68 is where
        // deleteBtn starts, so the buttons stand edge to edge. The & marks the letter that works
        // with Alt, here Alt+L.
        f.add(addBtn, "addBtn", "&Lisa", left(4, 64), top(4, 20));
        f.add(deleteBtn, "deleteBtn", "&Kustuta", left(68, 64), top(4, 20));
        f.add(reportBtn, "reportBtn", "&Raport", left(132, 64), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(196, 64), top(4, 20));
        f.add(acceptBtn, "acceptBtn", "&Salvesta", right(72, 64), top(4, 20));
        f.add(rejectBtn, "rejectBtn", "&Tühista", right(8, 64), top(4, 20));
        f.add(dv___6, "dv___6", "Dok kuup", left(4, 48), top(28, 20));
        f.add(docDateEdit, "docDateEdit", left(52, 64), top(28, 20));
        docDateEdit.SetFieldFrame();
        // Tied to all four sides, so the grid takes up the change when the window is resized. At
        // the design size it is 600 - 4 - 4 = 592 wide and 400 - 52 - 4 = 344 high, starting 4
        // below the field row that ends at 48.
        f.add(rowGrid, "rowGrid", leftRight(4, 4), topBottom(52, 4));
        form::setGridOptions(rowGrid, form::RowSelectionOff | form::AbsoluteColumns | form::CellEditing);
        f.add(dv___9, "dv___9", "Summa", left(404, 53), top(28, 21));
        // Ends at 460 + 132 = 592, level with the right edge of rejectBtn at the design width. It
        // is anchored on the left, so in a wider window it stays while the button moves.
        f.add(sumEdit, "sumEdit", left(460, 132), top(28, 19));
        f.fit();
    }
};

// The depreciation document (DepreciationDocDlg).
template <class Base>
class WithDeprecDocLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};
    static constexpr const char *kLayoutId = "DeprecDocLayout";

    QPushButton addBtn;
    QPushButton deleteBtn;
    // bindButtons tests for this name with a requires expression. Under another name the code
    // would still compile, but the button would get neither image nor action.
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
    GridCtrl rowGrid;
    QLabel dv___14;
    EditDouble totalSumEdit;

    explicit WithDeprecDocLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(addBtn, "addBtn", "&Lisa", left(4, 64), top(4, 20));
        f.add(deleteBtn, "deleteBtn", "&Kustuta", left(68, 64), top(4, 20));
        // The Alt letter is the i, since K already belongs to deleteBtn's caption.
        f.add(entryBtn, "entryBtn", "K&irje", left(132, 64), top(4, 20));
        f.add(reportBtn, "reportBtn", "&Raport", left(196, 64), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(260, 64), top(4, 20));
        f.add(acceptBtn, "acceptBtn", "&Salvesta", right(68, 64), top(4, 20));
        f.add(rejectBtn, "rejectBtn", "&Tühista", right(4, 64), top(4, 20));
        f.add(dv___7, "dv___7", "Kanne", left(4, 48), top(28, 20));
        f.add(entryNoEdit, "entryNoEdit", left(52, 64), top(28, 19));
        entryNoEdit.SetFieldFrame();
        f.add(dv___9, "dv___9", "Dok.nr:", left(120, 48), top(28, 20));
        f.add(docNoEdit, "docNoEdit", left(168, 64), top(28, 20));
        f.add(dv___11, "dv___11", "Dok kp", left(236, 48), top(28, 20));
        f.add(docDateEdit, "docDateEdit", left(284, 64), top(28, 20));
        docDateEdit.SetFieldFrame();
        f.add(rowGrid, "rowGrid", leftRight(4, 4), topBottom(52, 4));
        form::setGridOptions(rowGrid, form::RowSelectionOff | form::AbsoluteColumns | form::CellEditing);
        f.add(dv___14, "dv___14", "Summa", left(400, 48), top(28, 20));
        f.add(totalSumEdit, "totalSumEdit", left(448, 132), top(28, 20));
        // The total is for display: the user cannot type it, so the dialog has to set it whenever
        // the rows change.
        totalSumEdit.SetReadOnlyField();
        f.fit();
    }
};

// The list of depreciation documents (DepreciationListDlg).
template <class Base>
class WithDeprecListLayout : public Base {
public:
    // The width follows from the button row: seven buttons of 68 from 4 end at 480, helpBtn ends
    // at 544, and closeBtn starts at 612 - 4 - 64 = 544. In a narrower window closeBtn would slide
    // over helpBtn, so a wider button or a new one needs a wider form.
    static constexpr QSize kDesignSize{612, 400};
    static constexpr const char *kLayoutId = "DeprecListLayout";

    QPushButton generateBtn;
    QPushButton addBtn;
    QPushButton deleteBtn;
    QPushButton editBtn;
    QPushButton entryBtn;
    QPushButton findBtn;
    QPushButton filterBtn;
    QPushButton helpBtn;
    QPushButton closeBtn;
    GridCtrl gridCtrl;

    explicit WithDeprecListLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.addKeyed(generateBtn, "generateBtn", "&Arvuta", left(4, 68), top(4, 20));
        f.add(addBtn, "addBtn", "&Lisa", left(72, 68), top(4, 20));
        f.add(deleteBtn, "deleteBtn", "&Kustuta", left(140, 68), top(4, 20));
        f.add(editBtn, "editBtn", "&Muuda", left(208, 68), top(4, 20));
        f.add(entryBtn, "entryBtn", "K&irje", left(276, 68), top(4, 20));
        f.add(findBtn, "findBtn", "&Otsi", left(344, 68), top(4, 20));
        f.add(filterBtn, "filterBtn", "&Filter", left(412, 68), top(4, 20));
        f.add(helpBtn, "helpBtn", "&Abi", left(480, 64), top(4, 20));
        f.add(closeBtn, "closeBtn", "&Välju", right(4, 64), top(4, 20));
        // There is no field row here, so the grid starts right under the buttons, at 28 instead of
        // the 52 used in the document forms.
        f.add(gridCtrl, "gridCtrl", leftRight(4, 4), topBottom(28, 4));
        // The options are flags joined into one value for a single call. Unlike the document
        // grids, this one also sets how Tab and Enter behave, as the user moves through a list
        // here.
        form::setGridOptions(gridCtrl,
                             form::RowSelectionOff | form::AbsoluteColumns | form::MultiSortingOff | form::OneClickEditing
                                 | form::TabLeavesGrid | form::EnterLikeTab | form::FocusRect);
        f.fit();
    }
};

// The company's own data (OrganisationDlg).
template <class Base>
class WithOrganisationLayout : public Base {
public:
    // Rows are 24 apart and 20 high. The last starts at 268, and 268 + 20 + 4 = 292 gives the
    // height; the wide fields end at 84 + 316 = 400, which leaves a margin of 4. Another row adds
    // 24 to the height.
    static constexpr QSize kDesignSize{404, 292};
    static constexpr const char *kLayoutId = "OrganisationLayout";

    QLabel organisationDataLabel;
    QLabel nameLabel;
    EditField nameEdit;
    QLabel regnoLabel;
    EditField regnoEdit;
    QLabel vatLabel;
    xOption vatOption;
    QLabel vatnoLabel;
    EditField vatnoEdit;
    QLabel addressLabel;
    EditField addressEdit;
    QLabel cityLabel;
    EditField cityEdit;
    QLabel zipLabel;
    EditField zipEdit;
    QLabel regionLabel;
    EditField regionEdit;
    QLabel countryLabel;
    EditField countryEdit;
    QLabel countryCodeLabel;
    EditField countryCodeEdit;
    QLabel phoneLabel;
    EditField phoneEdit;
    QLabel faxLabel;
    EditField faxEdit;
    QLabel emailLabel;
    EditField emailEdit;
    QLabel payTermLabel;
    EditField payTermEdit;
    QLabel moneyLabel;
    EditField moneyEdit;
    // The buttons stand at the top of the window but are declared and added last, so the focus
    // reaches them only after all the fields.
    QPushButton helpBtn;
    QPushButton acceptBtn;
    QPushButton rejectBtn;

    explicit WithOrganisationLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(organisationDataLabel, "organisationDataLabel", "Ettevõtte andmed", left(8, 184), top(4, 21));
        // titleFontZ is called without arguments inside a template, so it is looked up here and
        // not in Base: it has to come from an included header.
        organisationDataLabel.setFont(titleFontZ());
        f.add(nameLabel, "nameLabel", "Ettevõtte nimi", left(8, 72), top(28, 20));
        f.add(nameEdit, "nameEdit", left(84, 316), top(28, 20));
        // The limits in this form count characters and check nothing else about the text.
        form::setMaxLength(nameEdit, 50);
        f.add(regnoLabel, "regnoLabel", "Reg nr", left(8, 72), top(52, 20));
        f.add(regnoEdit, "regnoEdit", left(84, 72), top(52, 20));
        f.add(vatLabel, "vatLabel", "KM kohuslane", left(160, 72), top(52, 20));
        f.add(vatOption, "vatOption", left(232, 20), top(52, 20));
        f.add(vatnoLabel, "vatnoLabel", "KMKR", left(256, 72), top(52, 20));
        f.add(vatnoEdit, "vatnoEdit", left(328, 72), top(52, 20));
        form::setMaxLength(vatnoEdit, 15);
        f.add(addressLabel, "addressLabel", "Aadress", left(8, 72), top(76, 20));
        f.add(addressEdit, "addressEdit", left(84, 316), top(76, 20));
        form::setMaxLength(addressEdit, 60);
        f.add(cityLabel, "cityLabel", "Linn", left(8, 72), top(100, 20));
        f.add(cityEdit, "cityEdit", left(84, 168), top(100, 20));
        form::setMaxLength(cityEdit, 30);
        f.add(zipLabel, "zipLabel", "Indeks", left(256, 72), top(100, 20));
        f.add(zipEdit, "zipEdit", left(328, 72), top(100, 20));
        form::setMaxLength(zipEdit, 10);
        f.add(regionLabel, "regionLabel", "Piirkond", left(8, 72), top(124, 20));
        f.add(regionEdit, "regionEdit", left(84, 168), top(124, 20));
        form::setMaxLength(regionEdit, 30);
        f.add(countryLabel, "countryLabel", "Riik", left(8, 72), top(148, 20));
        f.add(countryEdit, "countryEdit", left(84, 168), top(148, 20));
        form::setMaxLength(countryEdit, 20);
        f.add(countryCodeLabel, "countryCodeLabel", "Riigi kood", left(256, 72), top(148, 20));
        f.add(countryCodeEdit, "countryCodeEdit", left(328, 36), top(148, 20));
        form::setMaxLength(countryCodeEdit, 2);
        f.add(phoneLabel, "phoneLabel", "Telefon", left(8, 72), top(172, 20));
        f.add(phoneEdit, "phoneEdit", left(84, 168), top(172, 19));
        form::setMaxLength(phoneEdit, 20);
        f.add(faxLabel, "faxLabel", "Faks", left(8, 72), top(196, 20));
        f.add(faxEdit, "faxEdit", left(84, 168), top(196, 20));
        form::setMaxLength(faxEdit, 20);
        f.add(emailLabel, "emailLabel", "e-post", left(8, 72), top(220, 20));
        f.add(emailEdit, "emailEdit", left(84, 316), top(220, 20));
        form::setMaxLength(emailEdit, 50);
        f.add(payTermLabel, "payTermLabel", "Maksetähtaeg", left(8, 72), top(244, 20));
        f.add(payTermEdit, "payTermEdit", left(84, 36), top(244, 20));
        // Three characters allow at most 999 as a number. The field is an EditField, so whoever
        // reads the term has to convert the text.
        form::setMaxLength(payTermEdit, 3);
        f.add(moneyLabel, "moneyLabel", "Rahaühik", left(8, 72), top(268, 20));
        f.add(moneyEdit, "moneyEdit", left(84, 36), top(268, 20));
        form::setMaxLength(moneyEdit, 3);
        // Starts at 404 - 140 - 64 = 200 at the design width, just clear of the title label, which
        // ends at 8 + 184 = 192.
        f.add(helpBtn, "helpBtn", "&Abi", right(140, 64), top(4, 20));
        f.add(acceptBtn, "acceptBtn", "&Salvesta", right(68, 64), top(4, 20));
        f.add(rejectBtn, "rejectBtn", "&Tühista", right(4, 64), top(4, 20));
        f.fit();
    }
};

// The picker of unpaid invoices (PaymentListDlg), a modal window.
template <class Base>
class WithPaymentListLayout : public Base {
public:
    static constexpr QSize kDesignSize{488, 200};
    static constexpr const char *kLayoutId = "PaymentListLayout";

    QLabel dv___0;
    EditField docSum;
    QLabel dv___2;
    EditField paySum;
    QPushButton selectBtn;
    QPushButton cancelBtn;
    GridCtrl gridCtrl;

    explicit WithPaymentListLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(dv___0, "dv___0", "Arveid", left(4, 40), top(4, 20));
        f.add(docSum, "docSum", left(44, 124), top(4, 20));
        // Both sums are read-only, so their figures come from the dialog and not from typing.
        docSum.SetReadOnlyField();
        f.add(dv___2, "dv___2", "Märgitud", left(172, 48), top(4, 20));
        f.add(paySum, "paySum", left(220, 124), top(4, 20));
        paySum.SetReadOnlyField();
        // The two buttons touch, and cancelBtn ends flush with the window's edge: 488 - 64 - 64 =
        // 360 to 424, then 424 to 488.
        f.add(selectBtn, "selectBtn", "&Vali", right(64, 64), top(4, 20));
        f.add(cancelBtn, "cancelBtn", "&Katkesta", right(0, 64), top(4, 20));
        f.add(gridCtrl, "gridCtrl", leftRight(4, 4), topBottom(28, 4));
        // CellEditing is on although the window is a picker, so cells can be changed in place, and
        // OneClickEditing goes with it.
        form::setGridOptions(gridCtrl,
                             form::RowSelectionOff | form::AbsoluteColumns | form::MultiSortingOff | form::CellEditing
                                 | form::OneClickEditing | form::TabLeavesGrid);
        f.fit();
    }
};

// Entry numbering and renumbering (EntryNoDlg).
template <class Base>
class WithEntryNoDlgLayout : public Base {
public:
    // Two sections share the form: the next entry number at the top and the numbering of existing
    // documents from 88 down. Rows are 24 apart, with 12 more before the second title: 52 + 24 +
    // 12 = 88.
    static constexpr QSize kDesignSize{340, 184};
    static constexpr const char *kLayoutId = "EntryNoDlgLayout";

    QLabel dv___0;
    QLabel dv___1;
    EditInt64 entryNoEdit;
    QLabel dv___3;
    QCheckBox autoAddNoEdit;
    QLabel dv___5;
    QLabel dv___6;
    AxEditDate lastDateEdit;
    QLabel dv___8;
    xCombo periodEdit;
    QLabel dv___10;
    AxEditDate dateFromEdit;
    QLabel dv___12;
    AxEditDate dateToEdit;
    QLabel dv___14;
    EditInt64 autoNoEdit;
    QPushButton selectBtn;
    QPushButton helpBtn;
    QPushButton acceptBtn;
    QPushButton rejectBtn;

    explicit WithEntryNoDlgLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        f.add(dv___0, "dv___0", "Kande numbrid", left(4, 128), top(4, 20));
        dv___0.setFont(titleFontZ());
        f.add(dv___1, "dv___1", "Järgmine kanne", left(4, 108), top(28, 20));
        f.add(entryNoEdit, "entryNoEdit", left(112, 64), top(28, 20));
        f.add(dv___3, "dv___3", "Lisa kandenumber dokumendi salvestamisel", left(4, 224), top(52, 20));
        // The box carries no text of its own. Its wording is the label dv___3 to its left, which
        // ends at 4 + 224 = 228, exactly where the box begins.
        f.add(autoAddNoEdit, "autoAddNoEdit", left(228, 12), top(52, 20));
        f.add(dv___5, "dv___5", "Lisa dokumentidele kandenumbrid", left(4, 256), top(88, 20));
        dv___5.setFont(titleFontZ());
        f.add(dv___6, "dv___6", "Viimati lisatud kanded kuni", left(4, 156), top(112, 20));
        f.add(lastDateEdit, "lastDateEdit", left(160, 64), top(112, 20));
        f.add(dv___8, "dv___8", "Periood", left(4, 44), top(136, 20));
        f.add(periodEdit, "periodEdit", left(48, 64), top(136, 20));
        f.add(dv___10, "dv___10", "Alates", left(112, 48), top(136, 20));
        f.add(dateFromEdit, "dateFromEdit", left(160, 64), top(136, 20));
        f.add(dv___12, "dv___12", "Kuni", left(224, 48), top(136, 20));
        f.add(dateToEdit, "dateToEdit", left(272, 64), top(136, 20));
        f.add(dv___14, "dv___14", "Kande nr alates:", left(4, 108), top(160, 19));
        f.add(autoNoEdit, "autoNoEdit", left(112, 64), top(160, 19));
        // This button belongs to the lower section and adds the entry numbers; it is separate from
        // acceptBtn. At the design width it stands in the same column as rejectBtn, 272 to 336.
        f.add(selectBtn, "selectBtn", "&Lisa", left(272, 64), top(160, 20));
        f.add(helpBtn, "helpBtn", "&Abi", right(140, 64), top(4, 20));
        // The tooltip only names the key; setting it binds no shortcut.
        helpBtn.setToolTip(form::text("Abi (F1)"));
        f.add(acceptBtn, "acceptBtn", "&Salvesta", right(68, 64), top(4, 20));
        acceptBtn.setToolTip(form::text("Salvesta ()"));
        f.add(rejectBtn, "rejectBtn", "&Tühista", right(4, 64), top(4, 20));
        rejectBtn.setToolTip(form::text("Tühista ()"));
        f.fit();
    }
};

// The filter window of the document lists (DocFilterDlg), a modal window;
// the window adds the further cases of paidSwitch.
template <class Base>
class WithDocFilterLayout : public Base {
public:
    static constexpr QSize kDesignSize{368, 172};
    static constexpr const char *kLayoutId = "DocFilterLayout";

    QLabel dv___0;
    xCombo periodEdit;
    QLabel dv___2;
    AxEditDate dateFromEdit;
    QLabel dv___4;
    AxEditDate dateToEdit;
    QLabel dv___6;
    xCombo client;
    QLabel dv___8;
    xCombo account;
    QLabel dv___10;
    xCombo department;
    QLabel dv___12;
    xCombo project;
    SwitchCtrl paidSwitch;
    QPushButton clearBtn;
    QPushButton selectBtn;
    QPushButton cancelBtn;

    explicit WithDocFilterLayout(QWidget *parent = nullptr) : Base(parent)
    {
        using namespace Anchor;
        form::Builder f(this, kLayoutId, kDesignSize);
        // The helper adds the whole first row, six controls in form order, so their names,
        // captions and places are not set here. The rows below start at 28 to leave it room.
        form::addPeriodRow(f, dv___0, periodEdit, dv___2, dateFromEdit, dv___4, dateToEdit);
        f.add(dv___6, "dv___6", "Klient", left(4, 48), top(28, 20));
        f.add(client, "client", left(52, 184), top(28, 20));
        f.add(dv___8, "dv___8", "Konto", left(4, 48), top(52, 20));
        f.add(account, "account", left(52, 72), top(52, 20));
        f.add(dv___10, "dv___10", "Osakond", left(4, 48), top(76, 20));
        f.add(department, "department", left(52, 184), top(76, 20));
        f.add(dv___12, "dv___12", "Projekt", left(4, 48), top(100, 20));
        f.add(project, "project", left(52, 184), top(100, 20));
        f.add(paidSwitch, "paidSwitch", left(4, 332), top(124, 20));
        // Case 0 is added while the form is built, before the window's own constructor body can
        // add its cases.
        paidSwitch.Add(0, form::text("Kõik"));
        // The place is given by both margins instead of a width: 368 - 4 - 300 = 64, the same as
        // the other two buttons at the design size.
        f.add(clearBtn, "clearBtn", "&Puhasta", leftRight(4, 300), top(148, 20));
        f.add(selectBtn, "selectBtn", "&Vali", left(236, 64), top(148, 20));
        f.add(cancelBtn, "cancelBtn", "&Katkesta", left(300, 64), top(148, 20));
        f.fit();
    }
};
