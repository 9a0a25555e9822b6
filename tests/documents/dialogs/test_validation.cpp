// The rules a document must pass before it is saved, in their order, with
// their exact messages, on the small-company template's chart.

#include "docfixture.h"

#include "documents/validation.h"
#include "core/convert.h"

#include <functional>

namespace {

// Runs DocumentStore's check on documents that break one rule or two at a time, and compares the
// message and the row it blames. SetUp makes some accounts demand a department or project, valid()
// builds a document that satisfies those demands, and a test spoils a fresh copy before passing it
// to check(). Where two faults are present, the expected message fixes which rule comes first. The
// accounts set up here and the values valid() fills in depend on each other, so changing either
// shifts the expected results.
class Validation : public DocCompanyTest {
protected:
    void SetUp() override
    {
        DocCompanyTest::SetUp();
        // 1200 needs a department, 4000 a project, 5000 a department,
        // 1430 a project; 2300 (sales VAT) stays free for now.
        ASSERT_TRUE(company->execAll({
            QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1' where ACCOUNT in ('1200', '5000')"),
            QStringLiteral("update ACCOUNTS set PROJECTCHECK = '1' where ACCOUNT in ('1200', '4000', '1430')"),
        }));
        // Has to follow the base SetUp, which provides the company. The valid sales and issues
        // below take KAUP out of this stock, 2 per row.
        setStock(QStringLiteral("KAUP"), 10, 300);
    }

    // A sales invoice that passes every rule.
    TradeDocument valid(const QString &type = QStringLiteral("A"))
    {
        TradeDocument d = newDoc(type, QStringLiteral("OSTJA"), QStringLiteral("1200"));
        // Account 1200 checks both department and project, so the header needs the two of them;
        // clearing either one gives a refusal in the cases below.
        d.header.DEPARTMENTID = QStringLiteral("YLD");
        d.header.PROJECTID = QStringLiteral("P001");
        DocRow r = itemRow(type, QStringLiteral("KAUP"), 2, 50);
        // The row's department serves cost account 5000 and its project serves 4000 or 1430.
        // Without them the unspoiled document would already be refused.
        r.DEPARTMENTID = QStringLiteral("MYYK");
        r.PROJECTID = QStringLiteral("P001");
        // Two identical rows let the tests tell which one is blamed: spoiling rows[1] must report
        // row 1, not 0.
        d.rows.push_back(r);
        d.rows.push_back(r);
        // Comes last so that it sees both rows. Tests change the document afterwards without
        // calling it again, so a changed field stands beside figures worked out before the change.
        finish(d);
        return d;
    }

