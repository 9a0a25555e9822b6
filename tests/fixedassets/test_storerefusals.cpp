// Every store's save refuses what its own check refuses, whoever calls it:
// the check's message, the company file byte for byte as it was, the
// document in memory as it was. A warning the check gives (a later document,
// unbalanced opening balances) does not stop the save: it is the editor's.
//
// The check refuses what the document's editor refuses, with the editor's
// message: codes its look-up lists do not hold, numbers its fields do not
// read. It refuses no more: sound documents, new and edited, are written,
// and a code the stored document already held stands as the editor keeps
// it. A document another instance deleted meanwhile is not written, nor one
// whose stored row it deleted meanwhile.

#include "core/convert.h"
#include "data/globals.h"
#include "documents/docstore.h"
#include "documents/validation.h"
#include "fixedassets/deprecdoc.h"
#include "journal/accountinit.h"
#include "journal/journalstore.h"
#include "payments/paymentstore.h"
#include "stock/iteminitdoc.h"
#include "support/qtprinters.h"
#include "support/tempcompany.h"

#include <QDate>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A document given to its store: what the store's check says of it, and
// its save and id as the test runs them.
struct Attempt {
    QString checked; // the check's refusal; empty when it passes
    QString warning; // what the editor shows and saves after
    // Runs the real save on the document held by the attempt; on a refusal the store's message is
    // left in error. It can run long after the check, so a test can change the database in
    // between.
    std::function<bool(QString &error)> save;
    // Reads the id from the same held document that save works on, so after a save it shows the id
    // that document then has.
    std::function<qint64()> id;
};

// For stores whose save takes the message as an out parameter. Overload resolution prefers the
// plain function below for DeprecDocStore, so the rest of the tests can call saveDoc without
// asking which store they have.
bool saveDoc(auto &store, auto &doc, QString &error) { return store.save(doc, &error); }

bool saveDoc(DeprecDocStore &store, DeprecDocument &doc, QString &error)
{
    // This save reports only success or failure; the text must be fetched from store.error()
    // afterwards, and it is handed on so that the callers see one form for all stores.
    if (store.save(doc))
        return true;
    error = store.error();
    return false;
}

// Each check's refusal as its editor shows it, and its warning: the trade
// documents, payments and vouchers have none.
QStringList warningsOf(auto &docs, const auto &doc, std::optional<store::Refusal> &refusal)
{
    // The requires test is settled at compile time for each store: a check that accepts a warnings
    // list gets one, the others are called with the document alone, and the list then stays empty.
    // The refusal goes out through the reference because the return value carries the warnings.
    QStringList warnings;
    if constexpr (requires { docs.check(doc, &warnings); })
        refusal = docs.check(doc, &warnings);
    else
        refusal = docs.check(doc);
    return warnings;
}

// Takes store and document by value, so a later save works on a copy and the caller's document
// stays as it was. The check runs here at once, against the database as it is now, while the save
// waits until the test calls it.
template <class Store, class Doc>
Attempt attempt(Store docs, Doc doc)
{
    std::optional<store::Refusal> refusal;
    const QStringList warnings = warningsOf(docs, doc, refusal);
    // The check must come before this move, which empties docs and doc. The shared pointer lets
    // both lambdas, and copies of the Attempt, work on one store and one document; with separate
    // copies id() would not see what save() did to the document.
    auto held = std::make_shared<std::pair<Store, Doc>>(std::move(docs), std::move(doc));
    return {refusal ? refusal->message : QString(), warnings.value(0),
            [held](QString &error) { return saveDoc(held->first, held->second, error); }, [held] { return held->second.id; }};
}

// The day of the trade documents, payments and vouchers below. Depreciation documents give the
// same month end as text.
const QDate kDate(2025, 3, 31);

// An account with a debit and a credit: a voucher's row or an opening balance.
template <class Row>
Row ledgerRow(const char *account, const QVariant &debit, const QVariant &credit)
{
    // Passing {} for a side gives an empty QVariant, so a row of 10,00 debit is journalRow("1010",
    // 10.0, {}). The sides are QVariants rather than doubles so that a case can also put in text
    // that does not read as a number.
    Row r;
    r.ACCOUNT = QString::fromLatin1(account);
    r.DSUM = debit;
    r.CSUM = credit;
    return r;
}
// Plain function pointers to the two instances: they shorten the calls below and still accept {}
// as an argument, since the parameter types are fixed.
constexpr auto journalRow = &ledgerRow<JournalRow>;
constexpr auto openingRow = &ledgerRow<AccountInitRow>;

Attempt voucher(const QSqlDatabase &db, std::vector<JournalRow> rows)
{
    JournalStore store(db);
    JournalDocument doc = store.create(QStringLiteral("I"), kDate);
    doc.rows = std::move(rows);
    return attempt(store, doc);
}

// The header of a sound purchase without rows. The caller adds the rows and, where the totals
// matter, calls docCalc::recalcTotals after that.
TradeDocument purchase(const QSqlDatabase &db)
{
    TradeDocument doc = DocumentStore(db).create(QStringLiteral("B"), kDate);
    doc.header.DOCNO = QStringLiteral("O-17");
    doc.header.CLIENTID = QStringLiteral("TARNIJA");
    doc.header.ACCOUNT = QStringLiteral("2100");
    return doc;
}

// The sum is the value of the whole row, not a unit price: stockRow("KAUP", 2, 20) is 2 pieces
// worth 20 together. Nothing here ties the two figures to each other.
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
    // A null pointer leaves the account as a default row has it, which is how a case builds a row
    // with one of its two accounts not filled in.
    if (expense)
        r.CACCOUNT = QString::fromLatin1(expense);
    if (accumulated)
        r.SACCOUNT = QString::fromLatin1(accumulated);
    return r;
}

// Opening balances dated 1 January 2025, filled in directly and not through a create call of the
// store. The rows need not balance: a difference gives a warning, not a refusal.
AccountInitDocument openingDoc(std::vector<AccountInitRow> rows)
{
    AccountInitDocument doc;
    doc.date = QDate(2025, 1, 1);
    doc.rows = std::move(rows);
    return doc;
}

// The date is a parameter because one test needs a document of 30 June to stand after one of 1
// January.
ItemInitDoc stockDoc(const QDate &date, std::vector<ItemInitRow> rows)
{
    ItemInitDoc doc;
    doc.DOCDATE = date;
    doc.rows = std::move(rows);
    return doc;
}

// The date is text in year-month-day form here, where the other documents take a QDate.
DeprecDocument deprecDoc(const QString &date, std::vector<DeprecRow> rows)
{
    DeprecDocument doc;
    doc.DOCDATE = date;
    doc.rows = std::move(rows);
    return doc;
}

// One document that must be refused. The name goes into the test's trace, and the message is UTF-8
// text compared whole, so a field label in front of it counts as well.
struct Case {
    const char *name;
    const char *message; // the editor's
    // Builds the document in the given database and checks it. It may store something first, so
    // the test has to call it before it takes its picture of the company file.
    std::function<Attempt(const QSqlDatabase &)> make;
};

