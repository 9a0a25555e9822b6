/*
 * Two grid editors, one for asset types and one for the asset register, with a converter that
 * shows and reads rates with a percent sign. Each constructor prepares its cell editors with
 * converters and lookup lists and then ties them to the grid's columns. Choosing a type in the
 * register copies that type's rate and accounts into the row being edited, from a list read when
 * the dialog is built. Row checks are passed on to the rules functions, and printing turns the
 * grid's current rows into a report table.
 */
#include "fixedassets/dialogs/assetdlg.h"

#include "data/lookuprows.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "fixedassets/assetrules.h"
#include "forms/formbuilder.h"
#include "ui/lookups.h"
#include "ui/messages.h"

namespace {
// Type codes use the first converter and asset codes the second. At namespace scope they outlive
// the dialogs whose fields use them.
const convertToUpper kUpper;
const convertToUpperAscii kUpperAscii;

// For the prints only. The sign is added whatever the value, while PercentConvert::Format leaves
// an empty rate without one.
QString rateText(const QVariant &v) { return AmountText(ValueToDouble(v), 2) + QStringLiteral("%"); }
} // namespace

// The base class formats the figure and the sign is put after it, so the number format stays that
// of ConvertDouble.
QVariant PercentConvert::Format(const QVariant &value) const
{
    const QVariant text = ConvertDouble::Format(value);
    // A Null rate keeps the base result, so an empty cell does not show a lone sign. A result that
    // is not a string is passed through untouched.
    if (IsNullValue(value) || !text.canConvert<QString>() || text.typeId() != QMetaType::QString)
        return text;
    return text.toString() + QStringLiteral("%");
}

// The reverse of Format: text with or without the sign reads as the same figure, and a value that
// is not text goes straight to the base class.
QVariant PercentConvert::Scan(const QVariant &text) const
{
    if (text.typeId() != QMetaType::QString)
        return ConvertDouble::Scan(text);
    // The sign after the figure only: one within it ("2%0") is no rate of
    // the digits left, and the figure is refused.
    QString s = text.toString().trimmed();
    // Trimming comes first, so " 20% " also ends in the sign and becomes "20". Just one sign is
    // removed: "20%%" reaches the base class as "20%".
    if (s.endsWith(u'%'))
        s.chop(1);
    return ConvertDouble::Scan(s);
}

// Lets the sign be typed at any position, since a single character tells nothing of its place;
// Scan deals with the position.
char32_t PercentConvert::Filter(char32_t c) const { return c == U'%' ? c : ConvertDouble::Filter(c); }

// --- Types -------------------------------------------------------------------

FixAssetsTypeDlg::FixAssetsTypeDlg(QWidget *parent)
    : ListEditor(ListTable(col::FIXASSETSTYPE, {col::ITEMTYPE, col::NAME, col::RATE, col::ACCOUNT, col::DACCOUNT, col::CACCOUNT})
                     .orderBy({col::ITEMTYPE}),
                 Options{40, QStringLiteral("Pohivaraliik"), false}, parent)
{
    form::setMaxLength(codeEdit, 15);
    codeEdit.SetConvert(kUpper);
    form::setMaxLength(nameEdit, 50);
    // The same converter is set on the editor and on the grid column below, so a rate looks alike
    // whether it is being edited or only shown.
    rateEdit.SetConvert(rateConvert);
    accountCombo.SetList(accountLookup());
    daccountCombo.SetList(accountLookup());
    caccountCombo.SetList(accountLookup());

    BeginColumns();
    gridCtrl.AddColumn(col::ITEMTYPE.toString(), form::text("Kood"), 106).Edit(codeEdit);
    gridCtrl.AddColumn(col::NAME.toString(), form::text("Nimi"), 337).Edit(nameEdit);
    gridCtrl.AddColumn(col::RATE.toString(), form::text("Määr"), 70).Edit(rateEdit).SetConvert(rateConvert);
    gridCtrl.AddColumn(col::ACCOUNT.toString(), form::text("Konto"), 70).Edit(accountCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::DACCOUNT.toString(), form::text("Kulumikonto"), 70).Edit(daccountCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::CACCOUNT.toString(), form::text("Kulukonto"), 70).Edit(caccountCombo).SetConvert(StdConvert());
    FinishSetup();
}

FixAssetsTypeDlg::~FixAssetsTypeDlg() = default;

Verdict FixAssetsTypeDlg::Validate(const RowValues &row) { return rules::fixedAssetType(Db(), row); }

