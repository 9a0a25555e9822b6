// Saving and deleting trade documents on a copy of the small-company
// template: the postings of each type, stock effects, entry numbering, the
// unpaid remainder, and all-or-nothing writes.

#include "docfixture.h"

#include "data/entries.h"
#include "core/convert.h"

namespace {

// One worked document for the parameterised test below. The row is for KAUP in every case, so only
// the type, the partner, the posting account and the figures vary.
struct PostingCase {
    const char *type;
    const char *client;
    const char *account;
    double amount;
    double price;
    // Compared as a whole list, so the order of the lines counts as well as their text. In "1200 D
    // 124,00 OSTJA// N-7 #125 A" stand the account, the side, the sum, the client, the document
    // number, the entry number and the type.
    QStringList lines;
    const char *stockAfter; // KAUP, which stood at 10 units worth 300.00
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failing case
// would be shown as the raw bytes of the struct.
void PrintTo(const PostingCase &c, std::ostream *os) { *os << c.type; }

// Joins the company fixture with the parameter source, so each case runs in a fixture object of
// its own.
class PostingTable : public DocCompanyTest, public ::testing::WithParamInterface<PostingCase> {};

TEST_P(PostingTable, WorkedExamplePostsStocksAndNumbers)
{
    const PostingCase &c = GetParam();
    // Must be set before newDoc, which proposes the entry number when the document is made: the
    // 125 is already checked before any row is added.
    autoEntryNumbering() = true;
    ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 125 where ID = 1")));
    // 300.00 over 10 units makes a unit cost of 30.00, from which the 60,00 on accounts 5000 and
    // 1430 comes when 2 are sold.
    setStock(QStringLiteral("KAUP"), 10, 300);

    TradeDocument d =
        newDoc(QString::fromLatin1(c.type), QString::fromLatin1(c.client), QString::fromLatin1(c.account), QStringLiteral("N-7"));
    EXPECT_EQ(d.header.ENTRYNO.toLongLong(), 125);
    d.rows.push_back(itemRow(d.docType, QStringLiteral("KAUP"), c.amount, c.price));
    // Comes after the last change to the rows: the document's sums follow from them, and save is
    // given the finished document.
    finish(d);
    QString error;
    ASSERT_TRUE(store->save(d, &error)) << error.toStdString();
    ASSERT_GT(d.id, 0);

    EXPECT_EQ(entryLines(d.id), c.lines);
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QString::fromLatin1(c.stockAfter));
    // newDoc only proposes 125 and leaves the setting alone; it is the save that moves it to 126,
    // while the document keeps 125.
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), 126);
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from DOCHEADER where ID = %1").arg(d.id)).toLongLong(), 125);
    // A new document owes its whole total.
    EXPECT_EQ(value(QStringLiteral("select PAYSUM from DOCHEADER where ID = %1").arg(d.id)),
              value(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(d.id)));
}