const char *const kNotInList = "Sisestatud vigane väärtus!";
const char *const kNotANumber = "Vigane number";
constexpr double kPastLimit = 2e12; // past the amount limit either way

// A row of a purchase: the sum is amount times price, so a negative amount gives a negative sum,
// and the cost equals the price. A sales row has to replace the account and the cost afterwards.
DocRow goodsRow(const char *item, double amount, double price)
{
    DocRow r;
    r.ITEMID = QString::fromLatin1(item);
    r.AMOUNT = amount;
    r.PRICE = price;
    r.SUM = amount * price;
    r.ACCOUNT = QStringLiteral("1430");
    r.COST = price;
    return r;
}

// A purchase of goods with one change.
Attempt purchaseWith(const QSqlDatabase &db, const std::function<void(TradeDocument &)> &change)
{
    TradeDocument doc = purchase(db);
    doc.rows.push_back(goodsRow("KAUP", 2, 10));
    // The change comes after the sound row, so it can alter or replace the rows, and before the
    // totals, so the header total belongs to the rows that are checked. A case then differs from a
    // sound purchase in the one thing it names.
    change(doc);
    docCalc::recalcTotals(doc);
    return attempt(DocumentStore(db), doc);
}

// The account is the one the row posts to; the bank account stands in the payment's header.
PayRow payRow(double sum, const char *account)
{
    PayRow r;
    r.SUM = sum;
    r.ACCOUNT = QString::fromLatin1(account);
    return r;
}

// A bank payment order to the supplier with one change.
Attempt paymentWith(const QSqlDatabase &db, const std::function<void(PaymentDocument &)> &change)
{
    PaymentStore store(db);
    PaymentDocument doc = store.create(QStringLiteral("E"), kDate);
    doc.header.CLIENTID = QStringLiteral("TARNIJA");
    doc.header.ACCOUNT = QStringLiteral("1010");
    doc.rows.push_back(payRow(250, "2100"));
    // No total is worked out here, unlike for a trade document. The PaymentRow entry of kCopies
    // shows the stored TOTALSUM following the rows when a payment is saved.
    change(doc);
    return attempt(store, doc);
}

// Takes a row of any kind and returns it with the codes set; a null pointer leaves that code
// alone, so a project can be set without a department.
template <class Row>
Row withDimensions(Row r, const char *department, const char *project = nullptr)
{
    if (department)
        r.DEPARTMENTID = QString::fromLatin1(department);
    // Compiles the project part only for row types that have such a field. For the others a
    // project passed in is dropped without a word, so such a case would test nothing.
    if constexpr (requires { r.PROJECTID; })
        if (project)
            r.PROJECTID = QString::fromLatin1(project);
    return r;
}