    // Returns the refusal's message, or an empty string when the document passes. The optional row
    // receives the index of the blamed row, -1 when the refusal concerns the header, a tax row or
    // the total, and -2 when there is no refusal at all.
    QString check(const TradeDocument &d, int *row = nullptr)
    {
        const std::optional<store::Refusal> f = DocumentStore(companyDb()).check(d);
        if (row)
            *row = f ? f->row : -2;
        return f ? f->message : QString();
    }
};

TEST_F(Validation, MessagesInOrder)
{
    struct Case {
        const char *what;
        std::function<void(TradeDocument &)> change;
        QString message;
        int row;
    };
    // An error value, as a field holds when its text could not be read. It differs from an empty
    // QVariant, and the cases expect the field's label followed by this text instead of the "must
    // be filled" message.
    const QVariant typo = MakeError(QStringLiteral("Sisestatud vigane väärtus!"));
    const Case cases[] = {
        {"valid", [](TradeDocument &) {}, QString(), -2},
        {"no entry date and no client: only the date",
         [](TradeDocument &d) {
             // Both fields are emptied but one message is expected, which fixes the date rule
             // ahead of the client rule.
             d.header.TRDATE = QVariant();
             d.header.CLIENTID = QVariant();
         },
         QStringLiteral("Kande kuupäev peab olema täidetud"), -1},
        {"entry date a typo: named, not taken for an empty one", [&](TradeDocument &d) { d.header.TRDATE = typo; },
         QStringLiteral("Kande kp: Sisestatud vigane väärtus!"), -1},
        {"no client", [](TradeDocument &d) { d.header.CLIENTID = QString(); }, QStringLiteral("Klient peab olema täidetud"), -1},
        {"no header account", [](TradeDocument &d) { d.header.ACCOUNT = QVariant(); },
         QStringLiteral("Päise konto peab olema täidetud"), -1},
        {"header account text matching no account", [&](TradeDocument &d) { d.header.ACCOUNT = typo; },
         QStringLiteral("Konto: Sisestatud vigane väärtus!"), -1},
        {"header account not in the chart", [](TradeDocument &d) { d.header.ACCOUNT = QStringLiteral("9999"); },
         QStringLiteral("Päise konto peab olema täidetud"), -1},
        {"header department", [](TradeDocument &d) { d.header.DEPARTMENTID = QVariant(); },
         QStringLiteral("Päise kontol peab olema Osakond: 1200"), -1},
        {"header project", [](TradeDocument &d) { d.header.PROJECTID = QVariant(); },
         QStringLiteral("Päise kontol peab olema Projekt: 1200"), -1},
        {"second row without account", [](TradeDocument &d) { d.rows[1].ACCOUNT = QVariant(); },
         QStringLiteral("Rea konto peab olema täidetud"), 1},
        {"row account not in the chart", [](TradeDocument &d) { d.rows[1].ACCOUNT = QStringLiteral("9999"); },
         QStringLiteral("Rea konto peab olema täidetud"), 1},
        {"second row without project on 4000", [](TradeDocument &d) { d.rows[1].PROJECTID = QVariant(); },
         QStringLiteral("Kontol peab olema Projekt: 4000"), 1},
        {"first row's problem first",
         [](TradeDocument &d) {
             // The account rule on row 0 must win over the project rule on row 1, although the
             // later row is spoiled first here.
             d.rows[1].PROJECTID = QVariant();
             d.rows[0].ACCOUNT = QVariant();
         },
         QStringLiteral("Rea konto peab olema täidetud"), 0},
        {"cost account 5000 wants a department", [](TradeDocument &d) { d.rows[0].DEPARTMENTID = QVariant(); },
         QStringLiteral("Kontol peab olema Osakond: 5000"), 0},
        {"no cost: cost and stock accounts not checked",
         [](TradeDocument &d) {
             // The same missing department is refused in the case above. With a cost of 0 nothing
             // is posted to 5000, so its demand for a department does not apply.
             d.rows[0].DEPARTMENTID = QVariant();
             d.rows[0].COST = 0.0;
         },
         QString(), -2},
        {"deleted rows are not checked",
         [](TradeDocument &d) {
             // An empty account on row 1 is refused earlier in the table; marking the row for
             // deletion is what lets the document pass.
             d.rows[1].ACCOUNT = QVariant();
             d.rows[1].state = RowToDelete;
         },
         QString(), -2},
        {"tax row without account", [](TradeDocument &d) { d.taxRows[0].ACCOUNT = QVariant(); },
         QStringLiteral("Maksurea konto peab olema täidetud"), -1},
        {"tax account wants a department", [](TradeDocument &d) { d.taxRows[0].ACCOUNT = QStringLiteral("5000"); },
         QStringLiteral("Maksurea kontol ei saa olla osakonda 5000"), -1},
        {"tax account wants a project", [](TradeDocument &d) { d.taxRows[0].ACCOUNT = QStringLiteral("1430"); },
         QStringLiteral("Maksurea kontol ei saa olla projekti: 1430"), -1},
        {"deleted tax row not checked",
         [](TradeDocument &d) {
             d.taxRows[0].ACCOUNT = QVariant();
             d.taxRows[0].state = RowToDelete;
         },
         QString(), -2},
        // Fields holding text that does not read come first, named: every
        // later rule would take them for empty and blame another field.
        {"a due date that is no date", [](TradeDocument &d) { d.header.DUEDATE = MakeError(QStringLiteral("Vigane kuupäev")); },
         QStringLiteral("Tähtaeg: Vigane kuupäev"), -1},
        {"before every other rule",
         [](TradeDocument &d) {
             // A missing client alone is refused as well, so the expected due date message proves
             // that unreadable fields are looked at first.
             d.header.DUEDATE = MakeError(QStringLiteral("Vigane kuupäev"));
             d.header.CLIENTID = QVariant();
         },
         QStringLiteral("Tähtaeg: Vigane kuupäev"), -1},
        {"a document date that is no date, the entry date left",
         [](TradeDocument &d) {
             d.header.DOCDATE = MakeError(QStringLiteral("Vigane kuupäev"));
             d.header.ACCOUNT = QVariant();
         },
         QStringLiteral("Dok kp: Vigane kuupäev"), -1},
        {"a project that matches nothing where the account needs one", [&](TradeDocument &d) { d.header.PROJECTID = typo; },
         QStringLiteral("Projekt: Sisestatud vigane väärtus!"), -1},
        {"an entry number that is no number",
         [](TradeDocument &d) { d.header.ENTRYNO = MakeError(QStringLiteral("Vigane number")); },
         QStringLiteral("Kande nr: Vigane number"), -1},
        // The total is one entry and the stored TOTALSUM: past the amount
        // limit neither holds every cent.
        {"a total past the amount limit", [](TradeDocument &d) { d.rows[0].SUM = 999999999999.0; },
         QStringLiteral("Dokumendi summa on liiga suur"), -1},
    };
    // Each case starts from a new valid document, so changes do not add up. The trace names the
    // failing case, since the loop body is shared.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TradeDocument d = valid();
        c.change(d);
        int row = 0;
        EXPECT_EQ(check(d, &row), c.message);
        EXPECT_EQ(row, c.row);
    }
}