// Each case balances. Sale: debits 124 + 60 = 184, credits 100 + 60 + 24 = 184, and stock goes
// from 10 / 300 to 8 / 240. Purchase: credit 49.60, debits 40 + 9.60, and stock goes to 14 / 340.
// The last argument names the cases TypeA, TypeC and so on, so the types must stay distinct and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Types, PostingTable,
    ::testing::Values(
        // Sales invoice: 2 x 50.00 at a stock cost of 30.00, VAT 24 %.
        PostingCase{"A",
                    "OSTJA",
                    "1200",
                    2,
                    50,
                    {QStringLiteral("1200 D 124,00 OSTJA// N-7 #125 A"), QStringLiteral("4000 C 100,00 OSTJA// N-7 #125 A"),
                     QStringLiteral("5000 D 60,00 OSTJA// N-7 #125 A"), QStringLiteral("1430 C 60,00 OSTJA// N-7 #125 A"),
                     QStringLiteral("2300 C 24,00 OSTJA// N-7 #125 A")},
                    "8,0000 / 240,00"},
        // A stock issue posts like a sales invoice.
        PostingCase{"C",
                    "OSTJA",
                    "1200",
                    2,
                    50,
                    {QStringLiteral("1200 D 124,00 OSTJA// N-7 #125 C"), QStringLiteral("4000 C 100,00 OSTJA// N-7 #125 C"),
                     QStringLiteral("5000 D 60,00 OSTJA// N-7 #125 C"), QStringLiteral("1430 C 60,00 OSTJA// N-7 #125 C"),
                     QStringLiteral("2300 C 24,00 OSTJA// N-7 #125 C")},
                    "8,0000 / 240,00"},
        // Purchase invoice: 4 x 10.00 into stock, input VAT, no cost lines.
        PostingCase{"B",
                    "TARNIJA",
                    "2100",
                    4,
                    10,
                    {QStringLiteral("2100 C 49,60 TARNIJA// N-7 #125 B"), QStringLiteral("1430 D 40,00 TARNIJA// N-7 #125 B"),
                     QStringLiteral("1300 D 9,60 TARNIJA// N-7 #125 B")},
                    "14,0000 / 340,00"},
        // A stock receipt posts like a purchase invoice.
        PostingCase{"D",
                    "TARNIJA",
                    "2100",
                    4,
                    10,
                    {QStringLiteral("2100 C 49,60 TARNIJA// N-7 #125 D"), QStringLiteral("1430 D 40,00 TARNIJA// N-7 #125 D"),
                     QStringLiteral("1300 D 9,60 TARNIJA// N-7 #125 D")},
                    "14,0000 / 340,00"}),
    [](const ::testing::TestParamInfo<PostingCase> &pinfo) { return std::string("Type") + pinfo.param.type; });

TEST_F(DocCompanyTest, EntryNumberTakenOnlyWhenProposed)
{
    struct Case {
        bool autoNumbering;
        QVariant typed; // what "Kande nr" holds at the save; invalid: as proposed
        // With automatic numbering this is one past the number the document was saved with, so a
        // typed 200 gives 201. It stays at 125 when the save takes no number, is refused, or
        // numbering is manual.
        qint64 settingsAfter;
        // Invalid means that NULL is expected in the stored header and in its entries.
        QVariant docEntryNo;
        const char *refusal = nullptr; // the save's, as the check's
    };
    // The last case is manual numbering: the typed 7 is stored with the document, but the
    // company's own count is not moved by it.
    const Case cases[] = {
        {true, QVariant(), 126, qint64(125)},
        {true, qint64(200), 201, qint64(200)},
        // An emptied number leaves the next number where it was.
        {true, QVariant(QString()), 125, QVariant()},
        // One that does not read is refused, whoever saves: nothing is written.
        {true, MakeError(QStringLiteral("Vigane number")), 125, QVariant(), "Kande nr: Vigane number"},
        {false, qint64(7), 125, qint64(7)},
    };
    for (const Case &c : cases) {
        // Put back for every case, because an earlier one may have left the setting at 126 or 201.
        ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 125 where ID = 1")));
        autoEntryNumbering() = c.autoNumbering;
        TradeDocument d = newDoc(QStringLiteral("A"), QStringLiteral("OSTJA"), QStringLiteral("1200"));
        EXPECT_EQ(d.entryNoPreset, c.autoNumbering);
        // A QVariant holding a null QString is still valid, so the emptied number is assigned
        // here, while a default QVariant leaves the proposed number in place.
        if (c.typed.isValid())
            d.header.ENTRYNO = c.typed;
        // A TEENUS sale posts three lines, against five for a KAUP sale, which is why three
        // entries are counted at the end.
        d.rows.push_back(itemRow(d.docType, QStringLiteral("TEENUS"), 1));
        finish(d);
        QString error;
        // A refused save must leave the document unsaved, with its id still -1, and the setting
        // untouched. There is no stored header to look at, so the case ends here.
        if (c.refusal) {
            EXPECT_FALSE(store->save(d, &error));
            EXPECT_EQ(error.toStdString(), std::string(c.refusal));
            EXPECT_EQ(d.id, -1);
            EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), c.settingsAfter);
            continue;
        }
        ASSERT_TRUE(store->save(d, &error)) << error.toStdString();
        EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), c.settingsAfter);
        // Read raw rather than as a number, since toLongLong would turn NULL into 0 and hide the
        // difference between no number and zero.
        const QVariant stored = value(QStringLiteral("select ENTRYNO from DOCHEADER where ID = %1").arg(d.id));
        EXPECT_EQ(IsNullValue(stored), !c.docEntryNo.isValid());
        if (c.docEntryNo.isValid()) {
            EXPECT_EQ(stored.toLongLong(), c.docEntryNo.toLongLong());
        }
        // The entries carry the document's number (or none).
        EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES where DOCID = %1 and ENTRYNO is %2")
                            .arg(d.id)
                            .arg(c.docEntryNo.isValid() ? QString::number(c.docEntryNo.toLongLong()) : QStringLiteral("NULL")))
                      .toInt(),
                  3);
    }
}