// All these cases run in order in one test on one company file. What a case stores while it is
// built, such as the sound voucher or the sales invoice 500, is still there for the cases after
// it, so a new case must not reuse its ID.
const Case kRefused[] = {
    {"trade document: a purchase row of a service item without an account", "Rea konto peab olema täidetud",
     [](const QSqlDatabase &db) {
         // Built by hand because goodsRow would fill in the account, and the empty account is what
         // has to be refused.
         TradeDocument doc = purchase(db);
         DocRow r;
         r.ITEMID = QStringLiteral("TEENUS");
         r.AMOUNT = 1.0;
         r.PRICE = 250.0;
         r.SUM = 250.0;
         doc.rows.push_back(r);
         return attempt(DocumentStore(db), doc);
     }},
    {"payment: the bank account a sum account", kNotInList,
     [](const QSqlDatabase &db) {
         PaymentStore store(db);
         PaymentDocument doc = store.create(QStringLiteral("E"), kDate);
         doc.header.CLIENTID = QStringLiteral("TARNIJA");
         // The document is otherwise the one paymentWith makes with account 1010, so the refusal
         // can come from the header account alone.
         doc.header.ACCOUNT = QStringLiteral("10");
         PayRow r;
         r.SUM = 250.0;
         r.ACCOUNT = QStringLiteral("2100");
         doc.rows.push_back(r);
         return attempt(store, doc);
     }},
    {"journal voucher: 10,00 debit against 9,99 credit", "Deebet ja kreedit peavad olema tasakaalus",
     [](const QSqlDatabase &db) {
         // One cent of difference, 10,00 - 9,99 = 0,01, is already enough for a refusal.
         return voucher(db, {journalRow("1010", 10.0, {}), journalRow("3000", {}, 9.99)});
     }},
    {"journal voucher: an account not in the chart", kNotInList,
     [](const QSqlDatabase &db) {
         // Both sides are 5,00, so the balance holds and the unknown account is what must be
         // reported.
         return voucher(db, {journalRow("9999", 5.0, {}), journalRow("3000", {}, 5.0)});
     }},
    {"journal voucher: the sum account 10", kNotInList,
     [](const QSqlDatabase &db) {
         return voucher(db, {journalRow("10", 5.0, {}), journalRow("3000", {}, 5.0)});
     }},
    {"journal voucher: a stored one made unbalanced", "Deebet ja kreedit peavad olema tasakaalus",
     [](const QSqlDatabase &db) {
         JournalStore store(db);
         JournalDocument doc = store.create(QStringLiteral("I"), kDate);
         doc.rows = {journalRow("1010", 10.0, {}), journalRow("3000", {}, 10.0)};
         QString error;
         // The voucher has to be stored once so that the check meets an existing document. EXPECT
         // rather than ASSERT, because ASSERT returns without a value and this lambda must return
         // an Attempt.
         EXPECT_TRUE(store.save(doc, &error)) << error.toStdString();
         // Changes one side of a balanced pair and marks the row as the editor would: 10,00 debit
         // now stands against 9,99 credit.
         doc.rows[1].CSUM = 9.99;
         doc.rows[1].state = RowChanged;
         return attempt(store, doc);
     }},
    {"account opening balances: an account not in the chart", "Ei leia sellist kontot",
     [](const QSqlDatabase &db) {
         // The amounts are equal, 100 on each side, so no warning about the balance mixes with the
         // refusal.
         return attempt(AccountInitStore(db), openingDoc({openingRow("1010", 100.0, {}), openingRow("9999", {}, 100.0)}));
     }},
    {"stock opening balances: a service item", "Pole kaubaartikkel",
     [](const QSqlDatabase &db) {
         // A sound goods row stands first, so the check has to go on to the second row to find the
         // service item.
         return attempt(ItemInitStore(db), stockDoc(QDate(2025, 1, 1), {stockRow("KAUP", 2, 20), stockRow("TEENUS", 1, 50)}));
     }},
    {"depreciation document: a row without its expense account", "Põhivara kulumi kontod peavad olema täidetud AUTO",
     [](const QSqlDatabase &db) {
         // The message ends with the code of the asset whose row is at fault, here AUTO.
         return attempt(DeprecDocStore(db), deprecDoc(QStringLiteral("2025-03-31"), {deprecRow("AUTO", 20, nullptr, "1721")}));
     }},
    {"depreciation document: a date that ends no month", "Lõpukuupäev peab olema kuu lõpukuupäev",
     [](const QSqlDatabase &db) {
         // The row is sound and 30 March is one day short of the month's end, so the date alone is
         // refused.
         return attempt(DeprecDocStore(db), deprecDoc(QStringLiteral("2025-03-30"), {deprecRow("AUTO", 20, "5300", "1721")}));
     }},

    // What the editors' look-up lists and number fields refuse.
    {"trade document: the header account a sum account", "Konto: Sisestatud vigane väärtus!",
     [](const QSqlDatabase &db) { return purchaseWith(db, [](TradeDocument &d) { d.header.ACCOUNT = QStringLiteral("21"); }); }},
    {"trade document: a goods row posting to the sum account 14", kNotInList,
     [](const QSqlDatabase &db) { return purchaseWith(db, [](TradeDocument &d) { d.rows[0].ACCOUNT = QStringLiteral("14"); }); }},
    {"trade document: an item not in the item list", kNotInList,
     [](const QSqlDatabase &db) {
         // Only the code changes; amount, price and account stay those of the sound row, and the
         // refusal is the bare list message.
         return purchaseWith(db, [](TradeDocument &d) { d.rows[0].ITEMID = QStringLiteral("EIOLE"); });
     }},
    {"trade document: a tax code not in the tax list", kNotInList,
     [](const QSqlDatabase &db) { return purchaseWith(db, [](TradeDocument &d) { d.rows[0].TAXID = QStringLiteral("99"); }); }},
    {"trade document: a client that does not exist", "Klient: Sisestatud vigane väärtus!",
     [](const QSqlDatabase &db) {
         // A header field's refusal begins with the field's label, here "Klient: ", while a wrong
         // code in a row gives the bare list message.
         return purchaseWith(db, [](TradeDocument &d) { d.header.CLIENTID = QStringLiteral("EIOLE"); });
     }},
    {"trade document: a header department that does not exist", "Osakond: Sisestatud vigane väärtus!",
     [](const QSqlDatabase &db) {
         return purchaseWith(db, [](TradeDocument &d) { d.header.DEPARTMENTID = QStringLiteral("EIOLE"); });
     }},
    {"trade document: a header project that does not exist", "Projekt: Sisestatud vigane väärtus!",
     [](const QSqlDatabase &db) {
         return purchaseWith(db, [](TradeDocument &d) { d.header.PROJECTID = QStringLiteral("EIOLE"); });
     }},
    {"trade document: a row department that does not exist", kNotInList,
     [](const QSqlDatabase &db) {
         return purchaseWith(db, [](TradeDocument &d) { d.rows[0].DEPARTMENTID = QStringLiteral("EIOLE"); });
     }},
    {"trade document: a row project that does not exist", kNotInList,
     [](const QSqlDatabase &db) {
         return purchaseWith(db, [](TradeDocument &d) { d.rows[0].PROJECTID = QStringLiteral("EIOLE"); });
     }},
    {"trade document: rows of 2e12 and -2e12, the total within the limit", "Rea summa on liiga suur",
     [](const QSqlDatabase &db) {
         return purchaseWith(db, [](TradeDocument &d) {
             // The sums are 2000 × 1e9 = 2e12 and -2000 × 1e9 = -2e12, which add up to 0. A check
             // of the total alone would pass them, so each row's sum has to be looked at by
             // itself.
             d.rows = {goodsRow("KAUP", 2000, kPastLimit / 2000), goodsRow("KAUP", -2000, kPastLimit / 2000)};
         });
     }},
    {"trade document: a quantity that does not read", kNotANumber,
     [](const QSqlDatabase &db) { return purchaseWith(db, [](TradeDocument &d) { d.rows[0].AMOUNT = QStringLiteral("2a"); }); }},
    {"trade document: an entry number that does not read", "Kande nr: Vigane number",
     [](const QSqlDatabase &db) { return purchaseWith(db, [](TradeDocument &d) { d.header.ENTRYNO = QStringLiteral("12a"); }); }},
    {"payment: a client that does not exist", "Klient peab olema täidetud",
     [](const QSqlDatabase &db) {
         // An unknown client in a payment is refused as a client not filled in; a trade document
         // with the same code gets the list message.
         return paymentWith(db, [](PaymentDocument &d) { d.header.CLIENTID = QStringLiteral("EIOLE"); });
     }},
    {"payment: a row naming an invoice that is not there", "Dokument 9999 puudub",
     [](const QSqlDatabase &db) {
         return paymentWith(db, [](PaymentDocument &d) {
             // The refusal quotes the number in IDOCID, 9999, and not the invoice number O-17
             // given beside it.
             d.rows[0].IDOCID = qint64(9999);
             d.rows[0].IDOCNO = QStringLiteral("O-17");
         });
     }},
    {"payment: a payment order naming a sales invoice", "Dokument 500 puudub",
     [](const QSqlDatabase &db) {
         // The invoice does exist, with the payment's own client, but it is of type A, a sales
         // invoice, and the payment order is of type E. The check must answer as if there were no
         // such document, so looking up the ID alone is not enough.
         QSqlQuery sale(db);
         EXPECT_TRUE(sale.exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, CLIENTID, ACCOUNT, TOTALSUM, PAYSUM) "
                                              "values (500, 'A', 'M-1', 'TARNIJA', '1200', 100, 100)")));
         return paymentWith(db, [](PaymentDocument &d) { d.rows[0].IDOCID = qint64(500); });
     }},
    {"payment: rows past the amount limit that cancel out", kNotANumber,
     [](const QSqlDatabase &db) {
         // The rows cancel out to 0, so the limit has to be applied to each row before adding them
         // up.
         return paymentWith(db, [](PaymentDocument &d) { d.rows = {payRow(kPastLimit, "2100"), payRow(-kPastLimit, "2100")}; });
     }},
    {"payment: a header department that does not exist", kNotInList,
     [](const QSqlDatabase &db) {
         return paymentWith(db, [](PaymentDocument &d) { d.header.DEPARTMENTID = QStringLiteral("EIOLE"); });
     }},
    {"payment: a row project that does not exist", kNotInList,
     [](const QSqlDatabase &db) {
         return paymentWith(db, [](PaymentDocument &d) { d.rows[0].PROJECTID = QStringLiteral("EIOLE"); });
     }},
    {"payment: an entry number that does not read", kNotANumber,
     [](const QSqlDatabase &db) {
         // The same text in a trade document's entry number is refused with the label "Kande nr: "
         // in front; a payment gives the bare message.
         return paymentWith(db, [](PaymentDocument &d) { d.header.ENTRYNO = QStringLiteral("12a"); });
     }},
    {"journal voucher: an entry number that does not read", kNotInList,
     [](const QSqlDatabase &db) {
         JournalStore store(db);
         JournalDocument doc = store.create(QStringLiteral("I"), kDate);
         // A voucher refuses an unreadable entry number with the list message, where the other
         // documents here say that the number is wrong. The rows balance at 5,00, so nothing else
         // is at fault.
         doc.ENTRYNO = QStringLiteral("12a");
         doc.rows = {journalRow("1010", 5.0, {}), journalRow("3000", {}, 5.0)};
         return attempt(store, doc);
     }},
    {"journal voucher: amounts that do not read", kNotANumber,
     [](const QSqlDatabase &db) {
         // Both sides hold the same unreadable text, and the expected answer is about the number,
         // not about the balance.
         return voucher(db, {journalRow("1010", QStringLiteral("5a"), {}), journalRow("3000", {}, QStringLiteral("5a"))});
     }},
    {"journal voucher: rows past the amount limit that cancel out", kNotANumber,
     [](const QSqlDatabase &db) {
         // Both amounts are debits on one account: 2e12 - 2e12 = 0 debit against 0 credit. The
         // voucher balances, so the limit must be checked row by row.
         return voucher(db, {journalRow("1010", kPastLimit, {}), journalRow("1010", -kPastLimit, {})});
     }},
    {"journal voucher: a department that does not read", kNotInList,
     [](const QSqlDatabase &db) {
         JournalRow r = journalRow("3000", {}, 5.0);
         // The field holds an error value made by MakeError instead of a code, and the check must
         // refuse it with the text that was put into the error.
         r.DEPARTMENTID = MakeError(QString::fromUtf8(kNotInList));
         return voucher(db, {journalRow("1010", 5.0, {}), r});
     }},
    {"journal voucher: a department that does not exist", kNotInList,
     [](const QSqlDatabase &db) {
         return voucher(db, {journalRow("1010", 5.0, {}), withDimensions(journalRow("3000", {}, 5.0), "EIOLE")});
     }},
    {"journal voucher: a client that does not exist", kNotInList,
     [](const QSqlDatabase &db) {
         JournalRow r = journalRow("3000", {}, 5.0);
         // The client belongs to a row of the voucher here, not to its header, so the check has to
         // look the codes up row by row.
         r.CLIENTID = QStringLiteral("EIOLE");
         return voucher(db, {journalRow("1010", 5.0, {}), r});
     }},
    {"account opening balances: a sum account", kNotInList,
     [](const QSqlDatabase &db) {
         // Account 10 is in the chart but is a sum account, and gets the list message; the account
         // 9999, which is not in the chart, gets "Ei leia sellist kontot" from the same check.
         return attempt(AccountInitStore(db), openingDoc({openingRow("10", 100.0, {}), openingRow("3000", {}, 100.0)}));
     }},
    {"account opening balances: an amount past the limit", kNotANumber,
     [](const QSqlDatabase &db) {
         // Both sides are past the limit and equal, so the document balances and the size of the
         // amounts is what remains to refuse.
         return attempt(AccountInitStore(db),
                        openingDoc({openingRow("1010", kPastLimit, {}), openingRow("3000", {}, kPastLimit)}));
     }},
    {"account opening balances: a client that does not exist", kNotInList,
     [](const QSqlDatabase &db) {
         AccountInitRow r = openingRow("1200", 100.0, {});
         r.CLIENTID = QStringLiteral("EIOLE");
         return attempt(AccountInitStore(db), openingDoc({r, openingRow("3000", {}, 100.0)}));
     }},
    {"stock opening balances: a value past the limit", kNotANumber,
     [](const QSqlDatabase &db) {
         // The quantity of 2 is ordinary; it is the row's value of 2e12 that goes past the limit.
         return attempt(ItemInitStore(db), stockDoc(QDate(2025, 1, 1), {stockRow("KAUP", 2, kPastLimit)}));
     }},
    {"stock opening balances: a department that does not exist", kNotInList,
     [](const QSqlDatabase &db) {
         return attempt(ItemInitStore(db), stockDoc(QDate(2025, 1, 1), {withDimensions(stockRow("KAUP", 2, 20), "EIOLE")}));
     }},
    {"depreciation document: an expense account not in the chart", kNotInList,
     [](const QSqlDatabase &db) {
         // Depreciation documents give the list message both for an account outside the chart and
         // for a sum account, as in the next case.
         return attempt(DeprecDocStore(db), deprecDoc(QStringLiteral("2025-03-31"), {deprecRow("AUTO", 20, "9999", "1721")}));
     }},
    {"depreciation document: the accumulated depreciation on the sum account 17", kNotInList,
     [](const QSqlDatabase &db) {
         return attempt(DeprecDocStore(db), deprecDoc(QStringLiteral("2025-03-31"), {deprecRow("AUTO", 20, "5300", "17")}));
     }},
    {"depreciation document: an amount past the limit", kNotANumber,
     [](const QSqlDatabase &db) {
         return attempt(DeprecDocStore(db),
                        deprecDoc(QStringLiteral("2025-03-31"), {deprecRow("AUTO", kPastLimit, "5300", "1721")}));
     }},
    {"depreciation document: a project that does not exist", kNotInList,
     [](const QSqlDatabase &db) {
         // The null pointer skips the department, so the project is the one code set on the row.
         return attempt(
             DeprecDocStore(db),
             deprecDoc(QStringLiteral("2025-03-31"), {withDimensions(deprecRow("AUTO", 20, "5300", "1721"), nullptr, "EIOLE")}));
     }},
    {"depreciation document: an entry number that does not read", kNotANumber,
     [](const QSqlDatabase &db) {
         DeprecDocument doc = deprecDoc(QStringLiteral("2025-03-31"), {deprecRow("AUTO", 20, "5300", "1721")});
         doc.ENTRYNO = QStringLiteral("12a");
         return attempt(DeprecDocStore(db), doc);
     }},
};

