/*
 * Edits the items in a grid whose type, tax and account cells are picked from lists, and prints
 * them with type names in place of type codes. The constructor first fills the type list and ties
 * lists and converters to the editors, then adds the columns, and last lets FinishSetup load the
 * rows. Saving, deleting and closing run in the base class, which calls back Validate and
 * RefillLookup.
 */
#include "masterdata/dialogs/itemdlg.h"

#include "data/schema.h"
#include "data/values.h"
#include "masterdata/dialogs/accountdlg.h"
#include "forms/formbuilder.h"
#include "ui/lookups.h"

namespace {
const convertToUpperAscii kUpperAscii;
}

// The columns named here and the AddColumn calls below must keep the same order, since Load gives
// the grid each row as a plain list of values.
ItemDlg::ItemDlg(QWidget *parent)
    : ListEditor(ListTable(col::ITEMS,
                           {col::ITEMID, col::NAME, col::ITEMTYPE, col::TAXID, col::PRICE, col::AMOUNT, col::SUM, col::SACCOUNT,
                            col::CACCOUNT, col::ACCOUNT})
                     .orderBy({col::ITEMID}),
                 Options{35, QStringLiteral("Artiklid"), false, UsedCode::Item, codeforms::Codes{col::ITEMS, col::ITEMID}},
                 parent)
{
    form::setMaxLength(itemIdEdit, 15);
    itemIdEdit.SetConvert(kUpperAscii);
    form::setMaxLength(nameEdit, 50);
    fillChoiceList(typeList, form::text("Tüüp"),
                   {{QStringLiteral("G"), form::text("Kaup")},
                    {QStringLiteral("S"), form::text("Teenus")},
                    {QStringLiteral("H"), form::text("Abi")}});
    typeEdit.SetList(typeList);
    // The editor and the column converter share typeList: the row stores the key, such as "S",
    // while the cell shows its text, "Teenus".
    typeConvert.SetList(&typeList);
    taxEdit.SetList(taxLookup());
    salesAccountEdit.SetList(accountLookup());
    stockAccountEdit.SetList(accountLookup());
    costAccountEdit.SetList(accountLookup());
    // Each converter serves both the editor and its grid column, so a number is handled alike
    // while typed and while shown.
    priceEdit.SetConvert(priceConvert);
    amountEdit.SetConvert(amountConvert);
    sumEdit.SetConvert(sumConvert);

    BeginColumns();
    gridCtrl.AddColumn(col::ITEMID.toString(), form::text("Kood"), 106).Edit(itemIdEdit);
    gridCtrl.AddColumn(col::NAME.toString(), form::text("Nimi"), 337).Edit(nameEdit);
    gridCtrl.AddColumn(col::ITEMTYPE.toString(), form::text("Tüüp"), 106).Edit(typeEdit).SetConvert(typeConvert);
    gridCtrl.AddColumn(col::TAXID.toString(), form::text("Maks"), 70).Edit(taxEdit).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::PRICE.toString(), form::text("Müügihind"), 70).Edit(priceEdit).SetConvert(priceConvert);
    gridCtrl.AddColumn(col::AMOUNT.toString(), form::text("Kogus"), 70).Edit(amountEdit).SetConvert(amountConvert);
    gridCtrl.AddColumn(col::SUM.toString(), form::text("Summa"), 70).Edit(sumEdit).SetConvert(sumConvert);
    // Mind the pairing, which the ids do not make plain: SACCOUNT goes with stockAccountEdit,
    // CACCOUNT with costAccountEdit and ACCOUNT with salesAccountEdit. Swapping two would still
    // compile, as all three are combos on the account look-up.
    gridCtrl.AddColumn(col::SACCOUNT.toString(), form::text("Konto"), 70).Edit(stockAccountEdit).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::CACCOUNT.toString(), form::text("Kulukonto"), 70).Edit(costAccountEdit).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::ACCOUNT.toString(), form::text("Müügikonto"), 70).Edit(salesAccountEdit).SetConvert(StdConvert());
    FinishSetup();
}

ItemDlg::~ItemDlg() = default;

Verdict ItemDlg::Validate(const RowValues &row) { return rules::item(Db(), row); }

// Called as the panel closes, and only when a write was attempted while it was open.
void ItemDlg::RefillLookup() { refillLookupShown(LookupKind::Items, Db()); }

void ItemDlg::Print()
{
    // The rows are read from the grid, so the open one must be accepted first; if it is refused,
    // nothing is printed.
    if (!AcceptOpenRow())
        return;
    // Built by hand instead of through GridTexts, because the type and the price need more than
    // their plain cell text.
    QList<QStringList> rows;
    for (int r = 0; r < gridCtrl.GetCount(); ++r) {
        const QVariant type = gridCtrl.Get(r, col::ITEMTYPE.toString());
        // A negative index means the stored type is not in the list, and the stored value is then
        // printed as it is: "G" prints "Kaup", while an unlisted "X" prints "X".
        const int t = typeList.FindKey(type);
        rows << QStringList{DisplayText(gridCtrl.Get(r, col::ITEMID.toString())),
                            DisplayText(gridCtrl.Get(r, col::NAME.toString())),
                            t >= 0 ? typeList.Get(t, 1).toString() : DisplayText(type),
                            AmountText(ValueToDouble(gridCtrl.Get(r, col::PRICE.toString())), 2),
                            DisplayText(gridCtrl.Get(r, col::TAXID.toString()))};
    }
    // The five fields of each row fill the five %s of the row format in order, so a new column
    // must be added to the rows, both formats and the captions together.
    RunListReport(
        form::text("Artiklid"),
        listHeader(QStringLiteral("[1 {{4:20:4:4:2~;t5;b5 [* %s:: %s:: %s:: [> %s]:: %s]}}]"),
                   {form::text("Kood"), form::text("Nimetus"), form::text("Tüüp"), form::text("Müügihind"), form::text("Maks")}),
        listBody(QStringLiteral("[1 {{4:20:4:4:2~ "), QStringLiteral("%s:: %s:: %s:: [> %s]:: %s"), rows));
}
