/*
 * Sets up the list editor for the tax table: the table's columns, the edit controls, the grid
 * columns over them and the printed list. Validation goes to rules::tax and the look-up refill to
 * refillLookupShown, both on the editor's database.
 */
#include "masterdata/dialogs/taxdlg.h"

#include "data/schema.h"
#include "data/values.h"
#include "forms/formbuilder.h"
#include "ui/lookups.h"

namespace {
const convertToUpperAscii kUpperAscii;
}

QVariant RateConvert::Format(const QVariant &value) const
{
    if (IsNull(value) || !IsNumber(value))
        return ConvertDouble::Format(value);
    return QString::asprintf("%5.2f", value.toDouble());
}

TaxDlg::TaxDlg(QWidget *parent)
    : ListEditor(ListTable(col::TAX, {col::TAXID, col::NAME, col::RATE, col::ACCOUNTIN, col::ACCOUNTOUT}).orderBy({col::TAXID}),
                 Options{41, QStringLiteral("Maksud"), true, std::nullopt, codeforms::Codes{col::TAX, col::TAXID}}, parent)
{
    form::setMaxLength(codeEdit, 3);
    codeEdit.SetConvert(kUpperAscii);
    form::setMaxLength(nameEdit, 30);
    rateEdit.SetConvert(rateConvert);
    accountInEdit.SetList(accountLookup());
    accountOutEdit.SetList(accountLookup());

    BeginColumns();
    gridCtrl.AddColumn(col::TAXID.toString(), form::text("Kood"), 70).Edit(codeEdit);
    gridCtrl.AddColumn(col::NAME.toString(), form::text("Nimi"), 337).Edit(nameEdit);
    // The field and the grid share one converter, so a rate looks the same in both.
    gridCtrl.AddColumn(col::RATE.toString(), form::text("Protsent"), 70).Edit(rateEdit).SetConvert(rateConvert);
    gridCtrl.AddColumn(col::ACCOUNTIN.toString(), form::text("Ostukonto"), 70).Edit(accountInEdit).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::ACCOUNTOUT.toString(), form::text("Müügikonto"), 70).Edit(accountOutEdit).SetConvert(StdConvert());
    FinishSetup();
}

TaxDlg::~TaxDlg() = default;

Verdict TaxDlg::Validate(const RowValues &row) { return rules::tax(Db(), row); }

void TaxDlg::RefillLookup() { refillLookupShown(LookupKind::Taxes, Db()); }

void TaxDlg::Print()
{
    // If the open row is not accepted, no report is made.
    if (!AcceptOpenRow())
        return;
    QList<QStringList> rows;
    for (int r = 0; r < gridCtrl.GetCount(); ++r) {
        // The cells stand in the order of the headings below, so a new column must be added in
        // both. The rate is printed with two decimals and a percent sign, not through RateConvert.
        rows << QStringList{
            DisplayText(gridCtrl.Get(r, col::TAXID.toString())), DisplayText(gridCtrl.Get(r, col::NAME.toString())),
            AmountText(ValueToDouble(gridCtrl.Get(r, col::RATE.toString())), 2) + QStringLiteral("%"),
            DisplayText(gridCtrl.Get(r, col::ACCOUNTIN.toString())), DisplayText(gridCtrl.Get(r, col::ACCOUNTOUT.toString()))};
    }
    const ListTables tables = listTables(
        QStringLiteral("[1 {{4:20:4:4:4~"), QStringLiteral("[* %s:: %s:: %s:: %s:: %s]}}]"),
        {form::text("Kood"), form::text("Nimetus"), form::text("Määr"), form::text("Ostukonto"), form::text("Müügikonto")},
        QStringLiteral("%s:: %s:: [> %s]:: %s:: %s"), rows, {false, true, false, false, false});
    RunListReport(form::text("Maksud"), tables.header, tables.body);
}