// Saves one document three times: as new, with a changed quantity, and with its row moved to
// another item. Each later save must first undo the stock effect of the one before.
TEST_F(DocCompanyTest, ResaveKeepsEntryIdsAndRedoesStock)
{
    setStock(QStringLiteral("KAUP"), 10, 300);
    TradeDocument d = newDoc(QStringLiteral("A"), QStringLiteral("OSTJA"), QStringLiteral("1200"));
    d.rows.push_back(itemRow(d.docType, QStringLiteral("KAUP"), 2, 50));
    finish(d);
    ASSERT_TRUE(store->save(d));
    // All entry ids of the document in one string, in order. An entry that is added, dropped or
    // given a new id changes the string.
    const QString ids =
        QStringLiteral("select group_concat(ID) from (select ID from ENTRIES where DOCID = %1 order by ID)").arg(d.id);
    const QString before = value(ids).toString();

    std::optional<TradeDocument> again = store->load(d.id);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->rows.size(), 1u);
    DocRow &r = again->rows[0];
    r.AMOUNT = 5.0;
    // The test edits the row directly, so it has to mark the change itself.
    r.state = RowChanged;
    finish(*again);
    ASSERT_TRUE(store->save(*again));
    EXPECT_EQ(value(ids).toString(), before);
    // Back +2 / +60.00, then out 5 at the row's cost 30.00.
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("5,0000 / 150,00"));
    // 5 x 50.00 = 250.00, and 24 % VAT of 60.00 makes 310.00. The sum is new although the entry
    // ids are the old ones.
    EXPECT_EQ(entryLines(d.id).first(), QStringLiteral("1200 D 310,00 OSTJA// 1 #1 A"));

    // Changed to another item: the old one gets back what the stored row took.
    std::optional<TradeDocument> third = store->load(d.id);
    ASSERT_TRUE(third);
    // 4 units worth 80.00 cost 20.00 each, so selling 3 leaves 1 worth 20.00.
    setStock(QStringLiteral("RAAMAT"), 4, 80);
    DocRow replaced = itemRow(QStringLiteral("A"), QStringLiteral("RAAMAT"), 3);
    // itemRow makes a fresh row that knows nothing of the stored one. The id ties it to the row in
    // the database, and the old values below tell what that row took from stock: 5 of KAUP worth
    // 150.00, which bring 5 / 150 back to 10 / 300.
    replaced.id = third->rows[0].id;
    replaced.state = RowChanged;
    replaced.oldItem = third->rows[0].oldItem;
    replaced.oldAmount = third->rows[0].oldAmount;
    replaced.oldSum = third->rows[0].oldSum;
    replaced.oldCost = third->rows[0].oldCost;
    third->rows[0] = replaced;
    finish(*third);
    ASSERT_TRUE(store->save(*third));
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("10,0000 / 300,00"));
    EXPECT_EQ(stock(QStringLiteral("RAAMAT")), QStringLiteral("1,0000 / 20,00"));
}

