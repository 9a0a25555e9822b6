#pragma once

// Documents as another tool writes them (converted, restored, imported, or
// by an older version of the program), one of each store's kind, for the
// tests of the stores and of their windows: what the program never writes
// itself, an empty text where it leaves NULL, letters stored decomposed,
// noncharacters, amounts past the cent.

#include "data/globals.h"
#include "documents/docstore.h"
#include "fixedassets/deprecdoc.h"
#include "journal/accountinit.h"
#include "journal/journalstore.h"
#include "payments/paymentstore.h"
#include "stock/iteminitdoc.h"
#include "support/qtprinters.h"
#include "support/tempcompany.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What another tool wrote into the text and code columns of a document.
// ThreeDecimals: empty texts, and amounts a thousandth off the cent
// (37.035) where the program keeps cents.
enum class Kind { EmptyText, Decomposed, Noncharacter, NoncharacterTexts, ThreeDecimals };

struct Foreign {
    QString department; // a department code of the list
    QString project;    // a project code of the list
    QString item;       // a service item's code
    QString text;       // a row's or a header's own text
    QVariant blank;     // a column left without a value: '' or NULL
    double odd = 0;     // added to every amount the documents hold
};

Foreign foreign(Kind kind)
{
    switch (kind) {
    case Kind::EmptyText:
        return {QString(), QString(), QString(), QString(), QStringLiteral("")};
    case Kind::Decomposed:
        return {QStringLiteral("MU\u0308U\u0308K"), QStringLiteral("PO\u0303LD"), QStringLiteral("KU\u0308TE"),
                QStringLiteral("Ko\u0303ik u\u0308ks ja\u0308rjest"), QVariant()};
    case Kind::Noncharacter:
        return {QStringLiteral("OSA\uFFFE"), QStringLiteral("PRO\uFFFFJ"), QStringLiteral("TEE\uFFFE"),
                QStringLiteral("a\uFFFEb\uFFFFc"), QVariant()};
    case Kind::NoncharacterTexts: // the codes left empty
        return {QString(), QString(), QString(), QStringLiteral("a\uFFFEb\uFFFFc"), QVariant()};
    case Kind::ThreeDecimals:
        return {QString(), QString(), QString(), QString(), QStringLiteral(""), 0.035};
    }
    return {};
}

std::string kindName(Kind kind)
{
    switch (kind) {
    case Kind::EmptyText:
        return "EmptyTexts";
    case Kind::Decomposed:
        return "DecomposedLetters";
    case Kind::Noncharacter:
        return "Noncharacters";
    case Kind::NoncharacterTexts:
        return "NoncharacterTexts";
    case Kind::ThreeDecimals:
        return "ThreeDecimals";
    }
    return {};
}

// Statements of another tool: each value a parameter, so that an empty text
// is stored as '' and every character as it is.
bool run(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(statement)) {
        ADD_FAILURE() << statement.toStdString() << ": " << q.lastError().text().toStdString();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
    if (!q.exec()) {
        ADD_FAILURE() << statement.toStdString() << ": " << q.lastError().text().toStdString();
        return false;
    }
    return true;
}

qint64 lastId(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select last_insert_rowid()")) && q.next() ? q.value(0).toLongLong() : -1;
}

// A row of a table as stored: each column's type and bytes.
using StoredRow = QStringList;

std::vector<StoredRow> storedRows(const QSqlDatabase &db, const QString &table, const QString &where)
{
    QSqlQuery q(db);
    QStringList columns;
    EXPECT_TRUE(q.exec(QStringLiteral("pragma table_info(%1)").arg(table)));
    while (q.next())
        columns << q.value(1).toString();
    QStringList bytes;
    for (const QString &c : columns)
        bytes << QStringLiteral("'%1 ' || typeof(%1) || ':' || hex(%1)").arg(c);
    EXPECT_TRUE(
        q.exec(QStringLiteral("select %1 from %2 where %3 order by ID").arg(bytes.join(QStringLiteral(", ")), table, where)))
        << q.lastError().text().toStdString();
    std::vector<StoredRow> rows;
    while (q.next()) {
        StoredRow r;
        for (qsizetype i = 0; i < columns.size(); ++i)
            r << q.value(int(i)).toString();
        rows.push_back(r);
    }
    return rows;
}

