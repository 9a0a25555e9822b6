// Every store's save refuses what its own check refuses, whoever calls it:
// the check's message, the company file byte for byte as it was, the
// document in memory as it was. A warning the check gives (a later document,
// unbalanced opening balances) does not stop the save: it is the editor's.

#include "data/globals.h"
#include "documents/docstore.h"
#include "documents/validation.h"
#include "fixedassets/deprecdoc.h"
#include "journal/accountinit.h"
#include "journal/journalstore.h"
#include "payments/paymentstore.h"
#include "stock/iteminitdoc.h"
#include "support/tempcompany.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A document given to its store: what the store's check says of it, and
// its save and id as the test runs them.
struct Attempt {
    QString checked; // the check's refusal; empty when it passes
    QString warning; // what the editor shows and saves after
    std::function<bool(QString &error)> save;
    std::function<qint64()> id;
};

bool saveDoc(auto &store, auto &doc, QString &error) { return store.save(doc, &error); }

bool saveDoc(DeprecDocStore &store, DeprecDocument &doc, QString &error)
{
    if (store.save(doc))
        return true;
    error = store.error();
    return false;
}

// Each check's refusal as its editor shows it.
QString refusalOf(const std::optional<ValidationFailure> &f) { return f ? f->message : QString(); }
QString refusalOf(const std::optional<JournalRefusal> &r) { return r ? r->message : QString(); }
QString refusalOf(const std::vector<AccountInitMessage> &messages)
{
    for (const AccountInitMessage &m : messages)
        if (m.refuses)
            return m.text;
    return QString();
}
QString refusalOf(const ItemInitCheck &c) { return c.failure; }
QString refusalOf(const DeprecCheck &c) { return c.refusal; }
// And its warning; the trade documents, payments and vouchers have none.
QString warningOf(const auto &) { return QString(); }
QString warningOf(const std::vector<AccountInitMessage> &messages)
{
    return messages.empty() || messages.front().refuses ? QString() : messages.front().text;
}
QString warningOf(const ItemInitCheck &c)
{
    return c.laterExists ? QStringLiteral("Hilisema seisuga saldod on olemas") : QString();
}
QString warningOf(const DeprecCheck &c) { return c.warning; }

// The check each editor runs before it saves.
auto checkOf(auto &store, const auto &doc) { return store.check(doc); }
auto checkOf(DocumentStore &, const TradeDocument &doc) { return validateDocument(doc, companyDb()); }
auto checkOf(PaymentStore &, const PaymentDocument &doc) { return validatePayment(doc, companyDb()); }

template <class Store, class Doc>
Attempt attempt(Store store, Doc doc)
{
    const auto check = checkOf(store, doc);
    auto held = std::make_shared<std::pair<Store, Doc>>(std::move(store), std::move(doc));
    return {refusalOf(check), warningOf(check), [held](QString &error) { return saveDoc(held->first, held->second, error); },
            [held] { return held->second.id; }};
}

const QDate kDate(2025, 3, 31);

// An account with a debit and a credit: a voucher's row or an opening balance.
template <class Row>
Row ledgerRow(const char *account, const QVariant &debit, const QVariant &credit)
{
    Row r;
    r.ACCOUNT = QString::fromLatin1(account);
    r.DSUM = debit;
    r.CSUM = credit;
    return r;
}
constexpr auto journalRow = &ledgerRow<JournalRow>;
constexpr auto openingRow = &ledgerRow<AccountInitRow>;

Attempt voucher(const QSqlDatabase &db, std::vector<JournalRow> rows)
{
    JournalStore store(db);
    JournalDocument doc = store.create(QStringLiteral("I"), kDate);
    doc.rows = std::move(rows);
    return attempt(store, doc);
}

TradeDocument purchase(const QSqlDatabase &db)
{
    TradeDocument doc = DocumentStore(db).create(QStringLiteral("B"), kDate);
    doc.header.DOCNO = QStringLiteral("O-17");
    doc.header.CLIENTID = QStringLiteral("TARNIJA");
    doc.header.ACCOUNT = QStringLiteral("2100");
    return doc;
}

ItemInitRow stockRow(const char *item, double amount, double sum)
{
    ItemInitRow r;
    r.ITEMID = QString::fromLatin1(item);
    r.AMOUNT = amount;
    r.SUM = sum;
    return r;
}

DeprecRow deprecRow(const char *asset, double sum, const char *expense, const char *accumulated)
{
    DeprecRow r;
    r.ITEMID = QString::fromLatin1(asset);
    r.SUM = sum;
    if (expense)
        r.CACCOUNT = QString::fromLatin1(expense);
    if (accumulated)
        r.SACCOUNT = QString::fromLatin1(accumulated);
    return r;
}

AccountInitDocument openingDoc(std::vector<AccountInitRow> rows)
{
    AccountInitDocument doc;
    doc.date = QDate(2025, 1, 1);
    doc.rows = std::move(rows);
    return doc;
}

ItemInitDoc stockDoc(const QDate &date, std::vector<ItemInitRow> rows)
{
    ItemInitDoc doc;
    doc.DOCDATE = date;
    doc.rows = std::move(rows);
    return doc;
}

DeprecDocument deprecDoc(const QString &date, std::vector<DeprecRow> rows)
{
    DeprecDocument doc;
    doc.DOCDATE = date;
    doc.rows = std::move(rows);
    return doc;
}

struct Case {
    const char *name;
    std::function<Attempt(const QSqlDatabase &)> make;
};