// A row's current fields may no longer match what was saved when the row is deleted, so the
// reversal has to go by the stored item, quantity and cost.
TEST_F(DocCompanyTest, EditedThenDeletedRowIsReversedWithItsStoredValues)
{
    setStock(QStringLiteral("KAUP"), 10, 300);
    setStock(QStringLiteral("RAAMAT"), 4, 80);
    TradeDocument d = newDoc(QStringLiteral("A"), QStringLiteral("OSTJA"), QStringLiteral("1200"));
    d.rows.push_back(itemRow(d.docType, QStringLiteral("KAUP"), 2, 50));
    finish(d);
    ASSERT_TRUE(store->save(d));
    ASSERT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("8,0000 / 240,00"));

    std::optional<TradeDocument> again = store->load(d.id);
    ASSERT_TRUE(again);
    DocRow &r = again->rows[0];
    // The user changes item, quantity and cost, then deletes the row.
    r.ITEMID = QStringLiteral("RAAMAT");
    r.AMOUNT = 7.0;
    r.COST = 20.0;
    // Set last, over a row whose fields already differ from the database: KAUP is still owed its 2
    // units, and RAAMAT was never touched by a save.
    r.state = RowToDelete;
    finish(*again);
    ASSERT_TRUE(store->save(*again));
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("10,0000 / 300,00"));
    // Reversing with the edited fields would have added 7 x 20.00 here and given 11 / 220.
    EXPECT_EQ(stock(QStringLiteral("RAAMAT")), QStringLiteral("4,0000 / 80,00"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from DOCROW where DOCID = %1").arg(d.id)).toInt(), 0);
    // With its only row gone the document has nothing to post, so the line on the client's account
    // must vanish too.
    EXPECT_EQ(entryLines(d.id), QStringList());
}

TEST_F(DocCompanyTest, StockRoundingIsTheSameOnSaveAndDelete)
{
    // The starting sum and the price 0.125 are both exact in binary, so 100.625 is a true half
    // cent and not a rounding accident of the double.
    setStock(QStringLiteral("KAUP"), 10, 100.5);
    TradeDocument d = newDoc(QStringLiteral("B"), QStringLiteral("TARNIJA"), QStringLiteral("2100"));
    d.rows.push_back(itemRow(d.docType, QStringLiteral("KAUP"), 1, 0.125));
    finish(d);
    ASSERT_TRUE(store->save(d));
    // 100.625 rounded half up.
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("11,0000 / 100,63"));
    QString error;
    ASSERT_TRUE(store->remove(d.id, &error)) << error.toStdString();
    // 100.505 is rounded as the save rounds, not stored with its half cent.
    EXPECT_EQ(value(QStringLiteral("select AMOUNT from ITEMS where ITEMID = 'KAUP'")).toDouble(), 10.0);
    const double sum = value(QStringLiteral("select SUM from ITEMS where ITEMID = 'KAUP'")).toDouble();
    // A sum already at two places is unchanged by RoundTo, so equality shows that no fraction of a
    // cent was stored.
    EXPECT_EQ(sum, RoundTo(sum, 2));
    // The tolerance allows the removal to end up to one cent away from the starting 100.50.
    EXPECT_NEAR(sum, 100.5, 0.011);
}

