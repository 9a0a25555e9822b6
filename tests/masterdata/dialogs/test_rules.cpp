/*
 * Hands hand-built rows to the functions in rules and compares the verdict that comes back, then
 * checks that the codes those rules look up stay right while the table changes underneath them.
 * The first tests run tables of cases through runCases. The parameterized ones combine a way of
 * writing DEPARTMENT with how much of its codes was read beforehand: readCodes sets that state,
 * the write follows, and the rule is asked last, so an outdated answer shows as a wrong verdict.
 * Rules read through the shared connection companyDb(), while the fixture's company can also write
 * when that connection is closed. The last tests cover how long the codes are kept for a
 * connection, and the editors that read them ahead.
 */
#include "mdfixture.h"

#include "data/sqlfunctions.h"
#include "data/transaction.h"
#include "masterdata/codeforms.h"
#include "masterdata/codeforms_fortests.h"
#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "masterdata/listrules.h"
#include "masterdata/dialogs/listeditor_fortests.h"

#include <sqlite3.h>
#include <tuple>

// The rules of each list against the small-company template, one table of
// cases per list: each case names the row and the message it must get
// (none: the row may be written; "" refused without a box).

namespace {

// An optional holding an empty QString does not equal std::nullopt, so a silent refusal and a row
// that passes cannot be mistaken for each other when expected is compared.
struct Case {
    const char *what;
    RowValues row;
    std::optional<QString> expected;
};

// Runs the cases in order with EXPECT, so one wrong verdict does not hide the cases after it. The
// rule is passed as a function because some rules need more than the row, such as the scheme.
void runCases(const std::function<Verdict(const RowValues &)> &check, const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        const Verdict v = check(c.row);
        // A passing verdict is printed as "(none)", which keeps it apart in the output from a
        // refusal with an empty text.
        EXPECT_EQ(v, c.expected) << c.what << ": got " << v.value_or(QStringLiteral("(none)")).toStdString();
    }
}

// The code asked about follows directly, so the space at the end belongs to the expected text: for
// 1000 the whole message is "Selline kood on juba olemas: 1000".
const QString kExists = QStringLiteral("Selline kood on juba olemas: ");
const QString kSub = QStringLiteral("Sellel koodil on alamkoodid - tüüp peaks olema Summa");