// The columns whose bytes differ ("row 0 DEPARTMENTID"; "header INFO").
QStringList differences(const QString &what, const std::vector<StoredRow> &before, const std::vector<StoredRow> &after)
{
    QStringList out;
    if (before.size() != after.size())
        return {QStringLiteral("%1: %2 rows, then %3").arg(what).arg(before.size()).arg(after.size())};
    for (size_t i = 0; i < before.size(); ++i)
        for (qsizetype c = 0; c < before[i].size(); ++c)
            if (before[i][c] != after[i].value(c))
                out << QStringLiteral("%1 %2").arg(
                    before.size() == 1 && what == QLatin1String("header") ? what : QStringLiteral("%1 %2").arg(what).arg(i),
                    before[i][c].section(u' ', 0, 0));
    return out;
}

// A document loaded and edited as its editor does it, to be saved: the
// save's error ("" when saved).
using Save = std::function<QString()>;

// One store: its document written by another tool, and the two edits as
// its editor makes them, each on the document loaded afresh.
struct Store {
    const char *name;
    const char *headerTable;
    const char *rowTable;
    const char *rowsOf; // the condition on rowTable of the document's rows (%1 its id)
    std::function<qint64(const QSqlDatabase &, const Foreign &)> write;
    const char *headerColumn; // what the header's edit changes
    std::function<Save(const QSqlDatabase &, qint64)> editHeader;
    std::function<Save(const QSqlDatabase &, qint64)> editRow; // the first row's rowColumn changed
    const char *rowColumn = "DEPARTMENTID";
};

// A store with load(id, &error) -> optional and save(doc, &error): the
// document loaded and edited.
template <class Store, class Edit>
Save opened(Store store, qint64 id, const Edit &edit)
{
    QString error;
    auto doc = store.load(id, &error);
    if (!doc)
        return [error] { return QStringLiteral("not loaded: ") + error; };
    edit(*doc);
    return [store, doc = *doc]() mutable {
        QString why;
        return store.save(doc, &why) ? QString() : why;
    };
}

Save openedDeprec(const QSqlDatabase &db, qint64 id, const std::function<void(DeprecDocument &)> &edit)
{
    DeprecDocStore store(db);
    DeprecDocument doc;
    if (!store.load(id, doc))
        return [error = store.error()] { return QStringLiteral("not loaded: ") + error; };
    edit(doc);
    return [store, doc]() mutable { return store.save(doc) ? QString() : store.error(); };
}

const QString kChangedInfo = QStringLiteral("Muudetud päis");
const QString kChangedDepartment = QStringLiteral("MYYK");

