/*
 * Builds the form layouts named in a table and holds each against its entry, then checks switches,
 * field limits, grid options and zoom on a few forms picked by hand. An entry of kForms reaches
 * FormsTest as its parameter, and its name is the key under which factories() finds the maker of
 * the form. span() and expectedRect() turn the anchor words into a rectangle for whatever owner
 * size is given, so the same row serves the design size and the grown one. The order of the rows
 * carries meaning: it is the order of the child widgets, the order of the Tab key and the source
 * of the numbers in the dv___ names. The zoom is state shared by all forms, so a test that sets it
 * does so before building a form and resets it at the end.
 */
#include "forms/dialogforms.h"
#include "forms/docforms.h"
#include "forms/editorforms.h"
#include "forms/listforms.h"
#include "forms/reportforms.h"
#include "ui/panel.h"
#include "ui/anchorlayout_fortests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// Every form against its table: members in order with their kinds, captions,
// places at the design size, anchoring when the owner grows, and Tab order.

namespace {

// One expected control. The texts are plain pointers to string literals, so rows can be copied
// freely into the test parameters without anything to free.
struct ControlRow {
    // Must equal the objectName of the widget. Names beginning with dv___ end in the row's
    // zero-based index, so a row put in before them means renumbering those that follow.
    const char *name;
    // The class name as the Qt meta object reports it, not the C++ type as such: a subclass
    // without its own Q_OBJECT would show up under the name of its base.
    const char *kind;
    // UTF-8 text with the ampersand of the access key left in, such as "Ot&si". It stays empty for
    // controls that are neither buttons nor labels.
    const char *caption;
    // Two words with a number after each, in design units. "left 4 width 48" keeps its place and
    // size, "right 4 width 64" moves with the right edge, and "left 4 right 4" stretches with the
    // owner.
    const char *horizontal;
    // The same grammar with top, bottom and height. For a stretched control top has to come before
    // bottom, because span() takes the first number as the near offset.
    const char *vertical;
    // True when the Tab key is to stop here. It does not follow from the kind: DocLayout's
    // totalSumEdit is an entry field with false, while EntryEditLayout's sumEdit is read-only and
    // has true.
    bool takesFocus;
};

// One form with its controls in child order. TabFollowsTheTable reads the same order as the Tab
// order, so moving a row changes what both parameterized tests expect.
struct FormTable {
    // Used in three ways: as the key into factories(), as the expected objectName of the form, and
    // as the suffix of the test name. It therefore has to be unique and made of letters, digits or
    // underscores.
    const char *name;
    // Width and height are the size the form opens with and also its minimum size; both are
    // checked. Anchors counted from the right or the bottom are measured from them.
    int width;
    int height;
    std::vector<ControlRow> controls;
};

// clang-format off
const FormTable kForms[] = {
    {"FindLayout", 340, 28, {
        {"findTextField", "EditField", "", "left 4 width 200", "top 4 height 20", true},
        {"findBtn", "QPushButton", "Ot&si", "left 208 width 64", "top 4 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 272 width 64", "top 4 height 20", true}}},
    {"ErrListLayout", 400, 200, {
        {"closeBtn", "QPushButton", "&Välju", "right 4 width 64", "top 4 height 20", true},
        {"errEdit", "RichTextView", "", "left 4 right 4", "top 28 bottom 4", true}}},
    {"ReportListLayout", 308, 168, {
        {"gridCtrl", "GridCtrl", "", "left 4 right 4", "top 4 bottom 28", true},
        {"selectBtn", "QPushButton", "&Vali", "right 68 width 64", "bottom 4 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "right 4 width 64", "bottom 4 height 20", true}}},
    {"PeriodDlgLayout", 368, 52, {
        {"dv___0", "QLabel", "Periood", "left 4 width 48", "top 4 height 20", false},
        {"periodEdit", "xCombo", "", "left 52 width 80", "top 4 height 20", true},
        {"dv___2", "QLabel", "Alates", "left 136 width 48", "top 4 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 184 width 64", "top 4 height 20", true},
        {"dv___4", "QLabel", "Kuni", "left 252 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 300 width 64", "top 4 height 20", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 28 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 28 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 236 width 64", "top 28 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 300 width 64", "top 28 height 20", true}}},
    {"EndDateDlgLayout", 328, 28, {
        {"dv___0", "QLabel", "Kuupäev", "left 4 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 52 width 64", "top 4 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 120 width 64", "top 4 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 196 width 64", "top 4 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 260 width 64", "top 4 height 20", true}}},
    {"EntryLayout", 600, 400, {
        {"infoLbl", "QLabel", "", "left 4 right 72", "top 4 height 21", false},
        {"closeBtn", "QPushButton", "&Välja", "right 4 width 64", "top 4 height 20", true},
        {"gridCtrl", "GridCtrl", "", "left 4 right 4", "top 28 bottom 4", true}}},
    {"LedgerReportLayout", 368, 124, {
        {"dv___0", "QLabel", "Periood", "left 4 width 48", "top 4 height 20", false},
        {"periodEdit", "xCombo", "", "left 52 width 80", "top 4 height 20", true},
        {"dv___2", "QLabel", "Alates", "left 136 width 48", "top 4 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 184 width 64", "top 4 height 20", true},
        {"dv___4", "QLabel", "Kuni", "left 252 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 300 width 64", "top 4 height 20", true},
        {"dv___6", "QLabel", "Konto", "left 4 width 48", "top 28 height 21", false},
        {"accountEdit", "xCombo", "", "left 52 width 64", "top 28 height 20", true},
        {"dv___8", "QLabel", "Osakond", "left 4 width 48", "top 52 height 20", false},
        {"departmentEdit", "xCombo", "", "left 52 width 180", "top 52 height 20", true},
        {"dv___10", "QLabel", "Projekt", "left 4 width 48", "top 76 height 20", false},
        {"projectEdit", "xCombo", "", "left 52 width 180", "top 76 height 20", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 100 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 100 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 236 width 64", "top 100 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 300 width 64", "top 100 height 20", true}}},
    {"ProfitReportLayout", 368, 100, {
        {"dv___0", "QLabel", "Periood", "left 4 width 48", "top 4 height 20", false},
        {"periodEdit", "xCombo", "", "left 52 width 80", "top 4 height 20", true},
        {"dv___2", "QLabel", "Alates", "left 136 width 48", "top 4 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 184 width 64", "top 4 height 20", true},
        {"dv___4", "QLabel", "Kuni", "left 252 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 300 width 64", "top 4 height 20", true},
        {"dv___6", "QLabel", "Osakond", "left 4 width 48", "top 28 height 20", false},
        {"departmentEdit", "xCombo", "", "left 52 width 180", "top 28 height 20", true},
        {"dv___8", "QLabel", "Projekt", "left 4 width 48", "top 52 height 20", false},
        {"projectEdit", "xCombo", "", "left 52 width 180", "top 52 height 20", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 76 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 76 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 236 width 64", "top 76 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 300 width 64", "top 76 height 20", true}}},
    {"BalanceReportLayout", 368, 52, {
        {"dv___0", "QLabel", "Periood", "left 4 width 48", "top 4 height 20", false},
        {"periodEdit", "xCombo", "", "left 52 width 80", "top 4 height 20", true},
        {"dv___2", "QLabel", "Alates", "left 136 width 48", "top 4 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 184 width 64", "top 4 height 20", true},
        {"dv___4", "QLabel", "Kuni", "left 252 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 300 width 64", "top 4 height 20", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 28 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 28 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 236 width 64", "top 28 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 300 width 64", "top 28 height 20", true}}},
    {"CashBookReportLayout", 368, 76, {
        {"dv___0", "QLabel", "Periood", "left 4 width 48", "top 4 height 20", false},
        {"periodEdit", "xCombo", "", "left 52 width 80", "top 4 height 20", true},
        {"dv___2", "QLabel", "Alates", "left 136 width 48", "top 4 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 184 width 64", "top 4 height 20", true},
        {"dv___4", "QLabel", "Kuni", "left 252 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 300 width 64", "top 4 height 20", true},
        {"dv___6", "QLabel", "Konto", "left 4 width 48", "top 28 height 20", false},
        {"accountEdit", "xCombo", "", "left 52 width 64", "top 28 height 20", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 52 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 52 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 236 width 64", "top 52 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 300 width 64", "top 52 height 20", true}}},
    {"TBalanceReportLayout", 368, 164, {
        {"dv___0", "QLabel", "Periood", "left 4 width 48", "top 4 height 20", false},
        {"periodEdit", "xCombo", "", "left 52 width 80", "top 4 height 20", true},
        {"dv___2", "QLabel", "Alates", "left 136 width 48", "top 4 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 184 width 64", "top 4 height 20", true},
        {"dv___4", "QLabel", "Kuni", "left 252 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 300 width 64", "top 4 height 20", true},
        {"dv___6", "QLabel", "Konto", "left 4 width 48", "top 28 height 20", false},
        {"accountEdit", "xCombo", "", "left 52 width 64", "top 28 height 20", true},
        {"dv___8", "QLabel", "Klient", "left 4 width 48", "top 52 height 20", false},
        {"clientEdit", "xCombo", "", "left 52 width 180", "top 52 height 20", true},
        {"dv___10", "QLabel", "Osakond", "left 4 width 48", "top 76 height 20", false},
        {"departmentEdit", "xCombo", "", "left 52 width 180", "top 76 height 20", true},
        {"dv___12", "QLabel", "Projekt", "left 4 width 48", "top 100 height 20", false},
        {"projectEdit", "xCombo", "", "left 52 width 180", "top 100 height 20", true},
        {"noCEntriesEdit", "QCheckBox", "Sulgemiskanneteta", "left 4 width 112", "top 120 height 16", true},
        {"specifySwitch", "SwitchCtrl", "", "left 252 width 112", "top 28 height 92", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 140 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 140 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 236 width 64", "top 140 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 300 width 64", "top 140 height 20", true}}},
    {"FixAssetsReportLayout", 268, 148, {
        {"dv___0", "QLabel", "Kuupäev", "left 4 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 52 width 64", "top 4 height 20", true},
        {"dv___2", "QLabel", "Osakond", "left 4 width 48", "top 28 height 20", false},
        {"departmentEdit", "xCombo", "", "left 52 width 212", "top 28 height 20", true},
        {"dv___4", "QLabel", "Projekt", "left 4 width 48", "top 52 height 20", false},
        {"projectEdit", "xCombo", "", "left 52 width 212", "top 52 height 20", true},
        {"dv___6", "QLabel", "Artikkel", "left 4 width 48", "top 76 height 20", false},
        {"itemEdit", "xCombo", "", "left 52 width 212", "top 76 height 20", true},
        {"dv___8", "QLabel", "Artikli liik", "left 4 width 48", "top 100 height 20", false},
        {"itemTypeEdit", "xCombo", "", "left 52 width 212", "top 100 height 20", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 124 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 124 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 136 width 64", "top 124 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 200 width 64", "top 124 height 20", true}}},
    {"ItemStatusReportLayout", 272, 100, {
        {"dv___0", "QLabel", "Kuupäev", "left 4 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 52 width 64", "top 4 height 20", true},
        {"dv___2", "QLabel", "Osakond", "left 4 width 48", "top 28 height 20", false},
        {"departmentEdit", "xCombo", "", "left 52 width 216", "top 28 height 20", true},
        {"dv___4", "QLabel", "Artikkel", "left 4 width 48", "top 52 height 20", false},
        {"itemEdit", "xCombo", "", "left 52 width 216", "top 52 height 20", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 76 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 76 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 140 width 64", "top 76 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 204 width 64", "top 76 height 20", true}}},
    {"ClientLedgerReportLayout", 368, 176, {
        {"dv___0", "QLabel", "Periood", "left 4 width 48", "top 4 height 20", false},
        {"periodEdit", "xCombo", "", "left 52 width 80", "top 4 height 20", true},
        {"dv___2", "QLabel", "Alates", "left 136 width 48", "top 4 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 184 width 64", "top 4 height 20", true},
        {"dv___4", "QLabel", "Kuni", "left 252 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 300 width 64", "top 4 height 20", true},
        {"dv___6", "QLabel", "Klient", "left 4 width 48", "top 28 height 20", false},
        {"clientEdit", "xCombo", "", "left 52 width 176", "top 28 height 20", true},
        {"dv___8", "QLabel", "Tähtaeg:", "left 252 width 48", "top 28 bottom 128", false},
        {"dueDateEdit", "AxEditDate", "", "left 300 width 64", "top 28 height 20", true},
        {"dv___10", "QLabel", "Konto", "left 4 width 48", "top 52 height 20", false},
        {"accountEdit", "xCombo", "", "left 52 width 64", "top 52 height 20", true},
        {"gridCtrl", "GridCtrl", "", "left 4 width 360", "top 76 height 72", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 152 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 152 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 236 width 64", "top 152 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 300 width 64", "top 152 height 20", true}}},
    {"ItemTurnoverReportLayout", 368, 128, {
        {"dv___0", "QLabel", "Periood", "left 4 width 48", "top 4 height 20", false},
        {"periodEdit", "xCombo", "", "left 52 width 80", "top 4 height 20", true},
        {"dv___2", "QLabel", "Alates", "left 136 width 48", "top 4 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 184 width 64", "top 4 height 20", true},
        {"dv___4", "QLabel", "Kuni", "left 252 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 300 width 64", "top 4 height 20", true},
        {"dv___6", "QLabel", "Osakond", "left 4 width 48", "top 28 height 20", false},
        {"departmentEdit", "xCombo", "", "left 52 width 180", "top 28 height 20", true},
        {"dv___8", "QLabel", "Artikkel", "left 4 width 48", "top 52 height 20", false},
        {"itemEdit", "xCombo", "", "left 52 width 180", "top 52 height 20", true},
        {"dv___10", "QLabel", "Artikli liik", "left 4 width 48", "top 76 height 20", false},
        {"itemTypeEdit", "xCombo", "", "left 52 width 180", "top 76 height 20", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 104 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 104 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 236 width 64", "top 104 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 300 width 64", "top 104 height 20", true}}},
    {"TaxReportLayout", 368, 128, {
        {"dv___0", "QLabel", "Periood", "left 4 width 48", "top 4 height 20", false},
        {"periodEdit", "xCombo", "", "left 52 width 80", "top 4 height 20", true},
        {"dv___2", "QLabel", "Alates", "left 136 width 48", "top 4 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 184 width 64", "top 4 height 20", true},
        {"dv___4", "QLabel", "Kuni", "left 252 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 300 width 64", "top 4 height 20", true},
        {"gridCtrl", "GridCtrl", "", "left 4 width 360", "top 28 height 72", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 width 64", "top 104 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 68 width 64", "top 104 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 236 width 64", "top 104 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 300 width 64", "top 104 height 20", true}}},
    {"ListLayout", 600, 400, {
        {"addBtn", "QPushButton", "&Lisa", "left 4 width 60", "top 4 height 20", true},
        {"deleteBtn", "QPushButton", "&Kustuta", "left 64 width 64", "top 4 height 20", true},
        {"acceptBtn", "QPushButton", "&Salvesta", "left 128 width 64", "top 4 height 20", true},
        {"rejectBtn", "QPushButton", "&Tühista", "left 192 width 64", "top 4 height 20", true},
        {"findBtn", "QPushButton", "&Otsi", "left 256 width 64", "top 4 height 20", true},
        {"reportBtn", "QPushButton", "&Raport", "left 320 width 64", "top 4 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 384 width 64", "top 4 height 20", true},
        {"closeBtn", "QPushButton", "&Välju", "right 4 width 64", "top 4 height 20", true},
        {"gridCtrl", "GridCtrl", "", "left 4 right 4", "top 28 bottom 4", true}}},
    {"DocListLayout", 600, 400, {
        {"addBtn", "QPushButton", "&Lisa", "left 4 width 64", "top 4 height 20", true},
        {"deleteBtn", "QPushButton", "&Kustuta", "left 68 width 64", "top 4 height 20", true},
        {"editBtn", "QPushButton", "&Muuda", "left 132 width 64", "top 4 height 20", true},
        {"entryBtn", "QPushButton", "K&irje", "left 196 width 64", "top 4 height 20", true},
        {"findBtn", "QPushButton", "&Otsi", "left 260 width 64", "top 4 height 20", true},
        {"filterBtn", "QPushButton", "&Filter", "left 324 width 64", "top 4 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 388 width 64", "top 4 height 20", true},
        {"closeBtn", "QPushButton", "&Välju", "right 4 width 64", "top 4 height 20", true},
        {"gridCtrl", "GridCtrl", "", "left 4 right 4", "top 28 bottom 4", true}}},
    {"InitListLayout", 600, 400, {
        {"generateBtn", "QPushButton", "&Arvuta", "left 4 width 68", "top 4 height 20", true},
        {"addBtn", "QPushButton", "&Lisa", "left 72 width 68", "top 4 height 20", true},
        {"deleteBtn", "QPushButton", "&Kustuta", "left 140 width 68", "top 4 height 20", true},
        {"editBtn", "QPushButton", "&Muuda", "left 208 width 68", "top 4 height 20", true},
        {"findBtn", "QPushButton", "&Otsi", "left 276 width 68", "top 4 height 20", true},
        {"filterBtn", "QPushButton", "&Filter", "left 344 width 68", "top 4 height 20", true},
        {"helpBtn", "QPushButton", "Abi", "left 412 width 68", "top 4 height 20", true}, // its A is "&Arvuta"'s
        {"closeBtn", "QPushButton", "&Välju", "right 4 width 64", "top 4 height 20", true},
        {"gridCtrl", "GridCtrl", "", "left 4 right 4", "top 28 bottom 4", true}}},
    {"DocLayout", 600, 400, {
        {"addBtn", "QPushButton", "&Lisa", "left 4 width 64", "top 4 height 20", true},
        {"deleteBtn", "QPushButton", "&Kustuta", "left 68 width 64", "top 4 height 20", true},
        {"entryBtn", "QPushButton", "K&irje", "left 132 width 64", "top 4 height 20", true},
        {"reportBtn", "QPushButton", "&Raport", "left 196 width 64", "top 4 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 260 width 64", "top 4 height 20", true},
        {"acceptBtn", "QPushButton", "&Salvesta", "right 68 width 64", "top 4 height 20", true},
        {"rejectBtn", "QPushButton", "&Tühista", "right 4 width 64", "top 4 height 20", true},
        {"dv___7", "QLabel", "Kande nr", "left 4 width 48", "top 28 height 20", false},
        {"entryNoEdit", "EditInt64", "", "left 52 width 64", "top 28 height 20", true},
        {"dv___9", "QLabel", "Dok nr", "left 120 width 48", "top 28 height 20", false},
        {"docNoEdit", "EditField", "", "left 168 width 64", "top 28 height 20", true},
        {"dv___11", "QLabel", "Dok kp", "left 236 width 48", "top 28 height 20", false},
        {"docDateEdit", "AxEditDate", "", "left 284 width 64", "top 28 height 20", true},
        {"dv___13", "QLabel", "Kande kp", "left 352 width 48", "top 28 height 20", false},
        {"trDateEdit", "AxEditDate", "", "left 400 width 64", "top 28 height 20", true},
        {"dv___15", "QLabel", "Konto", "left 468 width 48", "top 28 height 20", false},
        {"accountEdit", "xCombo", "", "left 516 width 64", "top 28 height 20", true},
        {"dv___17", "QLabel", "Klient", "left 4 width 48", "top 52 height 20", false},
        {"clientEdit", "xCombo", "", "left 52 width 176", "top 52 height 20", true},
        {"dueDateLbl", "QLabel", "Tähtaeg", "left 236 width 48", "top 52 height 20", false},
        {"dueDateEdit", "AxEditDate", "", "left 284 width 64", "top 52 height 20", true},
        {"dv___21", "QLabel", "Osakond", "left 348 width 44", "top 52 height 20", false},
        {"departmentEdit", "xCombo", "", "left 392 width 80", "top 52 height 20", true},
        {"dv___23", "QLabel", "Projekt", "left 472 width 44", "top 52 height 20", false},
        {"projectEdit", "xCombo", "", "left 516 width 80", "top 52 height 20", true},
        {"refNoLbl", "QLabel", "Viitenr", "left 4 width 48", "top 76 height 20", false},
        {"refNoEdit", "EditField", "", "left 52 width 64", "top 76 height 20", true},
        {"dv___27", "QLabel", "Info", "left 120 width 48", "top 76 height 20", false},
        {"infoEdit", "EditField", "", "left 168 right 4", "top 76 height 20", true},
        {"rowGrid", "GridCtrl", "", "left 4 right 4", "top 100 bottom 104", true},
        {"sumGrid", "GridCtrl", "", "right 4 width 372", "bottom 4 height 96", true},
        {"dv___31", "QLabel", "Summa", "left 4 width 56", "bottom 72 height 28", false},
        {"totalSumEdit", "EditDouble", "", "left 60 width 160", "bottom 72 height 28", false},
        {"paySumLbl", "QLabel", "Tasumata", "left 4 width 56", "bottom 48 height 20", false},
        {"paySumEdit", "EditDouble", "", "left 60 width 160", "bottom 49 height 19", false}}},
    {"PayDocLayout", 600, 400, {
        {"docBtn", "QPushButton", "Ar&ve", "left 4 width 64", "top 4 height 20", true},
        {"addBtn", "QPushButton", "&Lisa", "left 68 width 64", "top 4 height 20", true},
        {"deleteBtn", "QPushButton", "&Kustuta", "left 132 width 64", "top 4 height 20", true},
        {"entryBtn", "QPushButton", "K&irje", "left 196 width 64", "top 4 height 20", true},
        {"reportBtn", "QPushButton", "&Raport", "left 260 width 64", "top 4 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 324 width 64", "top 4 height 20", true},
        {"acceptBtn", "QPushButton", "&Salvesta", "right 68 width 64", "top 4 height 20", true},
        {"rejectBtn", "QPushButton", "&Tühista", "right 4 width 64", "top 4 height 20", true},
        {"dv___8", "QLabel", "Kanne", "left 4 width 48", "top 28 height 20", false},
        {"entryNoEdit", "EditInt64", "", "left 52 width 64", "top 28 height 20", true},
        {"dv___10", "QLabel", "Dok nr", "left 120 width 48", "top 28 height 20", false},
        {"docNoEdit", "EditField", "", "left 168 width 64", "top 28 height 20", true},
        {"dv___12", "QLabel", "Dok kp", "left 236 width 48", "top 28 height 20", false},
        {"docDateEdit", "AxEditDate", "", "left 284 width 64", "top 28 height 20", true},
        {"dv___14", "QLabel", "Konto", "left 352 width 48", "top 28 height 20", false},
        {"accountEdit", "xCombo", "", "left 400 width 64", "top 28 height 20", true},
        {"paymentStateEdit", "QCheckBox", "Tasumata", "left 524 width 68", "top 28 height 20", true},
        {"dv___17", "QLabel", "Klient", "left 4 width 48", "top 52 height 20", false},
        {"clientEdit", "xCombo", "", "left 52 width 176", "top 52 height 20", true},
        {"refNoLbl", "QLabel", "Viitenr", "left 236 width 44", "top 52 height 20", false},
        {"refNoEdit", "EditField", "", "left 284 width 56", "top 52 height 20", true},
        {"dv___21", "QLabel", "Osakond", "left 344 width 44", "top 52 height 20", false},
        {"departmentEdit", "xCombo", "", "left 388 width 80", "top 52 height 20", true},
        {"dv___23", "QLabel", "Projekt", "left 468 width 44", "top 52 height 20", false},
        {"projectEdit", "xCombo", "", "left 512 width 80", "top 52 height 20", true},
        {"dv___25", "QLabel", "Info", "left 4 width 48", "top 76 height 20", false},
        {"infoEdit", "EditField", "", "left 52 width 540", "top 76 height 20", true},
        {"rowGrid", "GridCtrl", "", "left 4 right 4", "top 100 bottom 36", true},
        {"dv___28", "QLabel", "Summa", "left 4 width 56", "bottom 4 height 28", false},
        {"totalSumEdit", "EditDouble", "", "left 60 width 160", "bottom 4 height 28", false}}},
    {"EntryEditLayout", 600, 400, {
        {"addBtn", "QPushButton", "&Lisa", "left 4 width 64", "top 4 height 20", true},
        {"deleteBtn", "QPushButton", "&Kustuta", "left 68 width 64", "top 4 height 20", true},
        {"entryBtn", "QPushButton", "K&irje", "left 132 width 64", "top 4 height 20", true},
        {"reportBtn", "QPushButton", "&Raport", "left 196 width 64", "top 4 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 260 width 64", "top 4 height 20", true},
        {"acceptBtn", "QPushButton", "&Salvesta", "right 68 width 64", "top 4 height 20", true},
        {"rejectBtn", "QPushButton", "&Tühista", "right 4 width 64", "top 4 height 20", true},
        {"dv___7", "QLabel", "Kanne", "left 4 width 48", "top 28 height 20", false},
        {"entryNoEdit", "EditInt64", "", "left 52 width 64", "top 28 height 20", true},
        {"dv___9", "QLabel", "Dok.nr:", "left 120 width 48", "top 28 height 20", false},
        {"docNoEdit", "EditField", "", "left 168 width 64", "top 28 height 20", true},
        {"dv___11", "QLabel", "Kande kp:", "left 236 width 52", "top 28 height 20", false},
        {"trDateEdit", "AxEditDate", "", "left 288 width 64", "top 28 height 20", true},
        {"dv___13", "QLabel", "Summa:", "left 356 width 48", "top 28 height 20", false},
        {"sumEdit", "EditField", "", "left 404 width 124", "top 28 height 20", true},
        {"dv___15", "QLabel", "Balanss:", "left 412 width 48", "top 52 height 20", false},
        {"balanceEdit", "EditField", "", "left 460 width 124", "top 52 height 20", true},
        {"dv___17", "QLabel", "Info:", "left 4 width 48", "top 52 height 20", false},
        {"infoEdit", "EditField", "", "left 52 width 356", "top 52 height 20", true},
        {"rowGrid", "GridCtrl", "", "left 4 right 4", "top 76 bottom 4", true}}},
    {"ItemInitDocLayout", 600, 400, {
        {"addBtn", "QPushButton", "&Lisa", "left 4 width 64", "top 4 height 20", true},
        {"deleteBtn", "QPushButton", "&Kustuta", "left 68 width 64", "top 4 height 20", true},
        {"reportBtn", "QPushButton", "&Raport", "left 132 width 64", "top 4 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 196 width 64", "top 4 height 20", true},
        {"acceptBtn", "QPushButton", "&Salvesta", "right 72 width 64", "top 4 height 20", true},
        {"rejectBtn", "QPushButton", "&Tühista", "right 8 width 64", "top 4 height 20", true},
        {"dv___6", "QLabel", "Dok kuup", "left 4 width 48", "top 28 height 20", false},
        {"docDateEdit", "AxEditDate", "", "left 52 width 64", "top 28 height 20", true},
        {"rowGrid", "GridCtrl", "", "left 4 right 4", "top 52 bottom 4", true},
        {"dv___9", "QLabel", "Summa", "left 404 width 53", "top 28 height 21", false},
        {"sumEdit", "EditField", "", "left 460 width 132", "top 28 height 19", true}}},
    {"DeprecDocLayout", 600, 400, {
        {"addBtn", "QPushButton", "&Lisa", "left 4 width 64", "top 4 height 20", true},
        {"deleteBtn", "QPushButton", "&Kustuta", "left 68 width 64", "top 4 height 20", true},
        {"entryBtn", "QPushButton", "K&irje", "left 132 width 64", "top 4 height 20", true},
        {"reportBtn", "QPushButton", "&Raport", "left 196 width 64", "top 4 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "left 260 width 64", "top 4 height 20", true},
        {"acceptBtn", "QPushButton", "&Salvesta", "right 68 width 64", "top 4 height 20", true},
        {"rejectBtn", "QPushButton", "&Tühista", "right 4 width 64", "top 4 height 20", true},
        {"dv___7", "QLabel", "Kanne", "left 4 width 48", "top 28 height 20", false},
        {"entryNoEdit", "EditInt64", "", "left 52 width 64", "top 28 height 19", true},
        {"dv___9", "QLabel", "Dok.nr:", "left 120 width 48", "top 28 height 20", false},
        {"docNoEdit", "EditField", "", "left 168 width 64", "top 28 height 20", true},
        {"dv___11", "QLabel", "Dok kp", "left 236 width 48", "top 28 height 20", false},
        {"docDateEdit", "AxEditDate", "", "left 284 width 64", "top 28 height 20", true},
        {"rowGrid", "GridCtrl", "", "left 4 right 4", "top 52 bottom 4", true},
        {"dv___14", "QLabel", "Summa", "left 400 width 48", "top 28 height 20", false},
        {"totalSumEdit", "EditDouble", "", "left 448 width 132", "top 28 height 20", false}}},
    {"DeprecListLayout", 612, 400, {
        {"generateBtn", "QPushButton", "&Arvuta", "left 4 width 68", "top 4 height 20", true},
        {"addBtn", "QPushButton", "&Lisa", "left 72 width 68", "top 4 height 20", true},
        {"deleteBtn", "QPushButton", "&Kustuta", "left 140 width 68", "top 4 height 20", true},
        {"editBtn", "QPushButton", "&Muuda", "left 208 width 68", "top 4 height 20", true},
        {"entryBtn", "QPushButton", "K&irje", "left 276 width 68", "top 4 height 20", true},
        {"findBtn", "QPushButton", "&Otsi", "left 344 width 68", "top 4 height 20", true},
        {"filterBtn", "QPushButton", "&Filter", "left 412 width 68", "top 4 height 20", true},
        {"helpBtn", "QPushButton", "Abi", "left 480 width 64", "top 4 height 20", true}, // its A is "&Arvuta"'s
        {"closeBtn", "QPushButton", "&Välju", "right 4 width 64", "top 4 height 20", true},
        {"gridCtrl", "GridCtrl", "", "left 4 right 4", "top 28 bottom 4", true}}},
    {"OrganisationLayout", 404, 292, {
        {"organisationDataLabel", "QLabel", "Ettevõtte andmed", "left 8 width 184", "top 4 height 21", false},
        {"nameLabel", "QLabel", "Ettevõtte nimi", "left 8 width 72", "top 28 height 20", false},
        {"nameEdit", "EditField", "", "left 84 width 316", "top 28 height 20", true},
        {"regnoLabel", "QLabel", "Reg nr", "left 8 width 72", "top 52 height 20", false},
        {"regnoEdit", "EditField", "", "left 84 width 72", "top 52 height 20", true},
        {"vatLabel", "QLabel", "KM kohuslane", "left 160 width 72", "top 52 height 20", false},
        {"vatOption", "xOption", "", "left 232 width 20", "top 52 height 20", true},
        {"vatnoLabel", "QLabel", "KMKR", "left 256 width 72", "top 52 height 20", false},
        {"vatnoEdit", "EditField", "", "left 328 width 72", "top 52 height 20", true},
        {"addressLabel", "QLabel", "Aadress", "left 8 width 72", "top 76 height 20", false},
        {"addressEdit", "EditField", "", "left 84 width 316", "top 76 height 20", true},
        {"cityLabel", "QLabel", "Linn", "left 8 width 72", "top 100 height 20", false},
        {"cityEdit", "EditField", "", "left 84 width 168", "top 100 height 20", true},
        {"zipLabel", "QLabel", "Indeks", "left 256 width 72", "top 100 height 20", false},
        {"zipEdit", "EditField", "", "left 328 width 72", "top 100 height 20", true},
        {"regionLabel", "QLabel", "Piirkond", "left 8 width 72", "top 124 height 20", false},
        {"regionEdit", "EditField", "", "left 84 width 168", "top 124 height 20", true},
        {"countryLabel", "QLabel", "Riik", "left 8 width 72", "top 148 height 20", false},
        {"countryEdit", "EditField", "", "left 84 width 168", "top 148 height 20", true},
        {"countryCodeLabel", "QLabel", "Riigi kood", "left 256 width 72", "top 148 height 20", false},
        {"countryCodeEdit", "EditField", "", "left 328 width 36", "top 148 height 20", true},
        {"phoneLabel", "QLabel", "Telefon", "left 8 width 72", "top 172 height 20", false},
        {"phoneEdit", "EditField", "", "left 84 width 168", "top 172 height 19", true},
        {"faxLabel", "QLabel", "Faks", "left 8 width 72", "top 196 height 20", false},
        {"faxEdit", "EditField", "", "left 84 width 168", "top 196 height 20", true},
        {"emailLabel", "QLabel", "e-post", "left 8 width 72", "top 220 height 20", false},
        {"emailEdit", "EditField", "", "left 84 width 316", "top 220 height 20", true},
        {"payTermLabel", "QLabel", "Maksetähtaeg", "left 8 width 72", "top 244 height 20", false},
        {"payTermEdit", "EditField", "", "left 84 width 36", "top 244 height 20", true},
        {"moneyLabel", "QLabel", "Rahaühik", "left 8 width 72", "top 268 height 20", false},
        {"moneyEdit", "EditField", "", "left 84 width 36", "top 268 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "right 140 width 64", "top 4 height 20", true},
        {"acceptBtn", "QPushButton", "&Salvesta", "right 68 width 64", "top 4 height 20", true},
        {"rejectBtn", "QPushButton", "&Tühista", "right 4 width 64", "top 4 height 20", true}}},
    {"PaymentListLayout", 488, 200, {
        {"dv___0", "QLabel", "Arveid", "left 4 width 40", "top 4 height 20", false},
        {"docSum", "EditField", "", "left 44 width 124", "top 4 height 20", false},
        {"dv___2", "QLabel", "Märgitud", "left 172 width 48", "top 4 height 20", false},
        {"paySum", "EditField", "", "left 220 width 124", "top 4 height 20", false},
        {"selectBtn", "QPushButton", "&Vali", "right 64 width 64", "top 4 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "right 0 width 64", "top 4 height 20", true},
        {"gridCtrl", "GridCtrl", "", "left 4 right 4", "top 28 bottom 4", true}}},
    {"EntryNoDlgLayout", 340, 184, {
        {"dv___0", "QLabel", "Kande numbrid", "left 4 width 128", "top 4 height 20", false},
        {"dv___1", "QLabel", "Järgmine kanne", "left 4 width 108", "top 28 height 20", false},
        {"entryNoEdit", "EditInt64", "", "left 112 width 64", "top 28 height 20", true},
        {"dv___3", "QLabel", "Lisa kandenumber dokumendi salvestamisel", "left 4 width 224", "top 52 height 20", false},
        {"autoAddNoEdit", "QCheckBox", "", "left 228 width 12", "top 52 height 20", true},
        {"dv___5", "QLabel", "Lisa dokumentidele kandenumbrid", "left 4 width 256", "top 88 height 20", false},
        {"dv___6", "QLabel", "Viimati lisatud kanded kuni", "left 4 width 156", "top 112 height 20", false},
        {"lastDateEdit", "AxEditDate", "", "left 160 width 64", "top 112 height 20", true},
        {"dv___8", "QLabel", "Periood", "left 4 width 44", "top 136 height 20", false},
        {"periodEdit", "xCombo", "", "left 48 width 64", "top 136 height 20", true},
        {"dv___10", "QLabel", "Alates", "left 112 width 48", "top 136 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 160 width 64", "top 136 height 20", true},
        {"dv___12", "QLabel", "Kuni", "left 224 width 48", "top 136 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 272 width 64", "top 136 height 20", true},
        {"dv___14", "QLabel", "Kande nr alates:", "left 4 width 108", "top 160 height 19", false},
        {"autoNoEdit", "EditInt64", "", "left 112 width 64", "top 160 height 19", true},
        {"selectBtn", "QPushButton", "&Lisa", "left 272 width 64", "top 160 height 20", true},
        {"helpBtn", "QPushButton", "&Abi", "right 140 width 64", "top 4 height 20", true},
        {"acceptBtn", "QPushButton", "&Salvesta", "right 68 width 64", "top 4 height 20", true},
        {"rejectBtn", "QPushButton", "&Tühista", "right 4 width 64", "top 4 height 20", true}}},
    {"DocFilterLayout", 368, 172, {
        {"dv___0", "QLabel", "Periood", "left 4 width 48", "top 4 height 20", false},
        {"periodEdit", "xCombo", "", "left 52 width 80", "top 4 height 20", true},
        {"dv___2", "QLabel", "Alates", "left 136 width 48", "top 4 height 20", false},
        {"dateFromEdit", "AxEditDate", "", "left 184 width 64", "top 4 height 20", true},
        {"dv___4", "QLabel", "Kuni", "left 252 width 48", "top 4 height 20", false},
        {"dateToEdit", "AxEditDate", "", "left 300 width 64", "top 4 height 20", true},
        {"dv___6", "QLabel", "Klient", "left 4 width 48", "top 28 height 20", false},
        {"client", "xCombo", "", "left 52 width 184", "top 28 height 20", true},
        {"dv___8", "QLabel", "Konto", "left 4 width 48", "top 52 height 20", false},
        {"account", "xCombo", "", "left 52 width 72", "top 52 height 20", true},
        {"dv___10", "QLabel", "Osakond", "left 4 width 48", "top 76 height 20", false},
        {"department", "xCombo", "", "left 52 width 184", "top 76 height 20", true},
        {"dv___12", "QLabel", "Projekt", "left 4 width 48", "top 100 height 20", false},
        {"project", "xCombo", "", "left 52 width 184", "top 100 height 20", true},
        {"paidSwitch", "SwitchCtrl", "", "left 4 width 332", "top 124 height 20", true},
        {"clearBtn", "QPushButton", "&Puhasta", "left 4 right 300", "top 148 height 20", true},
        {"selectBtn", "QPushButton", "&Vali", "left 236 width 64", "top 148 height 20", true},
        {"cancelBtn", "QPushButton", "&Katkesta", "left 300 width 64", "top 148 height 20", true}}},
};
// clang-format on

using Factory = std::function<std::unique_ptr<QWidget>()>;

// Finds the maker of a form by its table name. The layouts are templates over their base class, so
// the map also settles which forms are built on QDialog and which on xParentCtrl. A form added to
// kForms needs an entry here too, while an entry here without a table row is simply not tested.
const std::map<std::string, Factory> &factories()
{
    // Filled once, on the first call. The lambdas put off the building: no widget exists until a
    // test calls one, which matters because Qt widgets may only be made after the QApplication.
    // Calling an entry twice gives two separate forms, so tests do not share widgets.
    static const std::map<std::string, Factory> m{
        {"FindLayout", [] { return std::unique_ptr<QWidget>(new WithFindLayout<QDialog>); }},
        {"ErrListLayout", [] { return std::unique_ptr<QWidget>(new WithErrListLayout<QDialog>); }},
        {"ReportListLayout", [] { return std::unique_ptr<QWidget>(new WithReportListLayout<QDialog>); }},
        {"PeriodDlgLayout", [] { return std::unique_ptr<QWidget>(new WithPeriodDlgLayout<QDialog>); }},
        {"EndDateDlgLayout", [] { return std::unique_ptr<QWidget>(new WithEndDateDlgLayout<QDialog>); }},
        {"EntryLayout", [] { return std::unique_ptr<QWidget>(new WithEntryLayout<xParentCtrl>); }},
        {"LedgerReportLayout", [] { return std::unique_ptr<QWidget>(new WithLedgerReportLayout<xParentCtrl>); }},
        {"ProfitReportLayout", [] { return std::unique_ptr<QWidget>(new WithProfitReportLayout<xParentCtrl>); }},
        {"BalanceReportLayout", [] { return std::unique_ptr<QWidget>(new WithBalanceReportLayout<xParentCtrl>); }},
        {"CashBookReportLayout", [] { return std::unique_ptr<QWidget>(new WithCashBookReportLayout<xParentCtrl>); }},
        {"TBalanceReportLayout", [] { return std::unique_ptr<QWidget>(new WithTBalanceReportLayout<xParentCtrl>); }},
        {"FixAssetsReportLayout", [] { return std::unique_ptr<QWidget>(new WithFixAssetsReportLayout<xParentCtrl>); }},
        {"ItemStatusReportLayout", [] { return std::unique_ptr<QWidget>(new WithItemStatusReportLayout<xParentCtrl>); }},
        {"ClientLedgerReportLayout", [] { return std::unique_ptr<QWidget>(new WithClientLedgerReportLayout<xParentCtrl>); }},
        {"ItemTurnoverReportLayout", [] { return std::unique_ptr<QWidget>(new WithItemTurnoverReportLayout<xParentCtrl>); }},
        {"TaxReportLayout", [] { return std::unique_ptr<QWidget>(new WithTaxReportLayout<xParentCtrl>); }},
        {"ListLayout", [] { return std::unique_ptr<QWidget>(new WithListLayout<xParentCtrl>); }},
        {"DocListLayout", [] { return std::unique_ptr<QWidget>(new WithDocListLayout<xParentCtrl>); }},
        {"InitListLayout", [] { return std::unique_ptr<QWidget>(new WithInitListLayout<xParentCtrl>); }},
        {"DocLayout", [] { return std::unique_ptr<QWidget>(new WithDocLayout<xParentCtrl>); }},
        {"PayDocLayout", [] { return std::unique_ptr<QWidget>(new WithPayDocLayout<xParentCtrl>); }},
        {"EntryEditLayout", [] { return std::unique_ptr<QWidget>(new WithEntryEditLayout<xParentCtrl>); }},
        {"ItemInitDocLayout", [] { return std::unique_ptr<QWidget>(new WithItemInitDocLayout<xParentCtrl>); }},
        {"DeprecDocLayout", [] { return std::unique_ptr<QWidget>(new WithDeprecDocLayout<xParentCtrl>); }},
        {"DeprecListLayout", [] { return std::unique_ptr<QWidget>(new WithDeprecListLayout<xParentCtrl>); }},
        {"OrganisationLayout", [] { return std::unique_ptr<QWidget>(new WithOrganisationLayout<xParentCtrl>); }},
        {"PaymentListLayout", [] { return std::unique_ptr<QWidget>(new WithPaymentListLayout<QDialog>); }},
        {"EntryNoDlgLayout", [] { return std::unique_ptr<QWidget>(new WithEntryNoDlgLayout<xParentCtrl>); }},
        {"DocFilterLayout", [] { return std::unique_ptr<QWidget>(new WithDocFilterLayout<QDialog>); }},
    };
    // The map is static, so the reference stays good until the program ends.
    return m;
}

// "left 4 width 48" inside an extent of the given size.
std::pair<int, int> span(const char *text, int extent)
{
    // Fifteen characters and the closing zero fit the %15s below, so a longer word in the table
    // cannot run past the buffers. Both start out zeroed and remain valid empty strings if the
    // scan stops early.
    char a[16] = {}, b[16] = {};
    // Zeroed for the same reason: the expectation below does not end the function, and the
    // arithmetic after it still needs defined numbers. With nothing read at all the result is the
    // whole extent, 0 and extent.
    int x = 0, y = 0;
    // All four parts must be read, or the failure prints the text at fault. EXPECT is used because
    // the ASSERT forms can only stand in functions that return void.
    EXPECT_EQ(std::sscanf(text, "%15s %d %15s %d", a, &x, b, &y), 4) << text;
    // Copied into strings so that the comparisons below look at the text and not at the addresses
    // of the arrays.
    const std::string first = a, second = b;
    // The second word tells the two cases apart: a size means that the first number fixes one
    // edge, while another edge means that the control stretches between the two.
    if (second == "width" || second == "height") {
        // Fixed to the near edge: the numbers already are the start and the size, and the extent
        // plays no part. "left 52 width 80" gives 52 and 80 in an owner of any width.
        if (first == "left" || first == "top")
            return {x, y};
        // Fixed to the far edge, so the start is counted back over the margin and the size. "right
        // 68 width 64" in a width of 600 gives 600 - 68 - 64 = 468 and the size 64.
        return {extent - x - y, y};
    }
    // Held at both edges: the size is what the two margins leave. "left 4 right 72" in a width of
    // 600 gives 4 and 600 - 4 - 72 = 524. The near edge has to be written first, since x is
    // returned as the start.
    return {x, extent - x - y};
}

// Gives the place the control should have in an owner of the given size, in the owner's
// coordinates, as QWidget::geometry() reports it. The numbers are used unscaled, so the result
// holds only while the zoom maps one design unit to one pixel.
QRect expectedRect(const ControlRow &c, QSize owner)
{
    // The pair is a start and a size, not two edges. For "right 4 width 64" in a width of 400, x
    // is 332 and w is 64.
    const auto [x, w] = span(c.horizontal, owner.width());
    // "bottom 4 height 20" in a height of 168 starts at 168 - 4 - 20 = 144.
    const auto [y, h] = span(c.vertical, owner.height());
    // QRect takes left, top, width and height in this order, which fits the start and size from
    // span().
    return {x, y, w, h};
}

// Reads the text a control shows as its caption. The content of an entry field does not count, so
// a field that opens with some text in it still compares as having no caption.
QString captionOf(QWidget *w)
{
    // Push buttons and checkboxes both derive from QAbstractButton, so this one branch serves
    // "&Vali" on a button as well as "Sulgemiskanneteta" on a checkbox. The ampersand is part of
    // text().
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    // QLabel is no button and needs its own cast. The cast gives null for other widgets, which
    // then fall through to the empty answer.
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    // A null QString compares equal to an empty one, so it matches the empty caption in the table.
    return {};
}

// Runs its tests once for each entry of kForms. What it adds is the fixed zoom around every test,
// without which the expected places would depend on the font of the machine.
class FormsTest : public ::testing::TestWithParam<FormTable> {
protected:
    // Runs before the test body builds its form. The values are scaled by the first number over 99
    // across and the second over 13 down, as ZoomScalesEveryValueOnItsOwn shows, so 99 and 13
    // leave them as they are and a 4 in the table is 4 pixels.
    void SetUp() override { anchorlayout::setZoomNumerators(99, 13); }
    // The numerators outlive the fixture object, so they are given back here; otherwise tests that
    // run later in the same program would go on with 99 and 13. TearDown is called even when an
    // ASSERT has ended the test body early.
    void TearDown() override { anchorlayout::setZoomNumerators(0, 0); }
};

} // namespace

// Takes the form apart twice, first at its design size and then grown. The second pass is what
// tells "right 300" from "width 64": both can give the same rectangle at the design size.
TEST_P(FormsTest, MembersKindsCaptionsAndPlaces)
{
    const FormTable &form = GetParam();
    // at() throws when the name has no maker, so an entry forgotten in factories() fails this test
    // at once. The form has no parent, and the unique_ptr destroys it at the end of the test.
    std::unique_ptr<QWidget> owner = factories().at(form.name)();
    // The object is named after the layout, without the With of the class template.
    EXPECT_EQ(owner->objectName(), QString::fromLatin1(form.name));
    // The design size is also the lower limit. Below it, controls anchored at the right or the
    // bottom would move into those anchored at the left or the top.
    EXPECT_EQ(owner->minimumSize(), QSize(form.width, form.height));
    // Checked apart from the minimum, since a form could keep the right limit and still open
    // larger.
    EXPECT_EQ(owner->size(), QSize(form.width, form.height));

    // Only direct children are wanted: a switch holds radio buttons, and other controls may have
    // inner widgets, none of which has a row of its own. Qt keeps children in the order they were
    // added, so the list can be compared with the table index by index.
    const QList<QWidget *> controls = owner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // This has to stop the test, because the loops below index controls by table row and would run
    // past a shorter list. It also catches a child widget that the table does not know.
    ASSERT_EQ(controls.size(), qsizetype(form.controls.size()));
    for (size_t i = 0; i < form.controls.size(); ++i) {
        const ControlRow &c = form.controls[i];
        QWidget *w = controls.at(qsizetype(i));
        // The checks in the loop are the same lines for all controls, so a failure is labelled
        // with form and control, as in "FindLayout.findBtn".
        SCOPED_TRACE(std::string(form.name) + "." + c.name);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(c.name));
        // Both sides are C strings, so they are compared by content; EXPECT_EQ would compare the
        // pointers.
        EXPECT_STREQ(w->metaObject()->className(), c.kind);
        // The literals hold UTF-8, so captions such as "&Tühista" have to be decoded that way;
        // fromLatin1, enough for the names, would break the ü into two characters.
        EXPECT_EQ(captionOf(w), QString::fromUtf8(c.caption));
        // The form has not been shown yet, so the places must already be right when it has just
        // been built. The actual size is used, which the check above has compared with the design
        // size.
        EXPECT_EQ(w->geometry(), expectedRect(c, owner->size()));
        // An unnamed label is named by its place in the form.
        if (QByteArray(c.name).startsWith("dv___")) {
            // In DocLayout seven buttons take the places 0 to 6, so the label after them is
            // dv___7. The index counts all controls and not just the unnamed ones, which is why
            // the next label there is dv___9.
            EXPECT_EQ(QByteArray(c.name), "dv___" + QByteArray::number(qsizetype(i)));
        }
    }

    // Grown by 100 x 60: every control follows its anchors.
    const QSize grown(form.width + 100, form.height + 60);
    // Only the size changes here. Qt holds back the resize event of a widget that is not shown, so
    // the layout does not hear of it yet.
    owner->resize(grown);
    // Does by hand what the held-back event would have started. Without it the controls would stay
    // where they were, and those anchored to the right or the bottom would fail.
    owner->layout()->setGeometry(QRect(QPoint(), grown));
    for (size_t i = 0; i < form.controls.size(); ++i) {
        SCOPED_TRACE(std::string(form.name) + "." + form.controls[i].name + " grown");
        // The anchors now show their effect. ErrListLayout's closeBtn goes from 400 - 4 - 64 = 332
        // to 432 with its width unchanged, and its errEdit widens from 392 to 492. A control with
        // both "left" and "width" must not have moved.
        EXPECT_EQ(controls.at(qsizetype(i))->geometry(), expectedRect(form.controls[i], grown));
    }
}

// Walks the focus chain Qt keeps for the window and boils it down to names of table rows. Focus is
// never really moved, so the result does not depend on whether the window gets activated.
TEST_P(FormsTest, TabFollowsTheTable)
{
    const FormTable &form = GetParam();
    std::unique_ptr<QWidget> owner = factories().at(form.name)();
    // Showing the form and handling the waiting events lets its controls finish their setup before
    // the chain is read.
    owner->show();
    QApplication::processEvents();

    // The table rows without focus are left out, so labels and display-only sums may stand between
    // two Tab stops without affecting the result.
    std::vector<std::string> expected;
    for (const ControlRow &c : form.controls)
        if (c.takesFocus)
            expected.emplace_back(c.name);

    // The form's controls in the order of the window's focus chain.
    std::vector<std::string> chain;
    // The walk starts at the form itself, which belongs to its own focus chain; its first step
    // leads to the first widget after it.
    QWidget *w = owner.get();
    // The chain is a ring and the walk normally ends at the form again. The limit keeps a ring
    // that never comes back to it from hanging the test; what was gathered by then is still
    // compared.
    for (int guard = 0; guard < 1000; ++guard) {
        // The chain holds all widgets of the window, also labels and the inner parts of controls,
        // so most of the loop is about leaving some out.
        w = w->nextInFocusChain();
        // Back at the start: the whole ring has been seen once.
        if (w == owner.get())
            break;
        // Keeps what the Tab key could stop at. A policy of click focus alone does not have the
        // Tab bit, and isVisibleTo() also rules out a widget inside a hidden parent.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(owner.get()) || !w->isEnabled())
            continue;
        // A radio button whose parent is not the form belongs to a switch, and only the first one
        // in that switch goes on. The list always contains at least r itself, so first() has
        // something to return. The six lines of specifySwitch thus count as one stop.
        if (auto *r = qobject_cast<QRadioButton *>(w);
            r && r->parentWidget() != owner.get() && r->parentWidget()->findChildren<QRadioButton *>().first() != r)
            continue; // a switch counts once
        // The widget with the focus may be an inner part of a control, while the table only knows
        // the control itself.
        QWidget *member = w;
        // Climbs until the parent is the form. For a radio button of paidSwitch this ends at
        // paidSwitch; a direct child of the form does not climb at all. The null check ends the
        // climb at a widget without a parent.
        while (member->parentWidget() && member->parentWidget() != owner.get())
            member = member->parentWidget();
        // The climb ended at a widget that is not inside the form. This is also where the null
        // check above leads, and such a widget has no row to be compared with.
        if (member->parentWidget() != owner.get())
            continue;
        // This is the same objectName the first test compares, so a wrong name fails here too.
        const std::string name = member->objectName().toStdString();
        // A control with several inner stops in a row gives its name once. Only neighbours are
        // merged: if the chain left a control and came back to it later, the name would be there
        // twice and the comparison would fail.
        if (chain.empty() || chain.back() != name)
            chain.push_back(name);
    }
    // Compares length as well as order, so a missing stop, an extra one and two swapped ones all
    // fail. The message prints both lists.
    EXPECT_EQ(chain, expected);
}

// Makes one run of each FormsTest test per table entry and names it after the form, as in
// EveryForm/FormsTest.TabFollowsTheTable/FindLayout, so that a single form can be picked with a
// filter. GoogleTest refuses names that occur twice.
INSTANTIATE_TEST_SUITE_P(EveryForm, FormsTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormTable> &pinfo) { return std::string(pinfo.param.name); });

// Holds what the table has no column for: the cases of the switches, how a limited field takes
// text, and the hints on buttons. No places are compared, so the zoom is left alone.
TEST(FormsShared, SwitchCasesAndFieldLimits)
{
    WithTBalanceReportLayout<xParentCtrl> tb;
    // Ends the test on a wrong count, because the loop below asks for the cases by index.
    ASSERT_EQ(tb.specifySwitch.GetCount(), 6);
    const char *cases[] = {"Täpsustamata", "Kuupäev", "Arve", "Klient", "Osakond", "Projekt"};
    for (int i = 0; i < 6; ++i) {
        // In this switch the value of a case equals its index, so a value can be read as a line
        // number here. That comes from how the form fills it, and GetValue() and GetLabel() take
        // the index, not the value.
        EXPECT_EQ(tb.specifySwitch.GetValue(i), QVariant(i));
        EXPECT_EQ(tb.specifySwitch.GetLabel(i), QString::fromUtf8(cases[i]));
    }
    // SetData() takes the value of a case. 3 belongs to "Klient", and GetData() gives the value
    // back and not the label or the button.
    tb.specifySwitch.SetData(3);
    EXPECT_EQ(tb.specifySwitch.GetData(), QVariant(3));

    WithDocFilterLayout<QDialog> df;
    // The form itself brings only the case for all documents, with the value 0; the others are
    // added below, in the way a window built on this layout would do it.
    ASSERT_EQ(df.paidSwitch.GetCount(), 1);
    EXPECT_EQ(df.paidSwitch.GetLabel(0), QStringLiteral("Kõik"));
    EXPECT_EQ(df.paidSwitch.GetValue(0), QVariant(0));
    // Cases the filter window adds later keep their place in the focus order.
    df.paidSwitch.Add(1, QStringLiteral("Tasumata"));
    // After this the switch holds the values 0, 1 and 2 at the same indexes, which the checks on
    // Case() below rely on.
    df.paidSwitch.Add(2, QStringLiteral("Tasutud"));
    // The neighbours are compared directly, with nothing skipped, so no other widget may stand
    // between two cases.
    EXPECT_EQ(df.paidSwitch.Case(0)->nextInFocusChain(), df.paidSwitch.Case(1));
    EXPECT_EQ(df.paidSwitch.Case(1)->nextInFocusChain(), df.paidSwitch.Case(2));
    // clearBtn is the row after paidSwitch in the table. A new child normally joins the end of the
    // window's focus chain, which would put the added cases after cancelBtn, so the switch has to
    // move them to its own place.
    EXPECT_EQ(df.paidSwitch.Case(2)->nextInFocusChain(), &df.clearBtn);
    // Checks the button itself this time, so that the value and what the user sees are known to
    // agree.
    df.paidSwitch.SetData(2);
    EXPECT_TRUE(df.paidSwitch.Case(2)->isChecked());
    // There is no case with the value 7. The switch then reports no value at all, and the earlier
    // choice of 2 must not be given as the answer.
    df.paidSwitch.SetData(7);
    EXPECT_TRUE(df.paidSwitch.GetData().isNull());

    // A paste that would overflow a limited field inserts nothing.
    WithOrganisationLayout<xParentCtrl> org;
    // The field is empty at this point, and insert() puts text at the cursor, so the steps below
    // build on each other.
    org.countryCodeEdit.setFocus();
    org.countryCodeEdit.insert(QStringLiteral("E"));
    // Together with the "E" already there this would make four characters. A QLineEdit with only a
    // maximum length would cut the text and keep what fits, but here the whole insertion is
    // dropped and "E" remains.
    org.countryCodeEdit.insert(QStringLiteral("EST"));
    EXPECT_EQ(org.countryCodeEdit.text(), QStringLiteral("E"));
    // One more letter still fits, so the refusal above has not blocked the field. The limit must
    // be at least 2 and below 4 for both steps to hold.
    org.countryCodeEdit.insert(QStringLiteral("E"));
    EXPECT_EQ(org.countryCodeEdit.text(), QStringLiteral("EE"));
    // The registration number takes free text: no validator may be attached to it.
    EXPECT_EQ(org.regnoEdit.validator(), nullptr);
    // Hints are set form by form. The reject button here has none, while the accept and help
    // buttons of EntryNoDlgLayout below do have one.
    EXPECT_EQ(org.rejectBtn.toolTip(), QString());
    WithEntryNoDlgLayout<xParentCtrl> en;
    EXPECT_EQ(en.acceptBtn.toolTip(), QStringLiteral("Salvesta ()"));
    // The hint names the key in brackets after the caption, and the ampersand of "&Abi" is not
    // part of it.
    EXPECT_EQ(en.helpBtn.toolTip(), QStringLiteral("Abi (F1)"));
}

// Checks the grid options one by one, because a form sets some of them and leaves the others at
// the grid's defaults. Two grids in the same form can differ, so each is asked by itself.
TEST(FormsShared, GridOptionsAsTheFormsSetThem)
{
    WithDocLayout<xParentCtrl> doc;
    // The two grids of DocLayout part here: the rows can be sorted, the sums cannot.
    EXPECT_FALSE(doc.sumGrid.IsSorting());
    // This and the next two options govern how the keyboard moves through the grid. They are
    // separate switches and all three are on at the same time, so setting one must not clear
    // another.
    EXPECT_TRUE(doc.sumGrid.IsTabAddsRow());
    EXPECT_TRUE(doc.sumGrid.IsEnterLikeTab());
    EXPECT_TRUE(doc.sumGrid.IsTabLeavesGrid());
    EXPECT_TRUE(doc.rowGrid.IsSorting());
    EXPECT_TRUE(doc.rowGrid.IsEditCell());
    // Differs from the default, which is to select whole rows, as the journal editor's grid shows
    // further down. If the form stopped setting it, this line would fail.
    EXPECT_FALSE(doc.rowGrid.IsSelectRow());
    EXPECT_TRUE(doc.dv___31.font().bold());
    // Alignment is a set of flags with a vertical part as well, so the one bit is tested and the
    // whole value is not compared.
    EXPECT_TRUE(doc.dv___31.alignment() & Qt::AlignRight);

    WithPayDocLayout<xParentCtrl> pay;
    // Sorting by several columns and sorting at all are two options: this grid gives up the first
    // and keeps the second.
    EXPECT_FALSE(pay.rowGrid.IsMultiSorting());
    EXPECT_TRUE(pay.rowGrid.IsSorting());
    // The same caption "Summa" is right-aligned in DocLayout and not here, so the look of one form
    // cannot be carried over to the other.
    EXPECT_FALSE(pay.dv___28.alignment() & Qt::AlignRight);

    // The journal editor's grid keeps every default.
    WithEntryEditLayout<xParentCtrl> je;
    // These two stand for the defaults. When the grid class changes one of them, this fails first,
    // and the forms that do not set the option themselves change along with it.
    EXPECT_TRUE(je.rowGrid.IsSelectRow());
    EXPECT_FALSE(je.rowGrid.IsAbsoluteWidths());
    // Read-only and still a Tab stop: the user can go there to copy the sum. The table says the
    // same with true for sumEdit, so making the field skip the focus would fail in
    // TabFollowsTheTable as well.
    EXPECT_TRUE(je.sumEdit.isReadOnly());
    EXPECT_TRUE(je.sumEdit.focusPolicy() & Qt::TabFocus);

    WithListLayout<xParentCtrl> list;
    EXPECT_TRUE(list.gridCtrl.IsOneClickEdit());
    EXPECT_TRUE(list.gridCtrl.IsFocusRect());
    // Sorting by several columns is off here as it is in PayDocLayout's rowGrid; it is asked again
    // because each form sets its own grid.
    EXPECT_FALSE(list.gridCtrl.IsMultiSorting());
    WithDocListLayout<xParentCtrl> docs;
    // The document list is asked for other options than the plain list above, although both call
    // their grid gridCtrl. The grids are separate objects and take their options from their own
    // layouts.
    EXPECT_FALSE(docs.gridCtrl.IsEditAppended());
    EXPECT_FALSE(docs.gridCtrl.IsPasteAsMenu());
    EXPECT_TRUE(docs.gridCtrl.IsSorting());
}

// Checks the scaling that FormsTest switches off with 99 and 13. Left, top, width and height are
// each scaled and cut to whole pixels; a right edge is not scaled first and the width taken from
// it.
TEST(FormsShared, ZoomScalesEveryValueOnItsOwn)
{
    // Set before the form is built, in the same order as in FormsTest, so that the form is laid
    // out with these factors: 150/99 across and 26/13, which is exactly 2, down.
    anchorlayout::setZoomNumerators(150, 26);
    WithListLayout<xParentCtrl> list;
    // addBtn is "left 4 width 60" and "top 4 height 20". 4 * 150 / 99 = 6.06 gives 6, 60 * 150 /
    // 99 = 90.9 gives 90, and the heights double to 8 and 40. The fraction is cut off, as rounding
    // would make the width 91.
    EXPECT_EQ(list.addBtn.geometry(), QRect(6, 8, 90, 40));
    // Here left and width are both 64, and 64 * 150 / 99 = 96.97 gives 96 for each. The button
    // starts right where addBtn ends, at 6 + 90 = 96, but cutting does not promise that: the next
    // left, 128, becomes 193, one pixel past 96 + 96.
    EXPECT_EQ(list.deleteBtn.geometry(), QRect(96, 8, 96, 40));
    // The minimum size is scaled too: 600 gives 909 by the same integer division, and 400 doubles
    // to 800.
    EXPECT_EQ(list.minimumSize(), QSize(600 * 150 / 99, 800));
    // This test has no fixture to reset the zoom for it. The checks above are all EXPECT, which
    // carry on after a failure; an ASSERT there could leave the function before this line and pass
    // 150 and 26 on to later tests.
    anchorlayout::setZoomNumerators(0, 0);
}