// Gives the first column of the first row, or an invalid QVariant when the query fails or finds
// nothing. An invalid ID is also how these tests mark a new row, so a look-up that misses turns an
// "own code" case into a duplicate and the test fails instead of passing unnoticed.
QVariant idOf(const QString &sqlText)
{
    sql::Query q(companyDb());
    q.exec(sqlText);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

using RulesTest = MasterDataTest;

// The number that starts a case's name is the rule it is aimed at. The other fields are filled so
// that no earlier rule answers first: the case for rule 5, for instance, has a free code and a
// balance row, and lacks just the side.
TEST_F(RulesTest, ChartOfAccountsEightRulesInOrder)
{
    // With its ID the row is compared as the stored one: code 1000 is a duplicate when the ID is
    // invalid and passes when it carries the ID of account 1000.
    const QVariant kassa = idOf(QStringLiteral("select ID from ACCOUNTS where ACCOUNT = '1000'"));
    const QVariant raha = idOf(QStringLiteral("select ID from ACCOUNTS where ACCOUNT = '10'"));
    // Builds an account row. The cash-flow rows default to empty and the ID to an invalid
    // QVariant, which makes the row a new one unless a case passes the ID of a stored account.
    const auto A = [](const char *code, const char *dc, const char *type, const char *bal, const char *profit,
                      const char *cd = "", const char *cc = "", QVariant id = QVariant()) {
        return RowValues{{col::ID, id},
                         {col::ACCOUNT, QString::fromUtf8(code)},
                         {col::DC, QString::fromUtf8(dc)},
                         {col::ROWTYPE, QString::fromUtf8(type)},
                         {col::BALANCEROW, QString::fromUtf8(bal)},
                         {col::PROFITROW, QString::fromUtf8(profit)},
                         {col::CASHFLOWD, QString::fromUtf8(cd)},
                         {col::CASHFLOWC, QString::fromUtf8(cc)}};
    };
    // Sub-codes are longer codes that begin with the same characters. 100 is not stored itself but
    // 1000 begins with it, so a new 100 is refused as a detail row (A) and passes as a sum row
    // (S). Account 10 is stored and carries its own ID, so it gets past the duplicate rule and is
    // then refused for its sub-codes.
    runCases([](const RowValues &r) { return rules::account(companyDb(), r); },
             {
                 {"1 empty code", A("  ", "D", "A", "111", ""), QStringLiteral("Kood peab olema täidetud")},
                 {"2 profit row without balance row", A("9000", "D", "A", "", "11"),
                  QStringLiteral("Tulu/kulu kontodel peab olema näidatud bilansi kasumirida")},
                 {"3 duplicate code", A("1000", "D", "A", "111", ""), kExists + QStringLiteral("1000")},
                 {"3 own code again", A("1000", "D", "A", "111", "", "", "", kassa), std::nullopt},
                 {"4 detail row with sub-codes", A("100", "D", "A", "111", ""), kSub},
                 {"4 sum row with sub-codes", A("100", "D", "S", "", ""), std::nullopt},
                 {"4 a stored sum row made detail", A("10", "D", "A", "111", "", "", "", raha), kSub},
                 {"5 no side", A("9000", "", "A", "111", ""), QStringLiteral("Rea pool (D/K) peab olema näidatud")},
                 {"6 no row type", A("9000", "D", "", "111", ""), QStringLiteral("Rea tüüp peab olema näidatud")},
                 {"7 detail without statement rows", A("9000", "D", "A", "", ""),
                  QStringLiteral("Detailireal kontol peab olema määratud bilansi või kasumirida")},
                 {"7 detail with balance row only", A("9000", "D", "A", "111", ""), std::nullopt},
                 {"8 sum with a cash-flow row", A("9000", "D", "S", "", "", "", "11"),
                  QStringLiteral("Summa kontol ei saa olla bilansi-, kasumi-, ega rahavoogude rida")},
                 {"8 sum without rows", A("9000", "D", "S", "", ""), std::nullopt},
             });
}

TEST_F(RulesTest, WildcardsInCodesAreOrdinaryCharacters)
{
    // "1_" would match 10, 11, 12 ... as a pattern, "%" everything.
    const auto A = [](const char *code) {
        return RowValues{{col::ACCOUNT, QString::fromUtf8(code)},
                         {col::DC, QStringLiteral("D")},
                         {col::ROWTYPE, QStringLiteral("A")},
                         {col::BALANCEROW, QStringLiteral("111")}};
    };
    // Both rows are detail rows, so a single code wrongly matched as a sub-code would turn the
    // pass into kSub.
    EXPECT_EQ(rules::account(companyDb(), A("1_")), std::nullopt);
    EXPECT_EQ(rules::account(companyDb(), A("%")), std::nullopt);
    // The count is asked for directly as well, with an invalid ID as for a new row, to show that
    // the pass above comes from finding no sub-code.
    EXPECT_EQ(rules::subCodes(companyDb(), col::ACCOUNTS, col::ACCOUNT, QVariant(), QStringLiteral("1_"))->count, 0);
    // 1_9 really begins with the characters "1_", so the code that passed a moment ago now has a
    // sub-code and must be refused. This shows that such codes are compared literally and not left
    // out of the search.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ACCOUNTS (ACCOUNT, DC, ROWTYPE) values ('1_9', 'D', 'S')")));
    EXPECT_EQ(rules::account(companyDb(), A("1_")), kSub);
    // Scheme B holds codes such as 11 and 111, which "1%" would match if it were read as a
    // pattern.
    EXPECT_EQ(
        rules::schemeRow(
            companyDb(), QStringLiteral("B"),
            RowValues{{col::ROWNO, QStringLiteral("1%")}, {col::ROWTYPE, QStringLiteral("A")}, {col::SIGN, QStringLiteral("+")}}),
        std::nullopt);
}

// The same row can get different verdicts in different schemes: the code is looked up among the
// rows of its own REPORT, and the message for a missing sign depends on the scheme.
TEST_F(RulesTest, SchemeRowsSignsAndCodesPerScheme)
{
    const auto R = [](const char *code, const char *type, const char *sign, QVariant id = QVariant()) {
        return RowValues{{col::ID, id},
                         {col::ROWNO, QString::fromUtf8(code)},
                         {col::ROWTYPE, QString::fromUtf8(type)},
                         {col::SIGN, QString::fromUtf8(sign)}};
    };
    // Gives code 55 a sub-row while 55 itself is not stored, so the cases for a new row over
    // existing sub-rows are not caught by the duplicate rule first.
    ASSERT_TRUE(company->exec(
        QStringLiteral("insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) values ('551', 'x', 'B', 'A', '+')")));
    // REPORT has to be part of the condition because scheme C has a row 11 too, and the ID of that
    // row would not identify the one in B.
    const QVariant b11 = idOf(QStringLiteral("select ID from ACCTYPE where REPORT = 'B' and ROWNO = '11'"));
    // Binds a scheme to the rule and returns a function that runCases can call. The lambda keeps
    // the pointer alone, which is enough because the callers pass string literals.
    const auto in = [](const char *scheme) {
        return [scheme](const RowValues &r) { return rules::schemeRow(companyDb(), QString::fromLatin1(scheme), r); };
    };
    // Sub-rows are searched for downwards. 1111 lies under 111, which is stored in B, yet it
    // passes as a detail row because no longer code begins with it; the row above it plays no
    // part.
    runCases(in("B"),
             {
                 {"empty code", R(" ", "A", "+"), QStringLiteral("Kood peab olema täidetud")},
                 {"no type", R("9", "", "+"), QStringLiteral("Rea tüüp peab olema täidetud")},
                 {"B needs a sign", R("9", "A", ""), QStringLiteral("Aktiva/passiva peab olema täidetud")},
                 {"duplicate in B", R("111", "A", "-"), kExists + QStringLiteral("111")},
                 {"stored sum row over sub-rows made detail", R("11", "A", "-", b11), kSub},
                 {"new detail over sub-rows", R("55", "A", "-"), kSub},
                 {"new sum over sub-rows", R("55", "S", "-"), std::nullopt},
                 {"stored sum row saved again", R("11", "S", "-", b11), std::nullopt},
                 {"new detail under a detail parent", R("1111", "A", "-"), std::nullopt},
                 {"new sum row", R("9", "S", "+"), std::nullopt},
             });
    // 111 was a duplicate in B a few lines up and is free here, so uniqueness holds within a
    // scheme and not across the whole ACCTYPE table.
    runCases(in("P"),
             {
                 {"P needs a sign", R("9", "A", ""), QStringLiteral("Tulu/Kulu peab olema täidetud")},
                 {"111 is free in P", R("111", "A", "+"), std::nullopt},
                 {"duplicate in P", R("171", "A", "-"), kExists + QStringLiteral("171")},
             });
    runCases(in("C"),
             {
                 {"C takes an empty sign", R("9", "A", ""), std::nullopt},
                 {"duplicate in C", R("11", "S", ""), kExists + QStringLiteral("11")},
             });
    // The empty message goes with the case above in which C accepts a row without a sign.
    EXPECT_EQ(rules::schemeSignMessage(QStringLiteral("C")), QString());
}

TEST_F(RulesTest, TaxesCodeRules)
{
    const QVariant vat24 = idOf(QStringLiteral("select ID from TAX where TAXID = '24'"));
    // A code made of blanks counts as empty. The refusal is an empty QString and not std::nullopt,
    // so the row is still kept from being written. Code 24 is a duplicate for a new row and passes
    // with the ID of the stored tax 24.
    runCases([](const RowValues &r) { return rules::tax(companyDb(), r); },
             {
                 {"empty code refused silently", RowValues{{col::TAXID, QStringLiteral("  ")}}, QString()},
                 {"duplicate", RowValues{{col::TAXID, QStringLiteral("24")}}, kExists + QStringLiteral("24")},
                 {"own code", RowValues{{col::ID, vat24}, {col::TAXID, QStringLiteral("24")}}, std::nullopt},
                 {"new code, nothing else needed", RowValues{{col::TAXID, QStringLiteral("X")}}, std::nullopt},
             });
}

// Two fields must be unique here, the bank account number and the ledger account tied to it.
TEST_F(RulesTest, BankAccountsNumberAndLedgerAccount)
{
    const auto B = [](const char *no, const char *account) {
        return RowValues{{col::ACCOUNTNO, QString::fromUtf8(no)}, {col::ACCOUNT, QString::fromUtf8(account)}};
    };
    // The first case has a blank number and also a ledger account that is taken, so it shows that
    // the number is checked first. When the ledger account is taken, the message names the bank
    // account that holds it and not the ledger account typed: 1010 is answered with
    // EE382200221020145685.
    runCases([](const RowValues &r) { return rules::bankAccount(companyDb(), r); },
             {
                 {"no number", B(" ", "1010"), QStringLiteral("Kood peab olema täidetud")},
                 {"no ledger account", B("EE11", ""), QStringLiteral("Konto peab olema täidetud")},
                 {"number taken", B("EE382200221020145685", "1000"),
                  QStringLiteral("Selline pangakonto on juba olemas: EE382200221020145685")},
                 {"ledger account taken", B("EE11", "1010"),
                  QStringLiteral("Konto on juba seotud teise pangakontoga: EE382200221020145685")},
                 {"free", B("EE11", "1000"), std::nullopt},
             });
}

TEST_F(RulesTest, ItemsTypeAndAccounts)
{
    // The three accounts are passed in the order sales, stock, cost, which are the columns
    // ACCOUNT, SACCOUNT and CACCOUNT.
    const auto I = [](const char *code, const char *type, const char *sales, const char *stock, const char *cost) {
        return RowValues{{col::ITEMID, QString::fromUtf8(code)},
                         {col::ITEMTYPE, QString::fromUtf8(type)},
                         {col::ACCOUNT, QString::fromUtf8(sales)},
                         {col::SACCOUNT, QString::fromUtf8(stock)},
                         {col::CACCOUNT, QString::fromUtf8(cost)}};
    };
    // The accounts needed depend on the type: H needs none, S the sales account, and G all three.
    // The first thing missing gives the message, so the row without a type is told about the type
    // although its accounts are empty too. The row without a code is otherwise complete, which
    // leaves the code as the sole cause of the silent refusal.
    runCases(
        [](const RowValues &r) { return rules::item(companyDb(), r); },
        {
            {"no code, no message", I("", "G", "3000", "1400", "4000"), QString()},
            {"no type", I("X1", "", "", "", ""), QStringLiteral("Artikli tüüp ei tohi olla tühi")},
            {"service without sales account", I("X1", "S", "", "", ""), QStringLiteral("Müügikonto peab olema täidetud")},
            {"auxiliary without sales account", I("X1", "H", "", "", ""), std::nullopt},
            {"goods without stock account", I("X1", "G", "3000", "", ""), QStringLiteral("Konto peab olema täidetud")},
            {"goods without cost account", I("X1", "G", "3000", "1400", ""), QStringLiteral("Kulukonto peab olema täidetud")},
            {"goods complete", I("X1", "G", "3000", "1400", "4000"), std::nullopt},
        });
    // Stored after the table has run, because the cases above use X1 as a free code. The row
    // checked next is the auxiliary one that passed there.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMS (ITEMID, ITEMTYPE) values ('X1', 'H')")));
    EXPECT_EQ(rules::item(companyDb(), I("X1", "H", "", "", "")), kExists + QStringLiteral("X1"));
}

TEST_F(RulesTest, ClientsDepartmentsProjectsCodes)
{
    // A null QString counts as an empty code, and so does the single blank given to the project
    // rule below.
    EXPECT_EQ(rules::client(companyDb(), RowValues{{col::CLIENTID, QString()}}), QStringLiteral("Kood peab olema täidetud"));
    EXPECT_EQ(rules::client(companyDb(), RowValues{{col::CLIENTID, QStringLiteral("OSTJA")}}), kExists + QStringLiteral("OSTJA"));
    EXPECT_EQ(rules::client(companyDb(), RowValues{{col::CLIENTID, QStringLiteral("UUS")}}), std::nullopt);
    EXPECT_EQ(rules::department(companyDb(), RowValues{{col::DEPARTMENTID, QStringLiteral("YLD")}}),
              kExists + QStringLiteral("YLD"));
    // Codes compare exactly: case matters.
    EXPECT_EQ(rules::department(companyDb(), RowValues{{col::DEPARTMENTID, QStringLiteral("yld")}}), std::nullopt);
    EXPECT_EQ(rules::project(companyDb(), RowValues{{col::PROJECTID, QStringLiteral(" ")}}),
              QStringLiteral("Kood peab olema täidetud"));
    EXPECT_EQ(rules::project(companyDb(), RowValues{{col::PROJECTID, QStringLiteral("P001")}}), kExists + QStringLiteral("P001"));
}

// Rows that do not read: a rule never lets a row pass on what it could not
// read (the row it missed might be the one that forbids the new one), but
// refuses it with the database's error.
TEST_F(RulesTest, ARuleThatCannotReadItsRowsRefusesTheRow)
{
    // Tables the rules scan, each with a damaged page among many rows.
    const auto fill = [&](const char *insert) {
        // The recursive query counts i from 1 to 2000 and the insert passed in selects from it,
        // which spreads each table over many pages.
        return company->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) ")
                             + QString::fromUtf8(insert));
    };
    ASSERT_TRUE(
        fill("insert into BANKACCOUNTS (NAME, ACCOUNTNO, BANK, ACCOUNT) select 'Pank', 'EE00' || i, 'Pank', '9' || i from n"));
    // The codes added run from 81 to 82000. The checks below ask about 7777, which is neither one
    // of them nor the beginning of one, so these rows give no reason of their own to refuse it.
    ASSERT_TRUE(fill("insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE) select '8' || i, 'Konto ' || i, 'D', 'A' from n"));
    ASSERT_TRUE(fill("insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) select '8' || i, 'Rida', 'B', 'A', '+' from n"));
    // (The code look-ups read the code indexes alone.)
    for (const char *table : {"BANKACCOUNTS", "ACCOUNTS", "IDX_ACCOUNTS$ACCOUNT", "ACCTYPE", "IDX_ACCTYPE$ROWNO"})
        ASSERT_TRUE(company->damageTablePage(QString::fromLatin1(table)));
    // Tables the rules look a code up in, gone altogether.
    for (const char *table : {"CLIENT", "ITEMS", "TAX", "DEPARTMENT", "PROJECT"})
        ASSERT_TRUE(company->exec(QStringLiteral("alter table %1 rename to GONE_%1").arg(QString::fromLatin1(table))));

    const QSqlDatabase db = companyDb();
    // The verdicts are worked out while the array is being initialized, so every rule has run
    // before the first one is looked at. The error is a piece of text the verdict must contain:
    // the message for a damaged database, or the name of the table that is gone.
    const struct {
        const char *what;
        Verdict verdict;
        const char *error;
    } cases[] = {
        {"bank account",
         rules::bankAccount(db, RowValues{{col::ACCOUNTNO, QStringLiteral("EE99")}, {col::ACCOUNT, QStringLiteral("1000")}}),
         "andmebaas on rikutud"},
        {"account",
         rules::account(db,
                        RowValues{{col::ACCOUNT, QStringLiteral("7777")},
                                  {col::DC, QStringLiteral("D")},
                                  {col::ROWTYPE, QStringLiteral("A")},
                                  {col::BALANCEROW, QStringLiteral("111")}}),
         "andmebaas on rikutud"},
        {"scheme row",
         rules::schemeRow(db, QStringLiteral("B"),
                          RowValues{{col::ROWNO, QStringLiteral("7777")},
                                    {col::ROWTYPE, QStringLiteral("A")},
                                    {col::SIGN, QStringLiteral("+")}}),
         "andmebaas on rikutud"},
        {"client", rules::client(db, RowValues{{col::CLIENTID, QStringLiteral("UUS")}}), "CLIENT"},
        {"item", rules::item(db, RowValues{{col::ITEMID, QStringLiteral("X1")}, {col::ITEMTYPE, QStringLiteral("H")}}), "ITEMS"},
        {"tax", rules::tax(db, RowValues{{col::TAXID, QStringLiteral("X")}}), "TAX"},
        {"department", rules::department(db, RowValues{{col::DEPARTMENTID, QStringLiteral("UUS")}}), "DEPARTMENT"},
        {"project", rules::project(db, RowValues{{col::PROJECTID, QStringLiteral("UUS")}}), "PROJECT"},
    };
    for (const auto &c : cases) {
        // A missing verdict means the rule let the row pass. It is reported and skipped, since
        // there is no text to look into and the remaining rules should still be checked.
        if (!c.verdict) {
            ADD_FAILURE() << c.what << " passed";
            continue;
        }
        // The "[* " and "]" around the text mark a database error and set it apart from a rule's
        // own refusal, such as the one for a duplicate.
        EXPECT_TRUE(c.verdict->startsWith(QStringLiteral("[* ")) && c.verdict->endsWith(u']')
                    && c.verdict->contains(QString::fromLatin1(c.error)))
            << c.what << ": " << c.verdict->toStdString();
    }
}