// One kind of document as its editor writes it: a sound new one with the
// department VANA on a row, and the stored one read back with an amount
// changed, the way the editor opens, changes and saves it; and the kind's
// delete, as another instance of the program runs it.
struct Kind {
    const char *name;
    std::function<qint64(const QSqlDatabase &, QString &error)> saveNew; // the new document's id; -1 when refused
    // Reads the document afresh, changes an amount and checks it, but does not save. A test can
    // therefore delete the document or its department before or after this call and see what the
    // save makes of it.
    std::function<Attempt(const QSqlDatabase &, qint64 id)> edit;
    // Returns whether the delete went through; the Attempt an earlier edit returned keeps its own
    // loaded copy of the document.
    std::function<bool(const QSqlDatabase &, qint64 id)> remove;
};

// Saves a copy, so the caller's document does not learn the new id; the return value is the one
// way to get it. On a refusal the result is -1 and error holds the reason.
template <class Store, class Doc>
qint64 savedId(Store store, Doc doc, QString &error)
{
    return saveDoc(store, doc, error) ? doc.id : -1;
}

// The tests walk this table in order. Two of them leave every document in the same company file,
// so the documents of different kinds must be able to stand side by side.
const Kind kKinds[] = {
    {"trade document",
     [](const QSqlDatabase &db, QString &error) {
         TradeDocument doc = purchase(db);
         doc.rows.push_back(withDimensions(goodsRow("KAUP", 2, 10), "VANA"));
         docCalc::recalcTotals(doc);
         return savedId(DocumentStore(db), doc, error);
     },
     [](const QSqlDatabase &db, qint64 id) {
         DocumentStore store(db);
         TradeDocument doc = store.load(id).value_or(TradeDocument());
         // If the load failed, value_or has given an empty document: the count is reported as a
         // failure, and resize makes sure rows[0] exists, so the test goes on to fail instead of
         // reading past the end.
         EXPECT_EQ(doc.rows.size(), 1u);
         doc.rows.resize(1);
         doc.rows[0].AMOUNT = 3.0;
         // The SUM of 20 set by goodsRow belongs to 2 pieces. With 3 pieces the row has to be
         // worked out first and the header totals after it, since they are taken from the rows.
         docCalc::recalcRow(doc.rows[0]);
         doc.rows[0].state = RowChanged;
         docCalc::recalcTotals(doc);
         return attempt(store, doc);
     },
     [](const QSqlDatabase &db, qint64 id) { return DocumentStore(db).remove(id); }},
    {"payment",
     [](const QSqlDatabase &db, QString &error) {
         PaymentStore store(db);
         PaymentDocument doc = store.create(QStringLiteral("E"), kDate);
         doc.header.CLIENTID = QStringLiteral("TARNIJA");
         doc.header.ACCOUNT = QStringLiteral("1010");
         doc.rows.push_back(withDimensions(payRow(250, "2100"), "VANA"));
         return savedId(store, doc, error);
     },
     [](const QSqlDatabase &db, qint64 id) {
         PaymentStore store(db);
         PaymentDocument doc = store.load(id).value_or(PaymentDocument());
         EXPECT_EQ(doc.rows.size(), 1u);
         doc.rows.resize(1);
         // The header is left alone: a payment's total is not worked out by the caller.
         doc.rows[0].SUM = 300.0;
         doc.rows[0].state = RowChanged;
         return attempt(store, doc);
     },
     [](const QSqlDatabase &db, qint64 id) { return PaymentStore(db).remove(id); }},
    {"journal voucher",
     [](const QSqlDatabase &db, QString &error) {
         JournalStore store(db);
         JournalDocument doc = store.create(QStringLiteral("I"), kDate);
         doc.rows = {withDimensions(journalRow("1010", 5.0, {}), "VANA"), journalRow("3000", {}, 5.0)};
         return savedId(store, doc, error);
     },
     [](const QSqlDatabase &db, qint64 id) {
         JournalStore store(db);
         JournalDocument doc = store.load(id).value_or(JournalDocument());
         EXPECT_EQ(doc.rows.size(), 2u);
         doc.rows.resize(2);
         // Both sides go from 5 to 7 together; with one of them changed the voucher would no
         // longer balance and would be refused.
         doc.rows[0].DSUM = 7.0;
         doc.rows[1].CSUM = 7.0;
         doc.rows[0].state = doc.rows[1].state = RowChanged;
         return attempt(store, doc);
     },
     [](const QSqlDatabase &db, qint64 id) { return JournalStore(db).remove(id); }},
    {"account opening balances",
     [](const QSqlDatabase &db, QString &error) {
         // SetUp makes account 1240 ask for a department, so this row needs the code VANA to be
         // sound.
         return savedId(AccountInitStore(db),
                        openingDoc({withDimensions(openingRow("1240", 100.0, {}), "VANA"), openingRow("3000", {}, 100.0)}),
                        error);
     },
     [](const QSqlDatabase &db, qint64 id) {
         AccountInitStore store(db);
         AccountInitDocument doc = store.load(id).value_or(AccountInitDocument());
         EXPECT_EQ(doc.rows.size(), 2u);
         doc.rows.resize(2);
         // Both sides are raised from 100 to 150, so the document stays balanced and the edit
         // gives no warning.
         doc.rows[0].DSUM = 150.0;
         doc.rows[1].CSUM = 150.0;
         doc.rows[0].state = doc.rows[1].state = RowChanged;
         return attempt(store, doc);
     },
     [](const QSqlDatabase &db, qint64 id) { return AccountInitStore(db).remove(id); }},
    {"stock opening balances",
     [](const QSqlDatabase &db, QString &error) {
         // Two pieces worth 20, as a single row with the department; the edit below raises the
         // quantity to 3 and leaves the value at 20.
         return savedId(ItemInitStore(db), stockDoc(QDate(2025, 1, 1), {withDimensions(stockRow("KAUP", 2, 20), "VANA")}), error);
     },
     [](const QSqlDatabase &db, qint64 id) {
         ItemInitStore store(db);
         ItemInitDoc doc = store.load(id).value_or(ItemInitDoc());
         EXPECT_EQ(doc.rows.size(), 1u);
         doc.rows.resize(1);
         doc.rows[0].AMOUNT = 3.0;
         doc.rows[0].state = RowChanged;
         return attempt(store, doc);
     },
     [](const QSqlDatabase &db, qint64 id) { return ItemInitStore(db).remove(id); }},
    {"depreciation document",
     [](const QSqlDatabase &db, QString &error) {
         return savedId(DeprecDocStore(db),
                        deprecDoc(QStringLiteral("2025-03-31"), {withDimensions(deprecRow("AUTO", 20, "5300", "1721"), "VANA")}),
                        error);
     },
     [](const QSqlDatabase &db, qint64 id) {
         // This store fills a document passed to it and returns success, and its rows carry a
         // status in place of the state the other kinds use, so the steps differ a little from
         // theirs.
         DeprecDocStore store(db);
         DeprecDocument doc;
         EXPECT_TRUE(store.load(id, doc)) << store.error().toStdString();
         EXPECT_EQ(doc.rows.size(), 1u);
         doc.rows.resize(1);
         doc.rows[0].SUM = 30.0;
         doc.rows[0].status = DeprecRow::Changed;
         return attempt(store, doc);
     },
     [](const QSqlDatabase &db, qint64 id) { return deleteLatestDepreciationDoc(db, id).deleted; }},
};