const Case kRefused[] = {
    {"trade document: a purchase row of a service item without an account",
     [](const QSqlDatabase &db) {
         TradeDocument doc = purchase(db);
         DocRow r;
         r.ITEMID = QStringLiteral("TEENUS");
         r.AMOUNT = 1.0;
         r.PRICE = 250.0;
         r.SUM = 250.0;
         doc.rows.push_back(r);
         return attempt(DocumentStore(db), doc);
     }},
    {"payment: the bank account a sum account",
     [](const QSqlDatabase &db) {
         PaymentStore store(db);
         PaymentDocument doc = store.create(QStringLiteral("E"), kDate);
         doc.header.CLIENTID = QStringLiteral("TARNIJA");
         doc.header.ACCOUNT = QStringLiteral("10");
         PayRow r;
         r.SUM = 250.0;
         r.ACCOUNT = QStringLiteral("2100");
         doc.rows.push_back(r);
         return attempt(store, doc);
     }},
    {"journal voucher: 10,00 debit against 9,99 credit",
     [](const QSqlDatabase &db) {
         return voucher(db, {journalRow("1010", 10.0, {}), journalRow("3000", {}, 9.99)});
     }},
    {"journal voucher: an account not in the chart",
     [](const QSqlDatabase &db) {
         return voucher(db, {journalRow("9999", 5.0, {}), journalRow("3000", {}, 5.0)});
     }},
    {"journal voucher: the sum account 10",
     [](const QSqlDatabase &db) {
         return voucher(db, {journalRow("10", 5.0, {}), journalRow("3000", {}, 5.0)});
     }},
    {"journal voucher: a stored one made unbalanced",
     [](const QSqlDatabase &db) {
         JournalStore store(db);
         JournalDocument doc = store.create(QStringLiteral("I"), kDate);
         doc.rows = {journalRow("1010", 10.0, {}), journalRow("3000", {}, 10.0)};
         QString error;
         EXPECT_TRUE(store.save(doc, &error)) << error.toStdString();
         doc.rows[1].CSUM = 9.99;
         doc.rows[1].state = RowChanged;
         return attempt(store, doc);
     }},
    {"account opening balances: an account not in the chart",
     [](const QSqlDatabase &db) {
         return attempt(AccountInitStore(db), openingDoc({openingRow("1010", 100.0, {}), openingRow("9999", {}, 100.0)}));
     }},
    {"stock opening balances: a service item",
     [](const QSqlDatabase &db) {
         return attempt(ItemInitStore(db), stockDoc(QDate(2025, 1, 1), {stockRow("KAUP", 2, 20), stockRow("TEENUS", 1, 50)}));
     }},
    {"depreciation document: a row without its expense account",
     [](const QSqlDatabase &db) {
         return attempt(DeprecDocStore(db), deprecDoc(QStringLiteral("2025-03-31"), {deprecRow("AUTO", 20, nullptr, "1721")}));
     }},
    {"depreciation document: a date that ends no month",
     [](const QSqlDatabase &db) {
         return attempt(DeprecDocStore(db), deprecDoc(QStringLiteral("2025-03-30"), {deprecRow("AUTO", 20, "5300", "1721")}));
     }},
};

class StoreRefusalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        ASSERT_TRUE(company.exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, "
                                                "DACCOUNT, CACCOUNT) values ('AUTO', 'Auto', 'SEADE', '2025-01-15', 1200, "
                                                "20, '1720', '1721', '5300')")));
        ASSERT_TRUE(openCompanyDb(company.path()));
    }
    void TearDown() override { closeCompanyDb(); }

    TempCompany company{QStringLiteral(LODREK_TEMPLATE_DIR "/naidis.db")};
};

TEST_F(StoreRefusalTest, EverySaveRefusesWhatItsCheckRefusesAndWritesNothing)
{
    for (const Case &c : kRefused) {
        SCOPED_TRACE(c.name);
        const Attempt a = c.make(companyDb());
        ASSERT_FALSE(a.checked.isEmpty());
        const qint64 idBefore = a.id();
        const QByteArray before = company.bytes();
        ASSERT_FALSE(before.isEmpty());
        QString error;
        EXPECT_FALSE(a.save(error));
        EXPECT_EQ(error.toStdString(), a.checked.toStdString());
        EXPECT_EQ(a.id(), idBefore);
        EXPECT_TRUE(company.bytes() == before);
    }
}

TEST_F(StoreRefusalTest, AWarningOfTheCheckDoesNotStopTheSave)
{
    const QSqlDatabase db = companyDb();
    // A later document of each kind, for the documents dated before it.
    ItemInitStore stock(db);
    ItemInitDoc laterStock = stockDoc(QDate(2025, 6, 30), {stockRow("KAUP", 1, 10)});
    QString error;
    ASSERT_TRUE(stock.save(laterStock, &error)) << error.toStdString();
    DeprecDocStore deprec(db);
    DeprecDocument laterDeprec = deprecDoc(QStringLiteral("2025-04-30"), {deprecRow("AUTO", 20, "5300", "1721")});
    ASSERT_TRUE(deprec.save(laterDeprec)) << deprec.error().toStdString();

    const struct {
        const char *name;
        Attempt attempt;
    } cases[] = {
        {"account opening balances that do not balance",
         attempt(AccountInitStore(db), openingDoc({openingRow("1010", 100.0, {}), openingRow("3000", {}, 90.0)}))},
        {"stock opening balances before a later document",
         attempt(stock, stockDoc(QDate(2025, 1, 1), {stockRow("KAUP", 2, 20)}))},
        {"a depreciation document before a later one",
         attempt(deprec, deprecDoc(QStringLiteral("2025-03-31"), {deprecRow("AUTO", 20, "5300", "1721")}))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.attempt.warning.isEmpty());
        ASSERT_TRUE(c.attempt.checked.isEmpty());
        QString why;
        EXPECT_TRUE(c.attempt.save(why)) << why.toStdString();
        EXPECT_GE(c.attempt.id(), 0);
    }
}

} // namespace