// A trade document of docType (a sales or purchase invoice, a stock
// document): a row of a service item and a goods row, no tax; taxed, the
// service row at 24 % and its tax row (stored first, so the item rows are
// the document's last).
qint64 tradeDocument(const QSqlDatabase &db, const Foreign &f, const char *docType, const char *client, const char *account,
                     bool taxed = false)
{
    const QString type = QString::fromLatin1(docType);
    if (!run(db,
             QStringLiteral("insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, REFNO, ACCOUNT, "
                            "DEPARTMENTID, PROJECTID, TOTALSUM, PAYSUM, INFO) values (?, 101, ?, '2025-03-10', '2025-03-10', "
                            "'2025-03-24', ?, ?, ?, ?, ?, ?, ?, ?)"),
             {type, QStringLiteral("D-1") + f.text, QString::fromLatin1(client), QStringLiteral("1234561"),
              QString::fromLatin1(account), f.department, f.project, (taxed ? 174.0 : 150.0) + 2 * f.odd,
              (taxed ? 174.0 : 150.0) + 2 * f.odd, f.text}))
        return -1;
    const qint64 id = lastId(db);
    if (taxed
        && !run(db,
                QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, TAXID, DESCRIPTION, AMOUNT, PRICE, SUM, ACCOUNT) values (?, "
                               "'S', '24', 'Käibemaks 24%', ?, 24, ?, '2300')"),
                {id, 100.0 + f.odd, 24.0 + f.odd}))
        return -1;
    const bool sale = type == QLatin1String("A");
    const QString row = QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, TAXID, DESCRIPTION, AMOUNT, PRICE, DISCOUNT, "
                                       "SUM, ACCOUNT, DEPARTMENTID, PROJECTID, COST, CACCOUNT, SACCOUNT) values (?, 'R', ?, ?, "
                                       "?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?)");
    const bool rows =
        run(db, row,
            {id, f.item, taxed ? QVariant(QStringLiteral("24")) : f.blank, f.text, 1.0, 100.0 + f.odd, 100.0 + f.odd,
             sale ? QStringLiteral("4010") : QStringLiteral("5000"), f.department, f.project, QVariant(), f.blank, f.blank})
        && run(db, row,
               {id, QStringLiteral("KAUP"), f.blank, f.text, 5.0, 10.0 + f.odd, 50.0 + f.odd, QStringLiteral("1430"),
                f.department, f.project, 8.0, sale ? QVariant(QStringLiteral("5000")) : f.blank,
                sale ? QVariant(QStringLiteral("1430")) : f.blank});
    return rows ? id : -1;
}

Store tradeStore(const char *name, const char *docType, const char *client, const char *account, bool taxed = false)
{
    return {name,
            "DOCHEADER",
            "DOCROW",
            "DOCID = %1",
            [=](const QSqlDatabase &db, const Foreign &f) { return tradeDocument(db, f, docType, client, account, taxed); },
            "INFO",
            [](const QSqlDatabase &db, qint64 id) {
                return opened(DocumentStore(db), id, [](TradeDocument &d) { d.header.INFO = kChangedInfo; });
            },
            [](const QSqlDatabase &db, qint64 id) {
                return opened(DocumentStore(db), id, [](TradeDocument &d) {
                    d.rows.at(0).DEPARTMENTID = kChangedDepartment;
                    d.rows.at(0).state = RowChanged;
                });
            }};
}