// The largest quantities keep their four places through a purchase and its
// removal: the save stores each at four places (RoundTo), which a double
// holds there only to about an eighth of the last place.
TEST_F(DocCompanyTest, LargestQuantitiesKeepTheirFourPlacesInStock)
{
    const struct {
        double quantity;
        const char *stock;
    } cases[] = {
        {999999999998.0007, "999999999998,0007"}, // was ...,0009
        {999999999998.0001, "999999999998,0001"}, // was ...,0002
        {999999999998.9999, "999999999998,9999"}, // was 999999999999
        {500000000000.0003, "500000000000,0003"}, // was ...,0004
        {123456789012.3457, "123456789012,3457"}, {999999999999.0, "999999999999,0000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stock);
        // Starting from nothing, the stock quantity after the save has to be the document's own
        // quantity, with no addition to blur its last places.
        setStock(QStringLiteral("KAUP"), 0, 0);
        TradeDocument d = newDoc(QStringLiteral("B"), QStringLiteral("TARNIJA"), QStringLiteral("2100"));
        d.rows.push_back(itemRow(d.docType, QStringLiteral("KAUP"), c.quantity, 0.01));
        finish(d);
        QString error;
        ASSERT_TRUE(store->save(d, &error)) << error.toStdString();
        // Compared exactly, since a tolerance wide enough for ordinary doubles could hide an error
        // in the fourth decimal at this size.
        EXPECT_EQ(value(QStringLiteral("select AMOUNT from ITEMS where ITEMID = 'KAUP'")).toDouble(), c.quantity);
        // Only the quantity before the slash is checked; the stock sum is left open.
        EXPECT_TRUE(stock(QStringLiteral("KAUP")).startsWith(QLatin1String(c.stock) + QStringLiteral(" / ")))
            << stock(QStringLiteral("KAUP")).toStdString();
        ASSERT_TRUE(store->remove(d.id, &error)) << error.toStdString();
        EXPECT_EQ(value(QStringLiteral("select AMOUNT from ITEMS where ITEMID = 'KAUP'")).toDouble(), 0.0);
    }
}

// Each type is checked with a payment row pointing at it: its own rows, entries and header go,
// while the row of the other document stays.
TEST_F(DocCompanyTest, DeleteTakesBackStockEntriesAndPaymentLinks)
{
    struct Case {
        const char *type;
        const char *after;
    };
    for (const Case c : {Case{"B", "6,0000 / 60,00"}, Case{"A", "14,0000 / 140,00"}}) {
        SCOPED_TRACE(c.type);
        setStock(QStringLiteral("KAUP"), 14, 140);
        const QString type = QString::fromLatin1(c.type);
        TradeDocument d =
            newDoc(type, QStringLiteral("OSTJA"), type == QLatin1String("A") ? QStringLiteral("1200") : QStringLiteral("2100"));
        DocRow r = itemRow(type, QStringLiteral("KAUP"), 4, 10);
        // Fixes the stock cost, so that 4 units are worth 40.00 for the sale as for the purchase.
        r.COST = 10.0;
        d.rows.push_back(r);
        finish(d);
        ASSERT_TRUE(store->save(d));
        // Overwrites what the save did, so the result shows the removal alone: a purchase takes 4
        // / 40 away from 10 / 100 and leaves 6 / 60, a sale gives it back and makes 14 / 140.
        setStock(QStringLiteral("KAUP"), 10, 100);
        // A bank receipt row that settled the invoice.
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, SUM) values (999, 'R', %1, '1', 5)").arg(d.id)));
        ASSERT_TRUE(store->remove(d.id));
        EXPECT_EQ(stock(QStringLiteral("KAUP")), QString::fromLatin1(c.after));
        EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES where DOCID = %1").arg(d.id)).toInt(), 0);
        EXPECT_EQ(value(QStringLiteral("select count(*) from DOCROW where DOCID = %1").arg(d.id)).toInt(), 0);
        EXPECT_EQ(value(QStringLiteral("select count(*) from DOCHEADER where ID = %1").arg(d.id)).toInt(), 0);
        // The payment row loses its link to the deleted document but keeps the invoice number as
        // text.
        EXPECT_EQ(
            value(QStringLiteral("select count(*) from DOCROW where DOCID = 999 and IDOCID is null and IDOCNO = '1'")).toInt(),
            1);
        // Without this the next round would find two unlinked payment rows and its count of 1
        // would fail.
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCROW where DOCID = 999")));
    }
}