// GoogleTest builds a new fixture for each test, so each test starts with its own TempCompany,
// while the steps of a loop inside one test share it.
class StoreRefusalTest : public ::testing::Test {
protected:
    // An ASSERT that fails here ends the setup, and GoogleTest then skips the test's body.
    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        // The asset the depreciation rows refer to. It was bought on 15 January 2025, before the
        // dates of the documents, and its accounts 1721 and 5300 are the ones the sound rows
        // repeat.
        ASSERT_TRUE(company.exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, "
                                                "DACCOUNT, CACCOUNT) values ('AUTO', 'Auto', 'SEADE', '2025-01-15', 1200, "
                                                "20, '1720', '1721', '5300')")));
        // A department of the documents' rows, and an account of opening
        // balances that asks for one.
        ASSERT_TRUE(
            company.execAll({QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('VANA', 'Vana osakond')"),
                             QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1' where ACCOUNT = '1240'")}));
        // Makes companyDb() usable for the stores; it comes last, when the asset, the department
        // and the account setting are already in the file.
        ASSERT_TRUE(openCompanyDb(company.path()));
    }
    // Runs before the fixture's members are destroyed, so the connection is closed while the
    // company file's object still exists.
    void TearDown() override { closeCompanyDb(); }

    TempCompany company{QStringLiteral(LODREK_TEMPLATE_DIR "/naidis.db")};
};

TEST_F(StoreRefusalTest, EverySaveRefusesWhatItsCheckRefusesAndWritesNothing)
{
    for (const Case &c : kRefused) {
        SCOPED_TRACE(c.name);
        // Building the case may write to the file, as the voucher stored first does, so the id and
        // the bytes below are taken after it.
        const Attempt a = c.make(companyDb());
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(a.checked, message);
        const qint64 idBefore = a.id();
        const QByteArray before = company.bytes();
        // Without this, two failed reads would give two empty arrays, and the comparison at the
        // end would pass without having compared anything.
        ASSERT_FALSE(before.isEmpty());
        QString error;
        EXPECT_FALSE(a.save(error));
        // The save must give the same text as the check did, which shows that a caller who never
        // asks the check is refused in the same way.
        EXPECT_EQ(error, message);
        // A new document must not be left with an id after a refused save, or the next save would
        // take it for a stored one.
        EXPECT_EQ(a.id(), idBefore);
        // Compared inside EXPECT_TRUE, so a failure does not print the whole company file twice.
        EXPECT_TRUE(company.bytes() == before);
    }
}

TEST_F(StoreRefusalTest, AWarningOfTheCheckDoesNotStopTheSave)
{
    const QSqlDatabase db = companyDb();
    // A later document of each kind, for the documents dated before it.
    ItemInitStore stock(db);
    // Dated 30 June, after the document of 1 January saved below; it has to be stored before the
    // attempts are made, because the warning arises in the check.
    ItemInitDoc laterStock = stockDoc(QDate(2025, 6, 30), {stockRow("KAUP", 1, 10)});
    QString error;
    ASSERT_TRUE(stock.save(laterStock, &error)) << error.toStdString();
    DeprecDocStore deprec(db);
    // Ends April, one month after the document of 31 March that is to be warned about.
    DeprecDocument laterDeprec = deprecDoc(QStringLiteral("2025-04-30"), {deprecRow("AUTO", 20, "5300", "1721")});
    ASSERT_TRUE(deprec.save(laterDeprec)) << deprec.error().toStdString();

    // Building the array runs all three checks before any of the saves, so the warnings come from
    // the two later documents stored above and not from one case's effect on another. The first
    // case has 100 debit against 90 credit, a difference that a voucher would be refused for.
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
        // Stops the test here if the check refused the document, since a save would then fail for
        // another reason than the warning.
        ASSERT_TRUE(c.attempt.checked.isEmpty());
        QString why;
        EXPECT_TRUE(c.attempt.save(why)) << why.toStdString();
        // The documents were new, so an id of 0 or more shows that they were given a place in the
        // file.
        EXPECT_GE(c.attempt.id(), 0);
    }
}