// A chart that does not read says nothing about an account: the check stops
// with the database's error instead of passing the document.
TEST_F(Validation, FailedChartReadStopsTheCheck)
{
    // Built while ACCOUNTS still exists, so that the rename affects the check and not the making
    // of the document.
    const TradeDocument d = valid();
    ASSERT_TRUE(company->exec(QStringLiteral("alter table ACCOUNTS rename to ACCOUNTS_OLD")));
    const QString message = check(d);
    // The text comes from the database, so the test looks for its opening mark and the table's
    // name instead of the full wording.
    EXPECT_TRUE(message.startsWith(QStringLiteral("[* "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("ACCOUNTS"))) << message.toStdString();
}

TEST_F(Validation, StockDocumentsNeedAClientAndOnlyIssuesCheckCostAccounts)
{
    TradeDocument issue = valid(QStringLiteral("C"));
    issue.header.CLIENTID = QVariant();
    EXPECT_EQ(check(issue), QStringLiteral("Klient peab olema täidetud"));

    // Rebuilt because the missing client would otherwise be reported before the row's department
    // is reached.
    issue = valid(QStringLiteral("C"));
    issue.rows[0].DEPARTMENTID = QVariant();
    EXPECT_EQ(check(issue), QStringLiteral("Kontol peab olema Osakond: 5000"));

    // On a receipt the row's account is the stock account 1430; its cost
    // lines do not exist, so no cost account is checked.
    TradeDocument receipt = valid(QStringLiteral("D"));
    // Guards the premise of the next check. Account 1430 asks for a project but no department, so
    // clearing the department can pass; if 5000 were checked too, the receipt would be refused as
    // the issue was.
    ASSERT_EQ(receipt.rows[0].ACCOUNT.toString(), QStringLiteral("1430"));
    receipt.rows[0].DEPARTMENTID = QVariant();
    EXPECT_EQ(check(receipt), QString());
}

TEST_F(Validation, GoodsLeavingStockNeedTheItemsCostAndStockAccounts)
{
    // A goods row whose item lacks either account would move the item's
    // value in ITEMS while its entries post nothing.
    const struct {
        const char *type;
        // The ITEMS column set to NULL for the case; its name is put straight into the update
        // statement.
        const char *emptied;
        const char *message;
    } cases[] = {
        {"A", "CACCOUNT", "Artiklil puudub kulukonto: KAUP"},
        {"A", "SACCOUNT", "Artiklil puudub laokonto: KAUP"},
        {"C", "CACCOUNT", "Artiklil puudub kulukonto: KAUP"},
        {"C", "SACCOUNT", "Artiklil puudub laokonto: KAUP"},
    };
    for (const auto &c : cases) {
        // Restores both accounts first, since the previous case left one of them empty and its
        // message could hide the one expected now.
        ASSERT_TRUE(company->exec(QStringLiteral("update ITEMS set CACCOUNT = '5000', SACCOUNT = '1430' where ITEMID = 'KAUP'")));
        ASSERT_TRUE(
            company->exec(QStringLiteral("update ITEMS set %1 = NULL where ITEMID = 'KAUP'").arg(QLatin1String(c.emptied))));
        const QString before = stock(QStringLiteral("KAUP"));
        // Made after the update, so that rows built from the item can carry the emptied account.
        TradeDocument d = valid(QString::fromLatin1(c.type));
        // Starts at the value that means no refusal, so the 0 expected below must have come from
        // the check. Both rows share the fault and the first is blamed.
        int row = -2;
        EXPECT_EQ(check(d, &row), QString::fromUtf8(c.message)) << c.type << c.emptied;
        EXPECT_EQ(row, 0);
        // A refused check must leave the item's stock as it was.
        EXPECT_EQ(stock(QStringLiteral("KAUP")), before);
        // A code the chart does not hold is no account either.
        d.rows[0].CACCOUNT = d.rows[1].CACCOUNT = QStringLiteral("9999");
        // In the SACCOUNT cases both accounts are now unusable, and the cost account is still the
        // one named, so it is checked before the stock account.
        EXPECT_EQ(check(d), QStringLiteral("Artiklil puudub kulukonto: KAUP")) << c.type;
    }
    // Purchases and receipts post the row to its own account, which the row rule already requires.
    ASSERT_TRUE(company->exec(QStringLiteral("update ITEMS set CACCOUNT = NULL, SACCOUNT = '1430' where ITEMID = 'KAUP'")));
    // The missing cost account that stops a sale or an issue does not stop a receipt.
    EXPECT_EQ(check(valid(QStringLiteral("D"))), QString());
}

} // namespace