const Store kStores[] = {
    tradeStore("SalesInvoice", "A", "OSTJA", "1200"),
    tradeStore("PurchaseInvoice", "B", "TARNIJA", "2100"),
    tradeStore("StockDocument", "D", "TARNIJA", "2100"),
    {"Payment", "DOCHEADER", "DOCROW", "DOCID = %1",
     [](const QSqlDatabase &db, const Foreign &f) -> qint64 {
         if (!run(db,
                  QStringLiteral("insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, REFNO, ACCOUNT, "
                                 "DEPARTMENTID, PROJECTID, TOTALSUM, PAYMENTSTATE, INFO) values ('E', 102, ?, '2025-03-12', "
                                 "'2025-03-12', 'TARNIJA', ?, '1010', ?, ?, ?, '0', ?)"),
                  {QStringLiteral("T-1") + f.text, f.blank, f.department, f.project, 300.0 + 2 * f.odd, f.text}))
             return -1;
         const qint64 id = lastId(db);
         const QString row = QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, DESCRIPTION, SUM, ACCOUNT, IDOCNO, IDOCID, "
                                            "DEPARTMENTID, PROJECTID) values (?, 'R', ?, ?, '2100', ?, NULL, ?, ?)");
         return run(db, row, {id, f.text, 250.0 + f.odd, f.blank, f.department, f.project})
                 && run(db, row, {id, f.text, 50.0 + f.odd, f.blank, f.department, f.project})
             ? id
             : -1;
     },
     "INFO",
     [](const QSqlDatabase &db, qint64 id) {
         return opened(PaymentStore(db), id, [](PaymentDocument &d) { d.header.INFO = kChangedInfo; });
     },
     [](const QSqlDatabase &db, qint64 id) {
         return opened(PaymentStore(db), id, [](PaymentDocument &d) {
             d.rows.at(0).DEPARTMENTID = kChangedDepartment;
             d.rows.at(0).state = RowChanged;
         });
     }},
    {"Voucher", "DOCHEADER", "ENTRIES", "DOCID = %1",
     [](const QSqlDatabase &db, const Foreign &f) -> qint64 {
         const QString docNo = QStringLiteral("L-1") + f.text;
         if (!run(db,
                  QStringLiteral("insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, TOTALSUM, INFO) values "
                                 "('I', 103, ?, '2025-03-14', '2025-03-14', ?, ?)"),
                  {docNo, 75.0 + f.odd, f.text}))
             return -1;
         const qint64 id = lastId(db);
         const QString row = QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, IDOCNO, TRDATE, ACCOUNT, DSUM, "
                                            "CSUM, CLIENTID, DEPARTMENTID, PROJECTID) values (?, 103, 'I', ?, ?, '2025-03-14', "
                                            "?, ?, ?, ?, ?, ?)");
         return run(db, row,
                    {id, docNo, f.blank, QStringLiteral("1010"), 75.0 + f.odd, QVariant(), f.blank, f.department, f.project})
                 && run(db, row,
                        {id, docNo, f.blank, QStringLiteral("3000"), QVariant(), 75.0 + f.odd, f.blank, f.department, f.project})
             ? id
             : -1;
     },
     "INFO",
     [](const QSqlDatabase &db, qint64 id) {
         return opened(JournalStore(db), id, [](JournalDocument &d) { d.INFO = kChangedInfo; });
     },
     [](const QSqlDatabase &db, qint64 id) {
         return opened(JournalStore(db), id, [](JournalDocument &d) {
             d.rows.at(0).DEPARTMENTID = kChangedDepartment;
             d.rows.at(0).state = RowChanged;
         });
     }},
    {"AccountOpening", "ACCOUNTINITLIST", "ACCOUNTINITDATA", "DOCID = %1",
     [](const QSqlDatabase &db, const Foreign &f) -> qint64 {
         if (!run(db, QStringLiteral("insert into ACCOUNTINITLIST (DOCDATE) values ('2025-01-01')")))
             return -1;
         const qint64 id = lastId(db);
         const QString row = QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM, CSUM, CLIENTID, DEPARTMENTID, "
                                            "PROJECTID) values (?, ?, ?, ?, ?, ?, ?)");
         return run(db, row, {id, QStringLiteral("1240"), 100.0 + f.odd, QVariant(), f.blank, f.department, f.project})
                 && run(db, row, {id, QStringLiteral("2400"), QVariant(), 100.0 + f.odd, f.blank, f.department, f.project})
             ? id
             : -1;
     },
     "DOCDATE",
     [](const QSqlDatabase &db, qint64 id) {
         return opened(AccountInitStore(db), id, [](AccountInitDocument &d) { d.date = QDate(2025, 1, 2); });
     },
     [](const QSqlDatabase &db, qint64 id) {
         // A department is the account's to ask for or forbid: the amount changes.
         return opened(AccountInitStore(db), id, [](AccountInitDocument &d) {
             d.rows.at(0).DSUM = 120.0;
             d.rows.at(0).state = RowChanged;
         });
     },
     "DSUM"},
    {"StockOpening", "ITEMINITLIST", "ITEMINITDATA", "DOCID = %1",
     [](const QSqlDatabase &db, const Foreign &f) -> qint64 {
         if (!run(db, QStringLiteral("insert into ITEMINITLIST (DOCDATE) values ('2025-01-01')")))
             return -1;
         const qint64 id = lastId(db);
         const QString row =
             QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, DEPARTMENTID, AMOUNT, SUM) values (?, ?, ?, 2.0, ?)");
         return run(db, row, {id, QStringLiteral("KAUP"), f.department, 20.0 + f.odd})
                 && run(db, row, {id, QStringLiteral("RAAMAT"), f.department, 20.0 + f.odd})
             ? id
             : -1;
     },
     "DOCDATE",
     [](const QSqlDatabase &db, qint64 id) {
         return opened(ItemInitStore(db), id, [](ItemInitDoc &d) { d.DOCDATE = QDate(2025, 1, 2); });
     },
     [](const QSqlDatabase &db, qint64 id) {
         return opened(ItemInitStore(db), id, [](ItemInitDoc &d) {
             d.rows.at(0).DEPARTMENTID = kChangedDepartment;
             d.rows.at(0).state = RowChanged;
         });
     }},
    {"Depreciation", "DOCHEADER", "DOCROW", "DOCID = %1",
     [](const QSqlDatabase &db, const Foreign &f) -> qint64 {
         if (!run(db,
                  QStringLiteral("insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TOTALSUM, INFO) values ('L', 104, ?, "
                                 "'2025-03-31', ?, ?)"),
                  {f.text, 30.0 + 2 * f.odd, f.blank}))
             return -1;
         const qint64 id = lastId(db);
         const QString row = QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DESCRIPTION, SUM, CACCOUNT, SACCOUNT, "
                                            "DEPARTMENTID, PROJECTID) values (?, 'D', ?, '2025-02-28', ?, '5300', '1721', ?, ?)");
         return run(db, row, {id, QStringLiteral("AUTO"), 20.0 + f.odd, f.department, f.project})
                 && run(db, row, {id, QStringLiteral("ARVUTI"), 10.0 + f.odd, f.department, f.project})
                 && run(db,
                        QStringLiteral("update FIXASSETS set DEPREC = case ITEMID when 'AUTO' then ? else ? end, "
                                       "LASTCALCDATE = '2025-03-31'"),
                        {20.0 + f.odd, 10.0 + f.odd})
             ? id
             : -1;
     },
     "DOCNO",
     [](const QSqlDatabase &db, qint64 id) {
         return openedDeprec(db, id, [](DeprecDocument &d) { d.DOCNO = QStringLiteral("K-1"); });
     },
     [](const QSqlDatabase &db, qint64 id) {
         return openedDeprec(db, id, [](DeprecDocument &d) {
             d.rows.at(0).DEPARTMENTID = kChangedDepartment;
             d.rows.at(0).status = DeprecRow::Changed;
         });
     }},
};