// What the editors take, the stores take: every kind of document, new and
// then read back and changed, is written.
TEST_F(StoreRefusalTest, SoundDocumentsNewAndEditedAreWritten)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.name);
        QString error;
        const qint64 id = k.saveNew(companyDb(), error);
        ASSERT_GE(id, 0) << error.toStdString();
        // Read from the database again, so the edit starts from what was stored and not from the
        // document still in memory.
        const Attempt edited = k.edit(companyDb(), id);
        EXPECT_EQ(edited.checked, QString());
        EXPECT_TRUE(edited.save(error)) << error.toStdString();
        // The id must stay the same: the edit is written over the stored document, not added as a
        // second one.
        EXPECT_EQ(edited.id(), id);
    }
}

// A department deleted from its list after the documents were written: the
// editor shows the code as stored and saves it again, and so does the store.
TEST_F(StoreRefusalTest, ACodeTheStoredDocumentHeldStandsWhenItsListNoLongerHasIt)
{
    // Two loops are needed: the department can be deleted only when the documents of every kind
    // are stored with it. The ids stand in the order of kKinds, so the same index finds both.
    std::vector<qint64> ids;
    for (const Kind &k : kKinds) {
        QString error;
        ids.push_back(k.saveNew(companyDb(), error));
        ASSERT_GE(ids.back(), 0) << k.name << ": " << error.toStdString();
    }
    ASSERT_TRUE(company.exec(QStringLiteral("delete from DEPARTMENT where DEPARTMENTID = 'VANA'")));
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        SCOPED_TRACE(kKinds[i].name);
        // Loaded and checked after the delete, so the check meets a code its list no longer has.
        // For the opening balance on 1240 that code must still count as the department the account
        // asks for.
        const Attempt edited = kKinds[i].edit(companyDb(), ids[i]);
        EXPECT_EQ(edited.checked, QString());
        QString error;
        EXPECT_TRUE(edited.save(error)) << error.toStdString();
    }
}

// Read by one instance of the program, deleted by another, saved by the
// first: refused, and the file as the delete left it, for every kind alike.
// (A depreciation document was written: its asset's accumulated
// depreciation moved with no row behind it.)
TEST_F(StoreRefusalTest, ADocumentDeletedMeanwhileIsNotWritten)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.name);
        QString error;
        const qint64 id = k.saveNew(companyDb(), error);
        ASSERT_GE(id, 0) << error.toStdString();
        // Loaded and checked while the document is still there, so the check passes. The refusal
        // must come from the save itself looking at the database again.
        const Attempt edited = k.edit(companyDb(), id);
        ASSERT_EQ(edited.checked, QString());
        ASSERT_TRUE(k.remove(companyDb(), id));
        // Taken after the delete, which changes the file itself; from here on nothing may be
        // written.
        const QByteArray before = company.bytes();
        EXPECT_FALSE(edited.save(error));
        // The message names the document by its id, unlike the one for a document that is there
        // but whose rows have changed.
        EXPECT_EQ(error, QStringLiteral("Dokument %1 puudub").arg(id));
        EXPECT_TRUE(company.bytes() == before);
    }
}