TEST_F(DocCompanyTest, UnpaidRemainderIsTotalLessPayments)
{
    TradeDocument d = newDoc(QStringLiteral("A"), QStringLiteral("OSTJA"), QStringLiteral("1200"));
    d.rows.push_back(itemRow(d.docType, QStringLiteral("TEENUS"), 2, 40)); // 80 + 19.20 VAT
    finish(d);
    ASSERT_TRUE(store->save(d));
    // Nothing has been paid yet, so the remainder is the whole total.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select PAYSUM from DOCHEADER where ID = %1").arg(d.id)).toDouble(), 99.2);
    // Payments are rows of another document, tied to the invoice by IDOCID. They are inserted
    // directly, so the stored PAYSUM is still 99.20 after this.
    ASSERT_TRUE(company->exec(
        QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, SUM) values (998, 'R', %1, 30), (998, 'R', %1, 40.05)")
            .arg(d.id)));
    std::optional<TradeDocument> again = store->load(d.id);
    ASSERT_TRUE(again);
    // Loading adds up the payments: 30 + 40.05.
    EXPECT_DOUBLE_EQ(again->paidSum, 70.05);
    again->rows[0].AMOUNT = 3.0;
    again->rows[0].state = RowChanged;
    finish(*again);
    EXPECT_DOUBLE_EQ(again->header.TOTALSUM.toDouble(), 148.8);
    ASSERT_TRUE(store->save(*again));
    // 3 x 40 = 120, with VAT 148.80, less the 70.05 paid leaves 78.75. The remainder is reckoned
    // anew from the payments at each save.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select PAYSUM from DOCHEADER where ID = %1").arg(d.id)).toDouble(), 78.75);
}

// What the payments settled cannot be read: the save stops rather than store
// the whole total as unpaid.
TEST_F(DocCompanyTest, UnreadablePaymentsStopTheSave)
{
    TradeDocument d = savedSale(QStringLiteral("TEENUS"), 2, 40);
    ASSERT_GT(d.id, 0);
    // The payment goes in first, because the insert needs the column under its old name. After the
    // rename any query that names IDOCID fails.
    ASSERT_TRUE(company->execAll({
        QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, SUM) values (998, 'R', %1, 30)").arg(d.id),
        QStringLiteral("alter table DOCROW rename column IDOCID to SETTLED"),
    }));
    // Taken after the rename, so that any later difference could only come from the save.
    const QString before = company->dump();
    d.rows[0].AMOUNT = 3.0;
    d.rows[0].state = RowChanged;
    finish(d);
    QString error;
    EXPECT_FALSE(store->save(d, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(company->dump(), before);
}

// A statement that fails midway leaves the company file exactly as it was.
TEST_F(DocCompanyTest, FailedStatementMidwayChangesNothing)
{
    // With numbering on, a save would also move the number in SETTINGS, so the comparison covers
    // that write too.
    autoEntryNumbering() = true;
    setStock(QStringLiteral("KAUP"), 10, 300);
    struct Case {
        const char *trigger;
    };
    // Each trigger aborts at another table the save writes. The DOCROW one fires only for rows of
    // type S, so the item rows, stored as R, are not what it stops. Every message contains
    // "keelatud", which the test looks for in the reported error.
    const Case cases[] = {
        {"create trigger t_fail before insert on DOCHEADER begin select raise(abort, 'päis keelatud'); end"},
        {"create trigger t_fail before insert on DOCROW when new.ROWTYPE = 'S' begin select raise(abort, 'maksurida keelatud'); "
         "end"},
        {"create trigger t_fail before update on ITEMS begin select raise(abort, 'laoseis keelatud'); end"},
        {"create trigger t_fail before insert on ENTRIES begin select raise(abort, 'kanne keelatud'); end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trigger);
        ASSERT_TRUE(company->exec(QString::fromUtf8(c.trigger)));
        const QString before = company->dump();
        TradeDocument d = newDoc(QStringLiteral("A"), QStringLiteral("OSTJA"), QStringLiteral("1200"));
        d.rows.push_back(itemRow(d.docType, QStringLiteral("KAUP"), 2, 50));
        finish(d);
        // Kept to show that the failed save does not alter the entry number of the document in
        // memory.
        const TradeDocument copy = d;
        QString error;
        EXPECT_FALSE(store->save(d, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("keelatud"))) << error.toStdString();
        // The document in memory must also stay as it was, with no id and its row still new;
        // otherwise a second attempt would treat it as already stored.
        EXPECT_EQ(d.id, -1);
        EXPECT_EQ(d.rows[0].state, RowNew);
        EXPECT_EQ(d.header.ENTRYNO, copy.header.ENTRYNO);
        EXPECT_EQ(company->dump(), before);
        // The next case creates a trigger of the same name, which would fail if this one were
        // still there.
        ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    }

    // The same for a stored document and for the delete.
    TradeDocument d = savedSale(QStringLiteral("KAUP"), 2, 50);
    ASSERT_GT(d.id, 0);
    ASSERT_TRUE(company->exec(QStringLiteral(
        "create trigger t_fail before delete on DOCHEADER begin select raise(abort, 'kustutamine keelatud'); end")));
    const QString before = company->dump();
    QString error;
    EXPECT_FALSE(store->remove(d.id, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("keelatud")));
    EXPECT_EQ(company->dump(), before);
    ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));

    // Saving a stored document again rewrites its entries in place, so the trigger is on update
    // here and not on insert as above.
    ASSERT_TRUE(company->exec(
        QStringLiteral("create trigger t_fail before update on ENTRIES begin select raise(abort, 'muutmine keelatud'); end")));
    d.rows[0].AMOUNT = 3.0;
    d.rows[0].state = RowChanged;
    finish(d);
    EXPECT_FALSE(store->save(d, &error));
    // The dump from before the delete still serves, as the refused delete left the data unchanged.
    EXPECT_EQ(company->dump(), before);
}

} // namespace

