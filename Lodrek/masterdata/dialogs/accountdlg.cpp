/*
 * Edits the chart of accounts in a grid and prints it. The constructor hands the table and its
 * columns to ListEditor, fills the drop-down lists, ties them to combos and cell converters, and
 * then declares the grid columns between BeginColumns and FinishSetup. The choices for the
 * statement rows come from the database, those for side and row type are fixed. Checking a row is
 * left to rules::account, and printing takes its texts from the grid once the open row has been
 * accepted.
 */
#include "masterdata/dialogs/accountdlg.h"

#include "data/schema.h"
#include "forms/formbuilder.h"
#include "ui/lookups.h"
#include "ui/messages.h"

namespace {

// The constructor declares a grid column for each of these, in the same order; a column added here
// needs its AddColumn call there.
const QList<SqlId> kColumns{col::ACCOUNT,         col::NAME,         col::DC,         col::ROWTYPE,
                            col::BALANCEROW,      col::PROFITROW,    col::CASHFLOWD,  col::CASHFLOWC,
                            col::DEPARTMENTCHECK, col::PROJECTCHECK, col::CLIENTCHECK};

const convertToUpperAscii kUpperAscii;

// AddIndex makes the key column 0, so displayColumn 1 is the code and secondColumn 2 the name. A
// row for such a list therefore has four values: key, code, name, row type.
void setRowListColumns(xPopUpTable &list)
{
    list.Reset();
    list.AddIndex();
    list.AddColumn(form::text("Kood"), 100);
    list.AddColumn(form::text("Nimi"), 300);
    list.AddColumn(form::text("Rea tüüp"), 100);
    list.displayColumn = 1;
    list.secondColumn = 2;
    list.dropWidth = 400;
}

} // namespace

// The first of each pair goes into the index column as the key and the second into column 1, the
// one displayed: {"D", "Deebet"} keeps D and shows Deebet. The report scheme dialog fills its
// lists through this function too.
void fillChoiceList(xPopUpTable &list, const QString &caption, const QList<std::pair<QString, QString>> &rows)
{
    list.Reset();
    list.AddIndex();
    list.AddColumn(caption, 100);
    list.displayColumn = 1;
    list.dropWidth = 100;
    for (const auto &[key, text] : rows)
        list.Add({key, text});
}

AccountDlg::AccountDlg(QWidget *parent)
    : ListEditor(
        ListTable(col::ACCOUNTS, kColumns).orderBy({col::ACCOUNT}),
        Options{31, QStringLiteral("Kontoplaan"), false, UsedCode::Account, codeforms::Codes{col::ACCOUNTS, col::ACCOUNT}},
        parent)
{
    form::setMaxLength(codeEdit, 10);
    codeEdit.SetConvert(kUpperAscii);
    form::setMaxLength(nameEdit, 100);

    fillChoiceList(dcList, form::text("Rea tüüp"),
                   {{QStringLiteral("D"), form::text("Deebet")}, {QStringLiteral("C"), form::text("Kreedit")}});
    fillChoiceList(typeList, form::text("Rea tüüp"),
                   {{QStringLiteral("A"), form::text("Detail")}, {QStringLiteral("S"), form::text("Summa")}});
    // The converters are given the address of a member list. The class declares its lists ahead of
    // the combos and converters, so the lists are destroyed after them; keep that order when
    // adding members.
    dcConvert.SetList(&dcList);
    typeConvert.SetList(&typeList);
    dcCombo.SetList(dcList);
    typeCombo.SetList(typeList);
    // Reads the database during construction, so a failed read shows its message before the dialog
    // itself appears.
    FillRowLists();
    balanceRowCombo.SetList(balanceRowList);
    profitRowCombo.SetList(profitRowList);
    cashFlowDCombo.SetList(cashFlowDList);
    cashFlowCCombo.SetList(cashFlowCList);

    BeginColumns();
    gridCtrl.AddColumn(col::ACCOUNT.toString(), form::text("Konto"), 70).Edit(codeEdit);
    gridCtrl.AddColumn(col::NAME.toString(), form::text("Nimi"), 300).Edit(nameEdit);
    gridCtrl.AddColumn(col::DC.toString(), form::text("D/K"), 70).Edit(dcCombo).SetConvert(dcConvert);
    gridCtrl.AddColumn(col::ROWTYPE.toString(), form::text("Tüüp"), 70).Edit(typeCombo).SetConvert(typeConvert);
    // The four statement-row columns use the standard converter, not one tied to a list as side
    // and row type do.
    gridCtrl.AddColumn(col::BALANCEROW.toString(), form::text("Bil.rida"), 70).Edit(balanceRowCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::PROFITROW.toString(), form::text("Kasumi rida"), 70).Edit(profitRowCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::CASHFLOWD.toString(), form::text("Rahavoog D"), 70).Edit(cashFlowDCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::CASHFLOWC.toString(), form::text("Rahavoog K"), 70).Edit(cashFlowCCombo).SetConvert(StdConvert());
    gridCtrl.AddColumn(col::DEPARTMENTCHECK.toString(), form::text("Osak."), 70).Edit(departmentCheck).Option();
    gridCtrl.AddColumn(col::PROJECTCHECK.toString(), form::text("Proj."), 25).Edit(projectCheck).Option();
    gridCtrl.AddColumn(col::CLIENTCHECK.toString(), form::text("Klient"), 25).Edit(clientCheck).Option();
    FinishSetup();
}