// What the stores allow on purpose stays allowed.
TEST_F(StoreRefusalTest, WhatTheStoresAllowOnPurposeIsWritten)
{
    const QSqlDatabase db = companyDb();
    // A stored purchase with a second row, deleted in the editor: a deleted
    // row posts nothing and is not checked.
    TradeDocument stored = purchase(db);
    // Saved first with two sound rows, 2 × 10 and 1 × 20, so that the second is a stored row when
    // it is marked for deletion.
    stored.rows = {goodsRow("KAUP", 2, 10), goodsRow("RAAMAT", 1, 20)};
    docCalc::recalcTotals(stored);
    QString error;
    ASSERT_TRUE(DocumentStore(db).save(stored, &error)) << error.toStdString();
    stored.rows[1].state = RowToDelete;
    // The sum account 14 is refused on a goods row that stays, so a check that passes here shows
    // that the deleted row was left out of it.
    stored.rows[1].ACCOUNT = QStringLiteral("14");
    docCalc::recalcTotals(stored);

    // The depreciation case joins two things: PUUDUB is not among the assets, and AUTO is written
    // down by 5000 although its price is 1200. Neither may bring a refusal.
    const struct {
        const char *name;
        Attempt attempt;
    } cases[] = {
        {"a trade document's deleted row", attempt(DocumentStore(db), stored)},
        {"a depreciation row of an asset not in the register, and depreciation past an asset's price",
         attempt(DeprecDocStore(db),
                 deprecDoc(QStringLiteral("2025-03-31"),
                           {deprecRow("PUUDUB", 20, "5300", "1721"), deprecRow("AUTO", 5000, "5300", "1721")}))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.attempt.checked, QString());
        QString why;
        EXPECT_TRUE(c.attempt.save(why)) << why.toStdString();
    }
}

// Two copies of one stored document, as two instances of the program read
// it: each copy deletes (or changes, or keeps as loaded) the same stored
// rows of it.
enum class Edit { Delete, Change, Keep };

// One kind of document for RowGoneTest. The name becomes part of a test's name, so it may hold
// letters, digits and underscores but no spaces, unlike the names in kKinds.
struct Copies {
    const char *name;                                                    // the test's
    std::function<qint64(const QSqlDatabase &, QString &error)> saveNew; // the new document's id; -1 when refused
    // A copy of the stored document read, its shared rows then edited.
    std::function<Attempt(const QSqlDatabase &, qint64 id, Edit)> copy;
    // What the shared rows move besides themselves, as text (%1, where it
    // stands, the document's id), and what it holds once the first copy is
    // saved.
    const char *books;
    // Compared as text, so the form of the number counts: SQLite joins a real number to text as
    // "10.0", while a real read on its own comes out of QVariant as "250".
    const char *afterFirst;
};

// The rows at `at` of rows deleted or changed (change(row) then marks one).
template <class Row, class Change>
void editRows(std::vector<Row> &rows, std::initializer_list<size_t> at, Edit edit, const Change &change)
{
    // The index is tested for Keep as well, so a copy that lost its rows on loading is noticed
    // there too. ASSERT leaves editRows alone; the caller goes on with the rows as they are.
    for (const size_t i : at) {
        ASSERT_LT(i, rows.size());
        if (edit == Edit::Keep)
            continue;
        if (edit == Edit::Delete) {
            rows[i].state = RowToDelete;
        } else {
            // Applies the new figures first and marks the row afterwards, so change needs to know
            // nothing about row states.
            change(rows[i]);
            rows[i].state = RowChanged;
        }
    }
}

// A copy of the stored document id as store reads it, its rows at `at`
// edited; then each of finish(doc) brings its figures up to date.
template <class Store, class Change>
Attempt copyOf(Store store, qint64 id, std::initializer_list<size_t> at, Edit edit, const Change &change, const auto &...finish)
{
    using Doc = typename decltype(store.load(id))::value_type;
    // The document type is taken from what load returns, so the store's load must return an
    // optional. The depreciation store's does not, and its entry in kCopies therefore loads the
    // document itself.
    Doc doc = store.load(id).value_or(Doc());
    // Must come before the finish functions: totals worked out first would still be those of the
    // rows as stored.
    editRows(doc.rows, at, edit, change);
    (finish(doc), ...);
    return attempt(store, doc);
}

// In the entries with several rows the deleted rows are chosen so that what is left is still a
// document the check accepts; otherwise the first save would be refused and the test would show
// nothing about the second.
const Copies kCopies[] = {
    {"SalesInvoiceGoodsRow",
     [](const QSqlDatabase &db, QString &error) {
         DocumentStore store(db);
         TradeDocument doc = store.create(QStringLiteral("A"), kDate);
         doc.header.DOCNO = QStringLiteral("M-17");
         doc.header.CLIENTID = QStringLiteral("OSTJA");
         doc.header.ACCOUNT = QStringLiteral("1200");
         DocRow goods = goodsRow("KAUP", 2, 50);
         goods.ACCOUNT = QStringLiteral("4000");
         // Replaces the cost of 50 that goodsRow took from the price. The test sets the stock to
         // 10 pieces worth 300, or 30 each, so the 2 pieces are worth 60 and their return brings
         // the stock back to exactly 10 / 300; returned twice they would make it 12 / 360.
         goods.COST = 30.0;
         goods.CACCOUNT = QStringLiteral("5000");
         goods.SACCOUNT = QStringLiteral("1430");
         // This row is not touched by either copy, so the invoice still has a row when the goods
         // row is deleted. Its cost is cleared again because goodsRow fills one in.
         DocRow service = goodsRow("TEENUS", 1, 50);
         service.ACCOUNT = QStringLiteral("4010");
         service.COST = QVariant();
         doc.rows = {goods, service};
         docCalc::recalcTotals(doc);
         return savedId(store, doc, error);
     },
     [](const QSqlDatabase &db, qint64 id, Edit edit) {
         return copyOf(
             DocumentStore(db), id, {0}, edit,
             [](DocRow &r) {
                 // The changed quantity needs its row worked out again here; recalcTotals, passed
                 // as the finish step, then brings the header in line.
                 r.AMOUNT = 3.0;
                 docCalc::recalcRow(r);
             },
             docCalc::recalcTotals);
     },
     "select AMOUNT || ' / ' || SUM from ITEMS where ITEMID = 'KAUP'", "10.0 / 300.0"},
    {"PaymentRow",
     [](const QSqlDatabase &db, QString &error) {
         PaymentStore store(db);
         PaymentDocument doc = store.create(QStringLiteral("E"), kDate);
         doc.header.CLIENTID = QStringLiteral("TARNIJA");
         doc.header.ACCOUNT = QStringLiteral("1010");
         // The total is 250 + 50 = 300; with the second row deleted 250 is left, the figure
         // expected after the first save.
         doc.rows = {payRow(250, "2100"), payRow(50, "2100")};
         return savedId(store, doc, error);
     },
     [](const QSqlDatabase &db, qint64 id, Edit edit) {
         return copyOf(PaymentStore(db), id, {1}, edit, [](PayRow &r) { r.SUM = 60.0; });
     },
     "select TOTALSUM from DOCHEADER where ID = %1", "250"},
    {"JournalVoucherRows",
     [](const QSqlDatabase &db, QString &error) {
         JournalStore store(db);
         JournalDocument doc = store.create(QStringLiteral("I"), kDate);
         // Two pairs that balance on their own, 5 against 5 and 2 against 2. Deleting the last two
         // rows leaves a balanced voucher with a total of 5.
         doc.rows = {journalRow("1010", 5.0, {}), journalRow("3000", {}, 5.0), journalRow("1010", 2.0, {}),
                     journalRow("3000", {}, 2.0)};
         return savedId(store, doc, error);
     },
     [](const QSqlDatabase &db, qint64 id, Edit edit) {
         // Writes 3 to whichever side of the row holds a value: row 2 has a debit, row 3 has none
         // and gets the credit. The pair becomes 3 against 3, so the changed voucher still passes
         // its check.
         return copyOf(JournalStore(db), id, {2, 3}, edit, [](JournalRow &r) { (hasNoValue(r.DSUM) ? r.CSUM : r.DSUM) = 3.0; });
     },
     "select TOTALSUM from DOCHEADER where ID = %1", "5"},
    {"AccountOpeningRow",
     [](const QSqlDatabase &db, QString &error) {
         // Debits of 100 + 10 meet a credit of 110. Deleting the third row leaves 100 against 110,
         // which for opening balances is a warning and not a refusal, so the first save goes
         // through and two rows remain.
         return savedId(AccountInitStore(db),
                        openingDoc({withDimensions(openingRow("1240", 100.0, {}), "VANA"), openingRow("3000", {}, 110.0),
                                    openingRow("1010", 10.0, {})}),
                        error);
     },
     [](const QSqlDatabase &db, qint64 id, Edit edit) {
         // The debits become 100 + 20 = 120 against 110; this copy is unbalanced too, and again
         // that only warns.
         return copyOf(AccountInitStore(db), id, {2}, edit, [](AccountInitRow &r) { r.DSUM = 20.0; });
     },
     "select count(*) from ACCOUNTINITDATA where DOCID = %1", "2"},
    {"StockOpeningRow",
     [](const QSqlDatabase &db, QString &error) {
         // Two rows, of which the second is the one both copies edit, so one row is left after the
         // first save.
         return savedId(ItemInitStore(db), stockDoc(QDate(2025, 1, 1), {stockRow("KAUP", 2, 20), stockRow("RAAMAT", 1, 20)}),
                        error);
     },
     [](const QSqlDatabase &db, qint64 id, Edit edit) {
         // Changes the quantity alone; the value of 20 stays as stored.
         return copyOf(ItemInitStore(db), id, {1}, edit, [](ItemInitRow &r) { r.AMOUNT = 3.0; });
     },
     "select count(*) from ITEMINITDATA where DOCID = %1", "1"},
    {"DepreciationRow",
     [](const QSqlDatabase &db, QString &error) {
         // A single row, so deleting it leaves a stored document without rows, which the save has
         // to accept.
         return savedId(DeprecDocStore(db), deprecDoc(QStringLiteral("2025-03-31"), {deprecRow("AUTO", 20, "5300", "1721")}),
                        error);
     },
     [](const QSqlDatabase &db, qint64 id, Edit edit) {
         DeprecDocStore store(db);
         DeprecDocument doc;
         EXPECT_TRUE(store.load(id, doc)) << store.error().toStdString();
         EXPECT_EQ(doc.rows.size(), 1u);
         doc.rows.resize(1);
         if (edit != Edit::Keep) {
             doc.rows[0].status = edit == Edit::Delete ? DeprecRow::Deleted : DeprecRow::Changed;
             // Set for a deleted row as well: memory then says 30 where the file holds 20. The
             // expected depreciation of 0.0 is reached only if the delete takes back the stored
             // 20; taking back 30 would leave -10.
             doc.rows[0].SUM = 30.0;
         }
         return attempt(store, doc);
     },
     "select coalesce(DEPREC, 0) || ' ' || coalesce(LASTCALCDATE, '-') from FIXASSETS where ITEMID = 'AUTO'", "0.0 -"},
};