void FixAssetsTypeDlg::Print()
{
    // The print reads the grid, so a row still being edited has to be accepted first; if it is
    // not, nothing is printed.
    if (!AcceptOpenRow())
        return;
    QList<QStringList> rows;
    for (int r = 0; r < gridCtrl.GetCount(); ++r) {
        // Cells are fetched by column name, so the print does not depend on the order of the
        // grid's columns.
        const auto cell = [&](const SqlId &c) { return gridCtrl.Get(r, c.toString()); };
        // The print puts the expense account before the accumulated-depreciation one.
        rows << QStringList{DisplayText(cell(col::ITEMTYPE)), DisplayText(cell(col::NAME)),     rateText(cell(col::RATE)),
                            DisplayText(cell(col::ACCOUNT)),  DisplayText(cell(col::CACCOUNT)), DisplayText(cell(col::DACCOUNT))};
    }
    // The widths, the heading pattern, the headings, the row pattern and the flags each have six
    // places in the order of the cells above. A column added to the print needs a place in every
    // one of them.
    const ListTables tables =
        listTables(QStringLiteral("[1 {{4:20:4:4:4:4~"), QStringLiteral("[* %s:: %s:: %s:: %s:: %s:: %s]}}]"),
                   {form::text("Kood"), form::text("Nimetus"), form::text("Määr"), form::text("Konto"), form::text("Kulu"),
                    form::text("Kulum")},
                   QStringLiteral("%s:: %s:: [> %s]:: %s:: %s:: %s"), rows, {false, true, false, false, false, false});
    RunListReport(form::text("Põhivara liik"), tables.header, tables.body);
}

// --- Register ----------------------------------------------------------------

FixAssetsDlg::FixAssetsDlg(QWidget *parent)
    : ListEditor(
        ListTable(col::FIXASSETS,
                  {col::ITEMID, col::NAME, col::ITEMTYPE, col::PDATE, col::LASTCALCDATE, col::PRICE, col::RATE, col::DEPREC,
                   col::DEPARTMENTID, col::PROJECTID, col::ACCOUNT, col::DACCOUNT, col::CACCOUNT, col::WRITEOFFDATE})
            .orderBy({col::ITEMID})
            .dateColumns({col::PDATE, col::LASTCALCDATE, col::WRITEOFFDATE}),
        Options{39, QStringLiteral("Pohivara"), false}, parent)
{
    // The types as the table holds them when the panel opens.
    typeList.AddIndex();
    typeList.AddColumn(form::text("Nimi"), 100);
    for (int i = 0; i < 4; ++i)
        typeList.AddIndex();
    // Column 1, the name, is what the list displays, while the row is found by its code.
    typeList.displayColumn = 1;
    typeList.secondColumn = 0; // the type's code
    typeList.dropWidth = 100;
    QList<QVariantList> types;
    QString error;
    // The order of this select fixes the positions OnTypeSelect reads: 0 code, 1 name, 2 rate, 3
    // account, 4 expense account, 5 accumulated-depreciation account. The last two stand the other
    // way round than in the grid. The 6 is the number of columns and changes with them. When the
    // read fails the error is shown and the dialog still opens, with no types to choose from.
    if (readSelectRows(Db(),
                       sql::Select({col::ITEMTYPE, col::NAME, col::RATE, col::ACCOUNT, col::CACCOUNT, col::DACCOUNT})
                           .from(col::FIXASSETSTYPE),
                       6, types, &error))
        typeList.SetRows(std::move(types));
    else
        ShowDbError(error);

    form::setMaxLength(codeEdit, 15);
    codeEdit.SetConvert(kUpperAscii);
    form::setMaxLength(nameEdit, 50);
    typeCombo.SetList(typeList);
    // The converter gets the address of the list, so typeList has to stay alive for as long as the
    // converter is used.
    typeConvert.SetList(&typeList);
    typeCombo.WhenSelect = [this] { OnTypeSelect(); };
    accountCombo.SetList(accountLookup());
    daccountCombo.SetList(accountLookup());
    caccountCombo.SetList(accountLookup());
    departmentCombo.SetList(departmentLookup());
    projectCombo.SetList(projectLookup());
    // The three date columns get no converter of their own below; the table declares them as date
    // columns, and this converter serves their editors.
    for (EditField *e : {&pdateEdit, &lastCalcEdit, &writeOffEdit})
        e->SetConvert(dateConvert);
    priceEdit.SetConvert(priceConvert);
    rateEdit.SetConvert(rateConvert);
    deprecEdit.SetConvert(deprecConvert);

    BeginColumns();
    gridCtrl.AddColumn(col::ITEMID.toString(), form::text("Kood"), 106).Edit(codeEdit);
    gridCtrl.AddColumn(col::NAME.toString(), form::text("Nimi"), 337).Edit(nameEdit);
    // This column converts through the type list, unlike the account, department and project
    // columns, which use StdConvert.
    gridCtrl.AddColumn(col::ITEMTYPE.toString(), form::text("Liik"), 70).Edit(typeCombo).SetConvert(typeConvert);
    gridCtrl.AddColumn(col::PDATE.toString(), form::text("Soet.kp"), 70).Edit(pdateEdit);
    gridCtrl.AddColumn(col::LASTCALCDATE.toString(), form::text("Arv.kp"), 70).Edit(lastCalcEdit);
    gridCtrl.AddColumn(col::PRICE.toString(), form::text("Hind"), 70).Edit(priceEdit).SetConvert(priceConvert);
    gridCtrl.AddColumn(col::RATE.toString(), form::text("Määr"), 70).Edit(rateEdit).SetConvert(rateConvert);
    gridCtrl.AddColumn(col::DEPREC.toString(), form::text("Kulum"), 70).Edit(deprecEdit).SetConvert(deprecConvert);
    gridCtrl.AddColumn(col::DEPARTMENTID.toString(), form::text("Osakond"), 70).Edit(departmentCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::PROJECTID.toString(), form::text("Projekt"), 70).Edit(projectCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::ACCOUNT.toString(), form::text("Konto"), 70).Edit(accountCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::DACCOUNT.toString(), form::text("Kulumikonto"), 70).Edit(daccountCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::CACCOUNT.toString(), form::text("Kulukonto"), 70).Edit(caccountCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::WRITEOFFDATE.toString(), form::text("Mahandmise.kp"), 70).Edit(writeOffEdit);
    FinishSetup();
}