AccountDlg::~AccountDlg() = default;

void AccountDlg::FillRowLists()
{
    // The detail rows of each scheme, with an empty first row to clear a cell.
    QString error;
    // Once one read has failed, the later schemes are not tried and the first error is kept. The
    // list still gets its empty row, whose four blanks match the columns set by setRowListColumns.
    const auto rows = [this, &error](const char *scheme) {
        QList<QVariantList> read;
        if (error.isEmpty())
            readSchemeDetailRows(Db(), QString::fromLatin1(scheme), read, &error);
        read.prepend({QString(), QString(), QString(), QString()});
        return read;
    };
    for (xPopUpTable *list : {&balanceRowList, &profitRowList, &cashFlowDList, &cashFlowCList})
        setRowListColumns(*list);
    balanceRowList.SetRows(rows("B"));
    profitRowList.SetRows(rows("P"));
    // Debit and credit cash flow choose from the same scheme, so it is read once and given to both
    // lists: three reads fill four lists.
    const QList<QVariantList> cash = rows("C");
    cashFlowDList.SetRows(cash);
    cashFlowCList.SetRows(cash);
    // Shown after all the lists are filled, so a failure gives one message and not one for each
    // scheme.
    if (!error.isEmpty())
        ShowDbError(error);
}

Verdict AccountDlg::Validate(const RowValues &row) { return rules::account(Db(), row); }

void AccountDlg::RefillLookup() { refillLookupShown(LookupKind::Accounts, Db()); }

void AccountDlg::Print()
{
    // Printing stops when the open row is not accepted, so a half-edited row does not reach the
    // paper.
    if (!AcceptOpenRow())
        return;
    // The heading texts, the %s marks and the GridTexts columns must agree in number and order,
    // six of each here. The cash flow rows and the posting checks are not printed.
    RunListReport(form::text("Kontoplaan"),
                  listHeader(QStringLiteral("[1 {{4:20:2:2:4:4~;t5;b5 [* %s:: %s:: %s:: %s:: %s:: %s]}}]"),
                             {form::text("Konto"), form::text("Nimetus"), form::text("D/K"), form::text("Tüüp"),
                              form::text("Bilanss"), form::text("Kasum")}),
                  listBody(QStringLiteral("[1 {{4:20:2:2:4:4~ "), QStringLiteral("%s:: %s:: %s:: %s:: %s:: %s"),
                           GridTexts({col::ACCOUNT, col::NAME, col::DC, col::ROWTYPE, col::BALANCEROW, col::PROFITROW})));
}