// The first copy deletes the rows; the second, saved after it, deletes or
// changes them too, or keeps them as it loaded them: refused whole, and the
// books (the rows, the stock, the asset, the entries and the total) as the
// first save left them. (The goods of a sales invoice's deleted row, 2 of
// KAUP on a stock of 10 / 300 before the invoice, went back to stock twice,
// an asset lost its row's amount twice, and the save said it had done well;
// a row kept as loaded came back into the entries and the total.)
class RowGoneTest : public StoreRefusalTest, public ::testing::WithParamInterface<std::tuple<size_t, Edit>> {};

TEST_P(RowGoneTest, ARowAnotherCopyDeletedIsNeitherDeletedNorChangedAgain)
{
    const auto [kind, second] = GetParam();
    const Copies &c = kCopies[kind];
    // Gives the stock a known start before the invoice is stored, as the expected "10.0 / 300.0"
    // depends on it. The other kinds are not affected by it.
    ASSERT_TRUE(company.exec(QStringLiteral("update ITEMS set AMOUNT = 10, SUM = 300 where ITEMID = 'KAUP'")));
    QString error;
    const qint64 id = c.saveNew(companyDb(), error);
    ASSERT_GE(id, 0) << error.toStdString();
    // Both copies must be loaded before either is saved; a copy read after the first save would no
    // longer have the deleted row, and there would be nothing to refuse.
    const Attempt first = c.copy(companyDb(), id, Edit::Delete);
    const Attempt other = c.copy(companyDb(), id, second);
    ASSERT_EQ(first.checked, QString());
    // The second copy passes its check at this point, so the refusal below has to come from its
    // save comparing the stored rows again.
    ASSERT_EQ(other.checked, QString());
    ASSERT_TRUE(first.save(error)) << error.toStdString();
    // Uses replace and not arg because the queries on ITEMS and FIXASSETS have no %1, and arg
    // would warn about that.
    const QString books = QString::fromUtf8(c.books).replace(QStringLiteral("%1"), QString::number(id));
    // Shows that the first delete moved the books once and correctly, so that the same comparison
    // after the second save means something.
    EXPECT_EQ(company.scalar(books).toString(), QString::fromUtf8(c.afterFirst));
    const QString stored = company.dump();
    const QByteArray before = company.bytes();

    EXPECT_FALSE(other.save(error));
    // The document itself still exists, so the answer is that it was changed meanwhile and must be
    // opened again, not that it is gone.
    EXPECT_EQ(error, QStringLiteral("Dokumenti on vahepeal muudetud, ava see uuesti"));
    EXPECT_EQ(company.scalar(books).toString(), QString::fromUtf8(c.afterFirst));
    // The dump is compared as well as the bytes.
    EXPECT_EQ(company.dump(), stored);
    EXPECT_TRUE(company.bytes() == before);
}

// Each entry of kCopies runs with each of the three edits of the second copy: 6 × 3 = 18 tests,
// every one with a company of its own.
INSTANTIATE_TEST_SUITE_P(EveryStore, RowGoneTest,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kCopies)),
                                            ::testing::Values(Edit::Delete, Edit::Change, Edit::Keep)),
                         [](const ::testing::TestParamInfo<RowGoneTest::ParamType> &param) {
                             // Only the second copy's edit goes into the name, since the first
                             // copy deletes the rows in every one of these tests.
                             const Edit second = std::get<1>(param.param);
                             return std::string(kCopies[std::get<0>(param.param)].name)
                                 + (second == Edit::Delete       ? "_DeletedTwice"
                                        : second == Edit::Change ? "_DeletedThenChanged"
                                                                 : "_DeletedThenKeptAsLoaded");
                         });

} // namespace