namespace {

// The stock value moves by the very cents its entries post to the stock
// account, so saving again or deleting gives back exactly what was taken.
TEST_F(DocCompanyTest, StockValueMovesByTheCentsOfItsEntries)
{
    // Cases where quantity times price or cost falls on half a cent, so that rounding the stock
    // sum separately from the entry could leave the two a cent apart.
    struct Case {
        const char *what;
        const char *type;
        double stockAmount, stockSum; // KAUP before the document
        double amount, price;
        QVariant cost; // a sales row's stock cost, when given
        const char *stockLine;
        const char *afterSave; // also after each save again
    };
    // The sale: 0.5 x 0.25 = 0.125 posts as 0.13, and 100 - 0.13 = 99.87; rounding 99.875 instead
    // would give 99.88. The receipt: 0.00005 x 100 = 0.005 posts as 0.01, while the quantity
    // itself is kept as 0.0001.
    const Case cases[] = {
        {"half a cent bought into an empty stock", "B", 0, 0, 1, 0.005, QVariant(), "1430 D 0,01", "1,0000 / 0,01"},
        {"half a unit sold at a cost of 0.25", "A", 10, 100, 0.5, 1, 0.25, "1430 C 0,13", "9,5000 / 99,87"},
        {"a quantity finer than the stock keeps", "D", 0, 0, 0.00005, 100, QVariant(), "1430 D 0,01", "0,0001 / 0,01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setStock(QStringLiteral("KAUP"), c.stockAmount, c.stockSum);
        const QString before = stock(QStringLiteral("KAUP"));
        const QString type = QString::fromLatin1(c.type);
        const bool sale = type == QLatin1String("A");
        TradeDocument d = newDoc(type, sale ? QStringLiteral("OSTJA") : QStringLiteral("TARNIJA"),
                                 sale ? QStringLiteral("1200") : QStringLiteral("2100"));
        DocRow r = itemRow(type, QStringLiteral("KAUP"), c.amount, c.price);
        // Without a given cost the row keeps the one itemRow set.
        if (c.cost.isValid())
            r.COST = c.cost;
        d.rows.push_back(r);
        finish(d);
        ASSERT_TRUE(store->save(d));
        // Picks the posting to the stock account and keeps its first three words: account, side
        // and sum.
        EXPECT_EQ(
            entryLines(d.id).filter(QStringLiteral("1430 ")).join(QLatin1Char('|')).section(QLatin1Char(' '), 0, 2).toStdString(),
            c.stockLine);
        EXPECT_EQ(stock(QStringLiteral("KAUP")).toStdString(), c.afterSave);
        // Only the description changes, so each save takes back and posts the same cents again. A
        // rounding difference between the two would show as drift over the rounds.
        for (int i = 0; i < 3; ++i) {
            std::optional<TradeDocument> again = store->load(d.id);
            ASSERT_TRUE(again);
            again->rows[0].DESCRIPTION = QString::number(i);
            again->rows[0].state = RowChanged;
            finish(*again);
            ASSERT_TRUE(store->save(*again));
            EXPECT_EQ(stock(QStringLiteral("KAUP")).toStdString(), c.afterSave) << "saved again " << i;
        }
        ASSERT_TRUE(store->remove(d.id));
        // The removal must end at the exact starting text, such as 0 units worth 0.00 after the
        // receipt of 0.00005.
        EXPECT_EQ(stock(QStringLiteral("KAUP")).toStdString(), before.toStdString());
    }
}

} // namespace

// A document of 3,000 rows with one page of its rows damaged on disk: it is
// read whole or not at all, so nothing is saved from a part of its rows and
// its removal takes back none of its stock.
TEST_F(DocCompanyTest, ADocumentWithADamagedPageIsNeitherLoadedNorRemovedInPart)
{
    setStock(QStringLiteral("KAUP"), 5000, 50000);
    TradeDocument d = newDoc(QStringLiteral("C"), QStringLiteral("OSTJA"), QStringLiteral("1200"));
    const DocRow row = itemRow(d.docType, QStringLiteral("KAUP"), 1, 10);
    // That many rows spread over many pages of the table, so damage to one page leaves the others
    // readable and a partial read possible.
    d.rows.assign(3000, row);
    finish(d);
    QString error;
    ASSERT_TRUE(store->save(d, &error)) << error.toStdString();
    // Counts only the item rows; the document's tax rows carry another type.
    ASSERT_EQ(value(QStringLiteral("select count(*) from DOCROW where DOCID = %1 and ROWTYPE = 'R'").arg(d.id)).toInt(), 3000);
    ASSERT_TRUE(company->damageTablePage(QStringLiteral("DOCROW")));
    const QString before = company->dump();

    // Cleared before each call, so that the message checked belongs to that call and not to an
    // earlier one.
    error.clear();
    EXPECT_FALSE(store->load(d.id, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("andmebaas on rikutud"))) << error.toStdString();
    error.clear();
    // Stopping at the damaged page and giving back only the units read so far would leave the
    // stock wrong, so the removal has to fail before it writes.
    EXPECT_FALSE(store->remove(d.id, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("andmebaas on rikutud"))) << error.toStdString();
    EXPECT_EQ(company->dump(), before);
}

// A header that cannot be read is no missing document: the database's error
// is what the user sees, and nothing is written.
TEST_F(DocCompanyTest, AnUnreadableHeaderIsReportedAsTheDatabaseError)
{
    // A thousand filler headers make the table span many pages, so the damage can hit the page of
    // one document. They go in first, so that the document under test gets the highest id.
    ASSERT_TRUE(company->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                                             "insert into DOCHEADER (DOCTYPE, DOCNO, INFO) select 'D', 'T' || i, "
                                             "'filler row of some length to spread the headers' from n")));
    const TradeDocument d = savedSale(QStringLiteral("TEENUS"), 1, 10);
    ASSERT_GT(d.id, 0);
    // The last page of the headers holds the newest one.
    ASSERT_TRUE(company->damageTablePage(QStringLiteral("DOCHEADER"), 1.0));
    const QString before = company->dump();
    // The message for a document that does not exist. Showing it here would tell the user that the
    // document is gone when it is only unreadable.
    const QString missing = QStringLiteral("Dokument %1 puudub").arg(d.id);

    QString error;
    EXPECT_FALSE(store->load(d.id, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("andmebaas on rikutud"))) << error.toStdString();
    error.clear();
    EXPECT_FALSE(store->remove(d.id, &error));
    EXPECT_NE(error.toStdString(), missing.toStdString());
    EXPECT_TRUE(error.contains(QStringLiteral("andmebaas on rikutud"))) << error.toStdString();
    EXPECT_EQ(company->dump(), before);
}