// The books of a test: the assets of the depreciation document, and the
// lists holding the codes the documents name (Param: the store's place in
// kStores, the kind, then the test's own).
template <class Param>
class ForeignBooks : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        ASSERT_TRUE(openCompanyDb(company.path()));
        const QSqlDatabase db = companyDb();
        ASSERT_TRUE(run(db,
                        QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, DACCOUNT, "
                                       "CACCOUNT) values ('AUTO', 'Auto', 'SEADE', '2025-01-15', 1200, 20, '1720', '1721', "
                                       "'5300'), ('ARVUTI', 'Arvuti', 'SEADE', '2025-01-15', 600, 20, '1720', '1721', '5300')")));
        // The lists hold the codes the documents name, with names of their kind.
        const Foreign f = foreign(std::get<1>(this->GetParam()));
        if (f.department.isEmpty())
            return;
        // The accounts of the opening balances ask for a department and a project.
        ASSERT_TRUE(run(db,
                        QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1', PROJECTCHECK = '1' where ACCOUNT in "
                                       "('1240', '2400')")));
        ASSERT_TRUE(run(db, QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values (?, ?)"), {f.department, f.text}));
        ASSERT_TRUE(run(db, QStringLiteral("insert into PROJECT (PROJECTID, NAME) values (?, ?)"), {f.project, f.text}));
        ASSERT_TRUE(run(db, QStringLiteral("insert into ITEMS (ITEMID, ITEMTYPE, NAME, ACCOUNT) values (?, 'S', ?, '4010')"),
                        {f.item, f.text}));
    }
    void TearDown() override { closeCompanyDb(); }

    TempCompany company{QStringLiteral(LODREK_TEMPLATE_DIR "/naidis.db")};
};

} // namespace