FixAssetsDlg::~FixAssetsDlg() = default;

Verdict FixAssetsDlg::Validate(const RowValues &row) { return rules::fixedAsset(Db(), row); }

// Runs when a type is picked in the combo and writes to the grid row under edit, not to the
// database.
void FixAssetsDlg::OnTypeSelect()
{
    const int row = gridCtrl.GetEditRow();
    // Without an open row there is nothing to fill. An unmodified combo is left alone too, so that
    // rates and accounts typed by hand are not overwritten when the type did not change.
    if (row < 0 || !typeCombo.IsModified())
        return;
    // Gives the type's position in the list. A code that is not found, such as a type added after
    // the list was read, leaves the row as it is.
    const int t = typeList.FindKey(typeCombo.GetData());
    if (t < 0)
        return;
    // The type's rate and accounts replace the row's, empty ones too.
    gridCtrl.Set(row, col::RATE.toString(), typeList.Get(t, 2));
    // The positions are those of the constructor's select: 4 is the expense account and 5 the
    // accumulated-depreciation one, so the numbers must be changed together with it.
    gridCtrl.Set(row, col::ACCOUNT.toString(), typeList.Get(t, 3));
    gridCtrl.Set(row, col::CACCOUNT.toString(), typeList.Get(t, 4));
    gridCtrl.Set(row, col::DACCOUNT.toString(), typeList.Get(t, 5));
}

void FixAssetsDlg::Print()
{
    if (!AcceptOpenRow())
        return;
    QList<QStringList> rows;
    for (int r = 0; r < gridCtrl.GetCount(); ++r) {
        const auto cell = [&](const SqlId &c) { return gridCtrl.Get(r, c.toString()); };
        // Taken as numbers because the last printed column is worked out here: a price of 1200
        // with 450 depreciated prints 750 as the remaining value.
        const double price = ValueToDouble(cell(col::PRICE));
        const double deprec = ValueToDouble(cell(col::DEPREC));
        rows << QStringList{DisplayText(cell(col::ITEMID)), DisplayText(cell(col::NAME)),  DisplayText(cell(col::ITEMTYPE)),
                            rateText(cell(col::RATE)),      DisplayText(cell(col::PDATE)), AmountText(price, 2),
                            AmountText(deprec, 2),          AmountText(price - deprec, 2)};
    }
    // Eight places here, again the same in widths, patterns, headings and flags. The rate and the
    // three amounts have the [> ] form in both the heading and the row pattern.
    const ListTables tables = listTables(QStringLiteral("[1 {{4:15:4:4:4:4:4:4~"),
                                         QStringLiteral("[* %s:: %s:: %s:: [> %s]:: %s:: [> %s]:: [> %s]:: [> %s]]}}]"),
                                         {form::text("Kood"), form::text("Nimetus"), form::text("Tüüp"), form::text("Määr"),
                                          form::text("Soet.aeg"), form::text("Hind"), form::text("Kulum"), form::text("Jääk")},
                                         QStringLiteral("%s:: %s:: %s:: [> %s]:: %s:: [> %s]:: [> %s]:: [> %s]"), rows,
                                         {false, true, false, false, false, false, false, false}, QStringLiteral(":: "));
    RunListReport(form::text("Põhivara"), tables.header, tables.body);
}