namespace {

// A way a department row is written after a rule looked the codes up, and
// whether the code "UUS" is then held.
struct Written {
    const char *name;
    // Returns false as soon as one of its statements fails, so the test stops there and does not
    // judge the rule on a write that never took place.
    std::function<bool(TempCompany &)> write;
    bool held;
};

// Writes through the connection the rules read on, whereas TempCompany::exec writes past it. The
// two kinds of write have to be noticed in different ways, which is why kWritten has an insert and
// a code change of both kinds.
bool onCompanyDb(const QString &statement) { return sql::Query(companyDb()).exec(statement); }

const Written kWritten[] = {
    {"InsertedByAnotherProgram",
     [](TempCompany &c) { return c.exec(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('UUS', 'x')")); },
     true},
    {"Inserted",
     [](TempCompany &) { return onCompanyDb(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('UUS', 'x')")); },
     true},
    {"CodeChanged",
     [](TempCompany &) {
         // A changed code adds no row, so a check that followed inserts alone would miss it.
         return onCompanyDb(QStringLiteral("update DEPARTMENT set DEPARTMENTID = 'UUS' where DEPARTMENTID = 'YLD'"));
     },
     true},
    {"CodeChangedByAnotherProgram",
     [](TempCompany &c) {
         return c.exec(QStringLiteral("update DEPARTMENT set DEPARTMENTID = 'UUS' where DEPARTMENTID = 'YLD'"));
     },
     true},
    {"InsertRolledBack",
     [](TempCompany &) {
         // The insert is seen on the connection and then undone, so UUS must come out as free
         // again.
         return companyDb().transaction()
             && onCompanyDb(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('UUS', 'x')"))
             && companyDb().rollback();
     },
     false},
    {"InsertedThenEveryRowDeleted",
     [](TempCompany &) {
         return onCompanyDb(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('UUS', 'x')"))
             && onCompanyDb(QStringLiteral("delete from DEPARTMENT"));
     },
     false},
    {"InsertedOnTheBooksOpenedAgain",
     [](TempCompany &c) {
         // The row is written while no company connection is open. Codes kept from the connection
         // just closed must not answer for the one opened afterwards.
         closeCompanyDb();
         return c.exec(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('UUS', 'x')"))
             && openCompanyDb(c.path());
     },
     true},
    {"ManyInserted",
     [](TempCompany &) {
         // Puts M1 to M5000 in front of UUS, so the row that matters comes after a long run of
         // other changes.
         return onCompanyDb(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
                                           "insert into DEPARTMENT (DEPARTMENTID, NAME) select 'M' || i, 'x' from n"))
             && onCompanyDb(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('UUS', 'x')"));
     },
     true},
};

// GoogleTest finds PrintTo by argument-dependent look-up and prints the name in its messages;
// otherwise it would dump the bytes of the struct.
void PrintTo(const Written &w, std::ostream *os) { *os << w.name; }

// How much of the codes was read before the write: the rule asked once (all
// of them), an editor's first step (one row), its steps to the end, or none.
enum class ReadBefore { Checked, OneStep, EveryStep, Nothing };

// The table and the column that holds its codes, as codeforms::readAhead takes them. The tests
// below use this one value so that they ask about the same set of codes.
const codeforms::Codes kDepartments{col::DEPARTMENT, col::DEPARTMENTID};

// Reads the codes as before says, "UUS" not yet held.
void readCodes(ReadBefore before)
{
    // An ASSERT leaves just the function it stands in, so callers wrap readCodes in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    switch (before) {
    case ReadBefore::Checked:
        // Expecting a pass also confirms that UUS is free at the start, without which a later
        // "held" would prove nothing.
        ASSERT_EQ(rules::department(companyDb(), RowValues{{col::DEPARTMENTID, QStringLiteral("UUS")}}), std::nullopt);
        break;
    case ReadBefore::OneStep:
        // More means that rows are left to read, so the write that follows meets codes that are
        // partly read.
        ASSERT_EQ(codeforms::readAhead(companyDb(), kDepartments, 1), codeforms::Reading::More);
        break;
    case ReadBefore::EveryStep:
        // The limit of 1000 steps turns a reading that never finishes into a failure instead of a
        // hang.
        for (int step = 0; codeforms::readAhead(companyDb(), kDepartments, 1) == codeforms::Reading::More; ++step)
            ASSERT_LT(step, 1000);
        // The loop ends on anything but More, including Waiting, so Done has to be confirmed
        // separately.
        ASSERT_EQ(codeforms::readAhead(companyDb(), kDepartments, 1), codeforms::Reading::Done);
        break;
    case ReadBefore::Nothing:
        break;
    }
}

// Indexed by the value of ReadBefore, so the order here must follow the enum: Nothing has the
// value 3 and gives "ReadFirstInside".
const char *const kBefore[] = {"Checked", "AfterOneStep", "AfterEveryStep", "ReadFirstInside"};
void PrintTo(ReadBefore before, std::ostream *os) { *os << kBefore[static_cast<int>(before)]; }

class RulesAfterAWrite : public MasterDataTest, public ::testing::WithParamInterface<std::tuple<Written, ReadBefore>> {};

// Test names may hold letters and digits alone and must differ within a suite, so the two parts
// are joined without a separator: Inserted with OneStep gives "InsertedAfterOneStep".
std::string writtenName(const ::testing::TestParamInfo<std::tuple<Written, ReadBefore>> &info)
{
    return std::string(std::get<0>(info.param).name) + kBefore[static_cast<int>(std::get<1>(info.param))];
}

} // namespace

// The uniqueness check looks the codes up rather than reading the table
// each time: whatever wrote a row since, and however much of the codes was
// read before, the check sees the books as they are.
TEST_P(RulesAfterAWrite, TheCheckSeesTheRowsAsTheyAre)
{
    const auto &[w, before] = GetParam();
    const RowValues row{{col::DEPARTMENTID, QStringLiteral("UUS")}};
    // The order matters: the codes are read first, then the row is written, and the rule is asked
    // last. Reading after the write would leave nothing that could be out of date.
    ASSERT_NO_FATAL_FAILURE(readCodes(before));
    ASSERT_TRUE(w.write(*company));
    EXPECT_EQ(rules::department(companyDb(), row), w.held ? std::optional(kExists + QStringLiteral("UUS")) : std::nullopt);
}

// Eight writes with three states of reading give 24 tests. Nothing is left out, since without
// codes read beforehand there are none that the write could make outdated.
INSTANTIATE_TEST_SUITE_P(EveryWay, RulesAfterAWrite,
                         ::testing::Combine(::testing::ValuesIn(kWritten),
                                            ::testing::Values(ReadBefore::Checked, ReadBefore::OneStep, ReadBefore::EveryStep)),
                         writtenName);

namespace {

// A write of a department row that a save checks a code against and is then
// refused, so that its transaction rolls back: whole, or to the savepoint of
// a save within another save that goes on and commits. "YLD" is held before.
struct Undone {
    const char *name;
    const char *write;
    const char *checked; // the code the check inside asks about
    bool heldInside;     // whether the check inside finds it held
};

// A changed code is asked about from both ends: inside the transaction UUS is held and YLD is
// free. After the rollback both answers must turn round.
const Undone kUndone[] = {
    {"CodeChanged", "update DEPARTMENT set DEPARTMENTID = 'UUS' where DEPARTMENTID = 'YLD'", "UUS", true},
    {"CodeChangedOldAsked", "update DEPARTMENT set DEPARTMENTID = 'UUS' where DEPARTMENTID = 'YLD'", "YLD", false},
    {"Inserted", "insert into DEPARTMENT (DEPARTMENTID, NAME) values ('UUS', 'x')", "UUS", true},
    {"Deleted", "delete from DEPARTMENT where DEPARTMENTID = 'YLD'", "YLD", false},
    // SQLite empties the table at once, telling of no row.
    {"EveryRowDeleted", "delete from DEPARTMENT", "YLD", false},
};

void PrintTo(const Undone &u, std::ostream *os) { *os << u.name; }

enum class RolledBack { Whole, ToSavepoint };
void PrintTo(RolledBack r, std::ostream *os) { *os << (r == RolledBack::Whole ? "Whole" : "ToSavepoint"); }

// Asks the rule about a new row, with no ID, so a code that is stored at all counts as held.
Verdict departmentVerdict(const char *code)
{
    return rules::department(companyDb(), RowValues{{col::DEPARTMENTID, QString::fromLatin1(code)}});
}

// Builds the verdict to expect for a code, in the same form as the rule gives it, so the tests can
// compare the two directly.
Verdict held(const char *code, bool isHeld) { return isHeld ? std::optional(kExists + QString::fromLatin1(code)) : std::nullopt; }

class RulesAfterARollback : public MasterDataTest,
                            public ::testing::WithParamInterface<std::tuple<Undone, ReadBefore, RolledBack>> {};

// The suffix is added for a savepoint alone, so "Deleted" with Checked gives "DeletedChecked" and
// "DeletedCheckedToSavepoint".
std::string undoneName(const ::testing::TestParamInfo<std::tuple<Undone, ReadBefore, RolledBack>> &info)
{
    return std::string(std::get<0>(info.param).name) + kBefore[static_cast<int>(std::get<1>(info.param))]
        + (std::get<2>(info.param) == RolledBack::Whole ? "" : "ToSavepoint");
}

} // namespace

// A check inside a transaction sees its writes; once they are rolled back
// (SQLite tells of no row then, nor is the data version changed) the check
// sees the books as they were before.
TEST_P(RulesAfterARollback, TheCheckSeesTheRowsAsBefore)
{
    const auto &[u, before, rolledBack] = GetParam();
    ASSERT_NO_FATAL_FAILURE(readCodes(before));
    // Writes, checks the code inside the transaction, and returns false so that runInTransaction
    // rolls back. It uses EXPECT because an ASSERT returns without a value, which a lambda
    // returning bool does not allow.
    const auto refusedSave = [&] {
        EXPECT_TRUE(onCompanyDb(QString::fromLatin1(u.write)));
        EXPECT_EQ(departmentVerdict(u.checked), held(u.checked, u.heldInside));
        return false;
    };
    // For a whole rollback the one call returns false. Otherwise the inner call returns false
    // after going back to its savepoint, the negation makes that true, and the outer transaction
    // commits with the inner write undone.
    if (rolledBack == RolledBack::Whole)
        EXPECT_FALSE(runInTransaction(companyDb(), refusedSave));
    else
        EXPECT_TRUE(runInTransaction(companyDb(), [&] { return !runInTransaction(companyDb(), refusedSave); }));
    // Reads the table itself before asking the rule, so a rollback that did not happen is told
    // apart from a rule that answers wrongly.
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from DEPARTMENT where DEPARTMENTID = 'YLD'")), 1);
    // Both codes are asked whatever u.checked was, because a change of code affects two of them:
    // the old one must be held again and the new one free.
    EXPECT_EQ(departmentVerdict("YLD"), held("YLD", true));
    EXPECT_EQ(departmentVerdict("UUS"), std::nullopt);
}

// Five writes, three states of reading and two kinds of rollback give 30 tests. Nothing belongs
// here, unlike in the suite above: the codes are then read for the first time inside the
// transaction, from rows that are about to be undone.
INSTANTIATE_TEST_SUITE_P(EveryWay, RulesAfterARollback,
                         ::testing::Combine(::testing::ValuesIn(kUndone),
                                            ::testing::Values(ReadBefore::Checked, ReadBefore::OneStep, ReadBefore::Nothing),
                                            ::testing::Values(RolledBack::Whole, RolledBack::ToSavepoint)),
                         undoneName);

namespace {

// Denies every read of table on the connection while it lives.
class TableUnread {
public:
    // Takes the SQLite handle beneath the Qt connection, because the authorizer is set on that
    // handle. The table name is kept as a pointer and must outlive the object; the test passes a
    // literal.
    explicit TableUnread(const char *table) : m_table(table), m_db(sql::sqliteConnection(companyDb()))
    {
        // SQLite keeps this pointer and hands it to deny, so the object must stay where it is.
        // That is why copying is deleted and the destructor takes the authorizer away.
        sqlite3_set_authorizer(m_db, deny, this);
    }
    ~TableUnread() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    TableUnread(const TableUnread &) = delete;
    TableUnread &operator=(const TableUnread &) = delete;

private:
    // SQLite calls this while it compiles a statement, and a denied read makes the compilation
    // fail. For SQLITE_READ the first text is the table name; for other actions it may be null,
    // hence the test before the comparison. Case is ignored, as SQLite does with table names.
    static int deny(void *self, int action, const char *table, const char *, const char *, const char *)
    {
        return action == SQLITE_READ && table && qstricmp(table, static_cast<TableUnread *>(self)->m_table) == 0 ? SQLITE_DENY
                                                                                                                 : SQLITE_OK;
    }
    const char *m_table;
    sqlite3 *m_db;
};

} // namespace

// Once an editor's steps have read the codes, a new code's check reads no
// row of the table: the first save costs what the later ones do. A read
// inside an open transaction waits for it to end (a rollback would undo
// what was read unseen).
TEST_F(RulesTest, CodesReadAheadLeaveTheCheckNoRowToRead)
{
    ASSERT_TRUE(companyDb().transaction());
    EXPECT_EQ(codeforms::readAhead(companyDb(), kDepartments, 1), codeforms::Reading::Waiting);
    // Must come before the loop: while the transaction is open the answer is Waiting, the loop
    // would end at once, and no codes would have been read.
    ASSERT_TRUE(companyDb().rollback());
    for (int step = 0; codeforms::readAhead(companyDb(), kDepartments, 1) == codeforms::Reading::More; ++step)
        ASSERT_LT(step, 1000);
    // Set up after the reading ahead, which needs the table. From here on a rule that read
    // DEPARTMENT would be refused by the database and return its error, so a pass means the codes
    // already read were enough.
    const TableUnread unread("DEPARTMENT");
    EXPECT_EQ(rules::department(companyDb(), RowValues{{col::DEPARTMENTID, QStringLiteral("UUS")}}), std::nullopt);
}

namespace {

// A way the codes are read on a connection before it closes.
struct ReadOnClosed {
    const char *name;
    std::function<void(const QSqlDatabase &)> read;
};

const ReadOnClosed kReadOnClosed[] = {
    {"Checked",
     [](const QSqlDatabase &db) {
         EXPECT_EQ(rules::department(db, RowValues{{col::DEPARTMENTID, QStringLiteral("UUS")}}), std::nullopt);
     }},
    {"SubCodesCounted",
     [](const QSqlDatabase &db) {
         // Checks that the count could be made, not what it is. This reads the codes of ACCTYPE
         // for scheme B, so it covers codes other than those of the departments.
         EXPECT_TRUE(rules::subCodes(db, col::ACCTYPE, col::ROWNO, QVariant(), QStringLiteral("1"), QStringLiteral("B")));
     }},
    {"ReadAheadOneStep",
     [](const QSqlDatabase &db) { EXPECT_EQ(codeforms::readAhead(db, kDepartments, 1), codeforms::Reading::More); }},
    {"CheckedInATransactionLeftOpen",
     [](const QSqlDatabase &db) {
         // transaction() is not const, so it is called on a copy; copies of a QSqlDatabase share
         // one connection. The transaction stays open on purpose, so that the connection closes in
         // the middle of it.
         EXPECT_TRUE(QSqlDatabase(db).transaction());
         EXPECT_EQ(rules::department(db, RowValues{{col::DEPARTMENTID, QStringLiteral("YLD")}}), kExists + QStringLiteral("YLD"));
     }},
};

} // namespace

// The codes kept for a connection go when it closes: every company opened,
// every connection a backup or a check opens, would otherwise keep its
// codes for as long as the program runs. The connections of their own read
// the books with the company closed: while it is open its connection holds
// them, and no other reads them.
TEST_F(RulesTest, AClosedConnectionsCodesGoWithIt)
{
    closeCompanyDb();
    for (const ReadOnClosed &c : kReadOnClosed) {
        // Counted anew for each way of reading, so what is expected does not depend on the ways
        // that ran before.
        const int before = codeforms::connectionsHeld();
        const QString name = QStringLiteral("codes-") + QString::fromLatin1(c.name);
        {
            // The inner block ends the life of db before removeDatabase is called; Qt warns about
            // a connection still in use when a handle to it exists at that point.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(company->path());
            ASSERT_TRUE(db.open()) << c.name;
            c.read(db);
            // Makes sure the codes were really kept before the close. Without this, the count
            // after it would be right even if nothing had ever been held.
            EXPECT_EQ(codeforms::connectionsHeld(), before + 1) << c.name;
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        EXPECT_EQ(codeforms::connectionsHeld(), before) << c.name;
    }
    // The books opened and closed again, as another company is opened.
    const int closed = codeforms::connectionsHeld();
    // Three rounds make a leak visible: codes left behind by one round would raise the count in
    // the next above closed + 1.
    for (int opened = 0; opened < 3; ++opened) {
        ASSERT_TRUE(openCompanyDb(company->path()));
        EXPECT_EQ(rules::department(companyDb(), RowValues{{col::DEPARTMENTID, QStringLiteral("UUS")}}), std::nullopt);
        EXPECT_EQ(codeforms::connectionsHeld(), closed + 1);
        closeCompanyDb();
    }
    EXPECT_EQ(codeforms::connectionsHeld(), closed);
    // Leaves the company open again, as the test found it.
    ASSERT_TRUE(openCompanyDb(company->path()));
}

namespace {

struct EditorCodes {
    const char *name;
    // A function and not a ready editor, because the table is built before main runs, when there
    // is no QApplication and a widget cannot be created yet.
    std::function<std::unique_ptr<ListEditor>()> make;
    codeforms::Codes codes;
};

// The codes of the balance rows name REPORT as a third column, since ACCTYPE holds several schemes
// and a code is unique within one of them.
const EditorCodes kEditorCodes[] = {
    {"Departments", [] { return std::make_unique<DepartmentDlg>(); }, kDepartments},
    {"Projects", [] { return std::make_unique<ProjectDlg>(); }, {col::PROJECT, col::PROJECTID}},
    {"Clients", [] { return std::make_unique<ClientDlg>(); }, {col::CLIENT, col::CLIENTID}},
    {"Items", [] { return std::make_unique<ItemDlg>(); }, {col::ITEMS, col::ITEMID}},
    {"Accounts", [] { return std::make_unique<AccountDlg>(); }, {col::ACCOUNTS, col::ACCOUNT}},
    {"Taxes", [] { return std::make_unique<TaxDlg>(); }, {col::TAX, col::TAXID}},
    {"BalanceRows", [] { return std::make_unique<BalanceDlg>(QStringLiteral("B")); }, {col::ACCTYPE, col::ROWNO, col::REPORT}},
};

void PrintTo(const EditorCodes &e, std::ostream *os) { *os << e.name; }

class EditorReadsAhead : public MasterDataTest, public ::testing::WithParamInterface<EditorCodes> {};

} // namespace

// Each editor whose rules look codes up reads them ahead while it is open.
TEST_P(EditorReadsAhead, ItsCodesAreReadOnceItIdles)
{
    const EditorCodes &e = GetParam();
    std::unique_ptr<ListEditor> dlg = e.make();
    dlg->show();
    // Checked before the loop, which would otherwise be skipped without a word if the editor never
    // began to read.
    EXPECT_TRUE(readingCodes(*dlg));
    // The reading moves on as events are processed, so the loop keeps the event queue running
    // until the editor says it has finished. The limit stops an editor that never does.
    for (int step = 0; readingCodes(*dlg); ++step) {
        ASSERT_LT(step, 100000);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Asks for the same codes on the same connection. Done means that nothing was left to read;
    // More would mean that the editor stopped early or had read other codes.
    EXPECT_EQ(codeforms::readAhead(companyDb(), e.codes, 1), codeforms::Reading::Done);
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorReadsAhead, ::testing::ValuesIn(kEditorCodes),
                         [](const ::testing::TestParamInfo<EditorCodes> &param) { return std::string(param.param.name); });
