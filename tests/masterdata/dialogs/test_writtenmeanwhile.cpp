/*
 * Checks that a save or delete in a list editor is judged by the books as they stand at the moment
 * of writing. Each kCases entry names an editor, the cells typed, the stored row if one is edited,
 * the other program's SQL, and the refusal and count expected afterwards. The entries become
 * separate tests, whose shared body is run() of WrittenMeanwhileTest. The SQL runs only once the
 * editor's question is on screen, so checks made before the question cannot see the conflict and
 * the write itself has to find it.
 */
#include "writtenmeanwhile.h"

#include "masterdata/codeuse.h"
#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/taxdlg.h"

// Every list editor that saves codes: what another program writes while the
// editor asks "Kas salvestada muutused?" (or "Kas kustutada rida?") is
// refused by the write as the editor's rules refuse it.

namespace {

// Stands above kCases because objects in one file are initialised in order of declaration and the
// table's messages are built from it.
const QString kExists = QStringLiteral("Selline kood on juba olemas: ");

// Wraps a dialog type and its constructor arguments in a factory, so the table can hold editors of
// different classes side by side. No dialog is built while kCases is initialised, which happens
// before main; run() calls the factory once the fixture has opened the company.
template <class Dlg, class... Args>
std::function<std::unique_ptr<ListEditor>()> editor(Args... args)
{
    // The arguments are captured by value because the factory outlives this call:
    // editor<BalanceDlg>("B") keeps its own copy of the report letter until the test runs.
    return [=] { return std::make_unique<Dlg>(args...); };
}

// An entry with std::nullopt adds a row; one with a pair edits the row found by it, or deletes it
// when the last member is true. The count must tell the outcomes apart. For the renamed department
// it is 1 only if UUS still has the name x and YLD is still there. For account 900 the
// three-character prefix matches both 900 and 9001, so a save that got through would give 2. The
// two bank entries type the same cells and differ in what the other program took: the number EE11
// or the ledger account 1000.
const WrittenMeanwhile kCases[] = {
    {"DepartmentRenamedToACodeInserted",
     editor<DepartmentDlg>(),
     {{col::DEPARTMENTID, typed("UUS")}},
     std::pair{col::DEPARTMENTID, typed("YLD")},
     "insert into DEPARTMENT (DEPARTMENTID, NAME) values ('UUS', 'x')",
     kExists + QStringLiteral("UUS"),
     "select count(*) from DEPARTMENT where DEPARTMENTID = 'UUS' and NAME = 'x' and 1 = (select count(*) from DEPARTMENT "
     "where DEPARTMENTID = 'YLD')"},
    {"ProjectInserted",
     editor<ProjectDlg>(),
     {{col::PROJECTID, typed("UUS")}, {col::NAME, typed("Uus")}},
     std::nullopt,
     "insert into PROJECT (PROJECTID, NAME) values ('UUS', 'x')",
     kExists + QStringLiteral("UUS"),
     "select count(*) from PROJECT where PROJECTID = 'UUS'"},
    {"ClientInserted",
     editor<ClientDlg>(),
     {{col::CLIENTID, typed("UUS")}, {col::NAME, typed("Uus")}},
     std::nullopt,
     "insert into CLIENT (CLIENTID, NAME) values ('UUS', 'x')",
     kExists + QStringLiteral("UUS"),
     "select count(*) from CLIENT where CLIENTID = 'UUS'"},
    {"ClientRenamedWhileAnInvoiceCameToNameIt",
     editor<ClientDlg>(),
     {{col::CLIENTID, typed("OSTJA2")}},
     std::pair{col::CLIENTID, typed("OSTJA")},
     "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM, PAYSUM) "
     "values ('A', 'V-1', '2024-01-02', '2024-01-02', 'OSTJA', '1200', 10, 10)",
     codeChangeMessage(UsedCode::Client, QStringLiteral("OSTJA")),
     "select count(*) from CLIENT where CLIENTID = 'OSTJA'"},
    {"ClientDeletedWhileAnInvoiceCameToNameIt",
     editor<ClientDlg>(),
     {},
     std::pair{col::CLIENTID, typed("TARNIJA")},
     "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM, PAYSUM) "
     "values ('A', 'V-1', '2024-01-02', '2024-01-02', 'TARNIJA', '1200', 10, 10)",
     codeInUseMessage(UsedCode::Client, QStringLiteral("TARNIJA")),
     "select count(*) from CLIENT where CLIENTID = 'TARNIJA'",
     true},
    {"ItemInserted",
     editor<ItemDlg>(),
     {{col::ITEMID, typed("X1")}, {col::NAME, typed("Uus")}, {col::ITEMTYPE, typed("H")}},
     std::nullopt,
     "insert into ITEMS (ITEMID, NAME, ITEMTYPE) values ('X1', 'x', 'H')",
     kExists + QStringLiteral("X1"),
     "select count(*) from ITEMS where ITEMID = 'X1'"},
    {"ItemRenamedWhileARowCameToNameIt",
     editor<ItemDlg>(),
     {{col::ITEMID, typed("TEENUS2")}},
     std::pair{col::ITEMID, typed("TEENUS")},
     "insert into DOCROW (DOCID, ITEMID, SUM) values (1, 'TEENUS', 50)",
     codeChangeMessage(UsedCode::Item, QStringLiteral("TEENUS")),
     "select count(*) from ITEMS where ITEMID = 'TEENUS'"},
    {"AccountInserted",
     editor<AccountDlg>(),
     {{col::ACCOUNT, typed("9000")},
      {col::NAME, typed("Uus")},
      {col::DC, typed("D")},
      {col::ROWTYPE, typed("A")},
      {col::BALANCEROW, typed("111")}},
     std::nullopt,
     "insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE) values ('9000', 'x', 'D', 'S')",
     kExists + QStringLiteral("9000"),
     "select count(*) from ACCOUNTS where ACCOUNT = '9000'"},
    {"DetailAccountOverASubAccountInserted",
     editor<AccountDlg>(),
     {{col::ACCOUNT, typed("900")},
      {col::NAME, typed("Uus")},
      {col::DC, typed("D")},
      {col::ROWTYPE, typed("A")},
      {col::BALANCEROW, typed("111")}},
     std::nullopt,
     "insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, BALANCEROW) values ('9001', 'x', 'D', 'A', '111')",
     rules::kHasSubCodes,
     "select count(*) from ACCOUNTS where substr(ACCOUNT, 1, 3) = '900'"},
    {"AccountRenamedWhileAnEntryCameToNameIt",
     editor<AccountDlg>(),
     {{col::ACCOUNT, typed("1009")}},
     std::pair{col::ACCOUNT, typed("1000")},
     "insert into ENTRIES (DOCID, ACCOUNT, DSUM) values (1, '1000', 5)",
     codeChangeMessage(UsedCode::Account, QStringLiteral("1000")),
     "select count(*) from ACCOUNTS where ACCOUNT = '1000'"},
    {"TaxInserted",
     editor<TaxDlg>(),
     {{col::TAXID, typed("X")}, {col::NAME, typed("Uus")}},
     std::nullopt,
     "insert into TAX (TAXID, NAME) values ('X', 'x')",
     kExists + QStringLiteral("X"),
     "select count(*) from TAX where TAXID = 'X'"},
    {"BalanceRowInserted",
     editor<BalanceDlg>(QStringLiteral("B")),
     {{col::ROWNO, typed("551")}, {col::NAME, typed("Uus")}, {col::ROWTYPE, typed("A")}, {col::SIGN, typed("+")}},
     std::nullopt,
     "insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) values ('551', 'x', 'B', 'A', '+')",
     kExists + QStringLiteral("551"),
     "select count(*) from ACCTYPE where ROWNO = '551' and REPORT = 'B'"},
    {"CashFlowRowInserted",
     editor<BalanceDlg>(QStringLiteral("C")),
     {{col::ROWNO, typed("99")}, {col::NAME, typed("Uus")}, {col::ROWTYPE, typed("A")}},
     std::nullopt,
     "insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE) values ('99', 'x', 'C', 'A')",
     kExists + QStringLiteral("99"),
     "select count(*) from ACCTYPE where ROWNO = '99' and REPORT = 'C'"},
    {"BankAccountNumberInserted",
     editor<BankDlg>(),
     {{col::ACCOUNTNO, typed("EE11")}, {col::NAME, typed("Uus")}, {col::BANK, typed("Pank")}, {col::ACCOUNT, typed("1000")}},
     std::nullopt,
     "insert into BANKACCOUNTS (NAME, ACCOUNTNO, BANK, ACCOUNT) values ('x', 'EE11', 'x', '1020')",
     QStringLiteral("Selline pangakonto on juba olemas: EE11"),
     "select count(*) from BANKACCOUNTS where ACCOUNTNO = 'EE11'"},
    {"BankAccountsLedgerAccountTaken",
     editor<BankDlg>(),
     {{col::ACCOUNTNO, typed("EE11")}, {col::NAME, typed("Uus")}, {col::BANK, typed("Pank")}, {col::ACCOUNT, typed("1000")}},
     std::nullopt,
     "insert into BANKACCOUNTS (NAME, ACCOUNTNO, BANK, ACCOUNT) values ('x', 'EE22', 'x', '1000')",
     QStringLiteral("Konto on juba seotud teise pangakontoga: EE22"),
     "select count(*) from BANKACCOUNTS where ACCOUNT = '1000'"},
};

} // namespace

// The body is the same for all entries, so a new editor needs only a new entry in kCases. run()
// also fails when the other program's statement did not execute, so an entry with faulty SQL
// cannot pass unnoticed.
TEST_P(WrittenMeanwhileTest, TheWriteRefusesWhatTheRulesRefuseOfTheBooksAsTheyAre) { run(); }

// writtenMeanwhileName makes the entry's name the last part of the test's name, as in
// .../ClientInserted. GoogleTest wants these names unique and made of letters, digits or
// underscores, so a new entry must not reuse a name or put spaces in it.
INSTANTIATE_TEST_SUITE_P(EveryListEditor, WrittenMeanwhileTest, ::testing::ValuesIn(kCases), writtenMeanwhileName);
