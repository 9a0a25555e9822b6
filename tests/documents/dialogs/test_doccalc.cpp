// Row and total arithmetic of the trade documents, and the balance of their
// entries: every document's debits equal its credits to the cent.

#include "docfixture.h"

#include "core/convert.h"
#include "data/entries.h"
#include "documents/postings.h"
#include "documents/validation.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <string>

namespace {

TaxFinder fixedTaxes()
{
    return [](const QString &code) -> std::optional<TaxInfo> {
        if (code == QLatin1String("20"))
            return TaxInfo{QStringLiteral("KM 20%"), 20.0, QStringLiteral("1300"), QStringLiteral("2300")};
        if (code == QLatin1String("9"))
            return TaxInfo{QStringLiteral("KM 9%"), 9.0, QStringLiteral("1301"), QStringLiteral("2301")};
        return std::nullopt;
    };
}

DocRow row(QVariant amount, QVariant price, QVariant discount = QVariant(), QVariant tax = QVariant())
{
    DocRow r;
    r.AMOUNT = amount;
    r.PRICE = price;
    r.DISCOUNT = discount;
    r.TAXID = tax;
    r.ACCOUNT = QStringLiteral("4000");
    docCalc::recalcRow(r);
    return r;
}

TEST(DocCalc, RowSumsAreFormedInCents)
{
    struct Case {
        QVariant amount, price, discount;
        double sum;
    };
    const Case cases[] = {
        {3.0, 9.99, 10.0, 26.97}, // 26.973
        {3.0, 9.99, 0.0, 29.97},          {3.0, 9.99, QVariant(), 29.97},  {QVariant(), 9.99, QVariant(), 0},
        {3.0, QVariant(), QVariant(), 0}, {1.0, 10.004, QVariant(), 10.0}, {1.0, 10.005, QVariant(), 10.01},
        {-2.0, 1.115, QVariant(), -2.23},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(row(c.amount, c.price, c.discount).SUM.toDouble(), c.sum);
}

TEST(DocCalc, TaxRowsAndTotalAddUp)
{
    TradeDocument d;
    d.docType = QStringLiteral("A");
    d.rows = {row(1.0, 10.004, QVariant(), QStringLiteral("20")), row(1.0, 10.004, QVariant(), QStringLiteral("20")),
              row(1.0, 5.0)};
    docCalc::recalcAll(d, fixedTaxes());
    ASSERT_EQ(d.taxRows.size(), 1u);
    EXPECT_DOUBLE_EQ(d.taxRows[0].AMOUNT.toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(d.taxRows[0].SUM.toDouble(), 4.0);
    EXPECT_EQ(d.taxRows[0].ACCOUNT.toString(), QStringLiteral("2300"));
    EXPECT_EQ(d.taxRows[0].state, RowNew);
    // Rows 10.00 + 10.00 + 5.00 and tax 4.00: the entries' own sum.
    EXPECT_DOUBLE_EQ(d.header.TOTALSUM.toDouble(), 29.0);

    // A stored tax row whose code no row uses any more is kept for deletion;
    // a second stored row of one code stays deleted, the first takes all.
    TradeDocument s;
    s.docType = QStringLiteral("B");
    s.taxRows = {TaxRow{11, RowLoaded, QStringLiteral("9"), {}, 1.0, 9.0, 0.09, QStringLiteral("1301")},
                 TaxRow{12, RowLoaded, QStringLiteral("20"), {}, 1.0, 20.0, 0.2, QStringLiteral("1300")},
                 TaxRow{13, RowLoaded, QStringLiteral("20"), {}, 1.0, 20.0, 0.2, QStringLiteral("1300")}};
    s.rows = {row(2.0, 50.0, QVariant(), QStringLiteral("20")), row(1.0, 50.0, QVariant(), QStringLiteral("20"))};
    s.paidSum = 100;
    docCalc::recalcAll(s, fixedTaxes());
    EXPECT_EQ(s.taxRows[0].state, RowToDelete);
    EXPECT_EQ(s.taxRows[1].state, RowChanged);
    EXPECT_DOUBLE_EQ(s.taxRows[1].AMOUNT.toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(s.taxRows[1].SUM.toDouble(), 30.0);
    EXPECT_EQ(s.taxRows[2].state, RowToDelete);
    EXPECT_DOUBLE_EQ(s.header.TOTALSUM.toDouble(), 180.0);
    EXPECT_DOUBLE_EQ(s.header.PAYSUM.toDouble(), 80.0);

    // An unknown tax code still gets its base, but no rate and no account.
    TradeDocument u;
    u.docType = QStringLiteral("A");
    u.rows = {row(1.0, 7.0, QVariant(), QStringLiteral("X"))};
    docCalc::recalcAll(u, fixedTaxes());
    ASSERT_EQ(u.taxRows.size(), 1u);
    EXPECT_DOUBLE_EQ(u.taxRows[0].AMOUNT.toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(u.taxRows[0].SUM.toDouble(), 0.0);
    EXPECT_TRUE(IsNullValue(u.taxRows[0].ACCOUNT));
}

TEST(DocCalc, ItemDefaultsByDocumentType)
{
    ItemRecord goods{QStringLiteral("KAUP"),
                     QStringLiteral("G"),
                     QStringLiteral("Kaup"),
                     QStringLiteral("20"),
                     12.5,
                     QStringLiteral("4000"),
                     4.0,
                     10.0,
                     QStringLiteral("5000"),
                     QStringLiteral("1430")};
    DocRow a;
    docCalc::applyItem(a, QStringLiteral("A"), goods);
    EXPECT_DOUBLE_EQ(a.COST.toDouble(), 2.5);
    EXPECT_EQ(a.ACCOUNT.toString(), QStringLiteral("4000"));
    EXPECT_EQ(a.CACCOUNT.toString(), QStringLiteral("5000"));
    EXPECT_EQ(a.SACCOUNT.toString(), QStringLiteral("1430"));
    goods.AMOUNT = QVariant();
    docCalc::applyItem(a, QStringLiteral("C"), goods);
    EXPECT_DOUBLE_EQ(a.COST.toDouble(), 0.0);

    DocRow b;
    docCalc::applyItem(b, QStringLiteral("B"), goods);
    EXPECT_EQ(b.ACCOUNT.toString(), QStringLiteral("1430"));
    EXPECT_DOUBLE_EQ(b.COST.toDouble(), 12.5);
    b.PRICE = 12.75;
    docCalc::priceChanged(b, QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(b.COST.toDouble(), 12.75);
    a.PRICE = 99.0;
    docCalc::priceChanged(a, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(a.COST.toDouble(), 0.0);

    ItemRecord aux = goods;
    aux.ITEMTYPE = QStringLiteral("H");
    aux.AMOUNT = QVariant();
    DocRow h;
    h.ITEMID = QStringLiteral("ABI");
    docCalc::applyItem(h, QStringLiteral("A"), aux);
    EXPECT_TRUE(IsNullValue(h.ITEMID));
    EXPECT_DOUBLE_EQ(h.AMOUNT.toDouble(), 1.0);
    EXPECT_TRUE(IsNullValue(h.COST));

    docCalc::clearItem(a);
    EXPECT_TRUE(IsNullValue(a.COST));
    EXPECT_EQ(a.ACCOUNT.toString(), QStringLiteral("4000"));
}

TEST(DocCalc, DueDateUnderPaymentTerm)
{
    const QDate d(2015, 7, 31);
    struct Case {
        QVariant term;
        QVariant due;
    };
    const Case cases[] = {
        {QStringLiteral("14"), QDate(2015, 8, 14)},
        {QStringLiteral(" 30 päeva"), QDate(2015, 8, 30)},
        {QStringLiteral("0"), d},
        {QStringLiteral("-5"), d},
        {QStringLiteral("x"), d},
        {QVariant(), QVariant()},
        {QString(), QVariant()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(docCalc::dueDate(d, c.term), c.due) << c.term.toString().toStdString();
}

// The posting rules of a sales invoice, from the document alone.
TEST(DocPostings, SalesInvoiceLinesInOrder)
{
    TradeDocument d;
    d.docType = QStringLiteral("A");
    d.header.ACCOUNT = QStringLiteral("1200");
    d.header.CLIENTID = QStringLiteral("K1");
    d.header.DEPARTMENTID = QStringLiteral("D1");
    DocRow goods = row(2.0, 50.0, QVariant(), QStringLiteral("20"));
    goods.ACCOUNT = QStringLiteral("3000");
    goods.ITEMID = QStringLiteral("KAUP");
    goods.COST = 30.0;
    goods.CACCOUNT = QStringLiteral("4000");
    goods.SACCOUNT = QStringLiteral("1500");
    DocRow gone = goods;
    gone.state = RowToDelete;
    d.rows = {goods, gone};
    docCalc::recalcAll(d, fixedTaxes());
    const std::vector<DocPosting> p = documentPostings(d);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].account.toString(), QStringLiteral("1200"));
    EXPECT_DOUBLE_EQ(p[0].debit.toDouble(), 120.0);
    EXPECT_EQ(p[0].department.toString(), QStringLiteral("D1"));
    EXPECT_DOUBLE_EQ(p[1].credit.toDouble(), 100.0);
    EXPECT_EQ(p[2].account.toString(), QStringLiteral("4000"));
    EXPECT_DOUBLE_EQ(p[2].debit.toDouble(), 60.0);
    EXPECT_EQ(p[3].account.toString(), QStringLiteral("1500"));
    EXPECT_DOUBLE_EQ(p[3].credit.toDouble(), 60.0);
    EXPECT_EQ(p[4].account.toString(), QStringLiteral("2300"));
    EXPECT_TRUE(IsNullValue(p[4].department));
    for (const DocPosting &x : p)
        EXPECT_EQ(x.client.toString(), QStringLiteral("K1"));

    // The same content as a purchase invoice: no cost lines.
    d.docType = QStringLiteral("B");
    docCalc::recalcAll(d, fixedTaxes());
    const std::vector<DocPosting> b = documentPostings(d);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_DOUBLE_EQ(b[0].credit.toDouble(), 120.0);
    EXPECT_EQ(b[2].account.toString(), QStringLiteral("1300"));
}

// A random document of the given type: quantities, prices, discounts,
// several tax codes of different rates, goods with odd stock costs.
TradeDocument randomDocument(QRandomGenerator &rng, const QString &type, const QStringList &taxCodes)
{
    TradeDocument d;
    d.docType = type;
    d.header.ACCOUNT = type == QLatin1String("A") || type == QLatin1String("C") ? QStringLiteral("1200") : QStringLiteral("2100");
    d.header.CLIENTID = QStringLiteral("OSTJA");
    d.header.DOCNO = QString::number(rng.bounded(100000));
    d.header.TRDATE = QDate(2015, 1 + int(rng.bounded(12)), 1 + int(rng.bounded(28)));
    d.header.DOCDATE = d.header.TRDATE;
    const int rows = 1 + int(rng.bounded(12));
    const QStringList accounts{QStringLiteral("4000"), QStringLiteral("4010"), QStringLiteral("1430")};
    const QStringList depts{QString(), QStringLiteral("YLD"), QStringLiteral("MYYK")};
    for (int i = 0; i < rows; ++i) {
        DocRow r;
        r.AMOUNT = double(rng.bounded(100000)) / 1000.0 * (rng.bounded(10) == 0 ? -1 : 1);
        r.PRICE = double(rng.bounded(10000000)) / 10000.0;
        if (rng.bounded(3) == 0)
            r.DISCOUNT = double(rng.bounded(1000)) / 10.0;
        if (rng.bounded(5) != 0)
            r.TAXID = taxCodes.at(int(rng.bounded(taxCodes.size())));
        r.ACCOUNT = accounts.at(int(rng.bounded(accounts.size())));
        r.DEPARTMENTID = depts.at(int(rng.bounded(depts.size())));
        if (rng.bounded(2) == 0) {
            r.ITEMID = QStringLiteral("KAUP");
            r.COST = double(rng.bounded(1000000)) / 3000.0; // an average cost: many decimals
            r.CACCOUNT = rng.bounded(2) ? QStringLiteral("5000") : QStringLiteral("5091");
            r.SACCOUNT = rng.bounded(2) ? QStringLiteral("1430") : QStringLiteral("1439");
        }
        if (rng.bounded(8) == 0)
            r.state = RowToDelete;
        d.rows.push_back(r);
    }
    return d;
}

qint64 centsOf(double x) { return std::llround(x * 100.0); }

TaxFinder rateTaxes()
{
    return [](const QString &code) -> std::optional<TaxInfo> {
        bool ok = false;
        const double rate = code.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return TaxInfo{code, rate, QStringLiteral("1300"), QStringLiteral("2300")};
    };
}

// The postings as the posting list merges and rounds them, without a database.
TEST(DocBalance, TenThousandRandomDocumentsBalanceInMemory)
{
    QRandomGenerator rng(20151231);
    const QStringList codes{QStringLiteral("24"), QStringLiteral("9"),   QStringLiteral("13"),
                            QStringLiteral("20"), QStringLiteral("7.5"), QStringLiteral("0")};
    const QStringList types{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    for (int n = 0; n < 10000; ++n) {
        TradeDocument d = randomDocument(rng, types.at(n % 4), codes);
        for (DocRow &r : d.rows)
            docCalc::recalcRow(r);
        docCalc::rebuildTaxRows(d, rateTaxes());
        docCalc::recalcTotals(d);
        Entries e;
        BuildPostings(d, e);
        qint64 debit = 0;
        qint64 credit = 0;
        for (const EntryLine &l : e.lines) {
            debit += centsOf(RoundCents(l.DSUM));
            credit += centsOf(RoundCents(l.CSUM));
        }
        ASSERT_EQ(debit, credit) << "document " << n;
        // The header account's line is the total.
        if (centsOf(d.header.TOTALSUM.toDouble()) == 0)
            continue;
        ASSERT_FALSE(e.lines.empty());
        const EntryLine &head = e.lines.front();
        ASSERT_EQ(centsOf(RoundCents(stockGoesOut(d.docType) ? head.DSUM : head.CSUM)), centsOf(d.header.TOTALSUM.toDouble()))
            << "document " << n;
    }
}

// A row code that does not read is stored as no code on the row; its entry
// line takes it the same way, so rows of one account and no code post one
// line, not one under an empty code and one under none.
TEST(DocBalance, ACodeThatDoesNotReadPostsAsNoCode)
{
    TradeDocument d;
    d.docType = QStringLiteral("A");
    d.header.ACCOUNT = QStringLiteral("1200");
    d.header.CLIENTID = QStringLiteral("OSTJA");
    d.header.DOCNO = QStringLiteral("7");
    d.header.TRDATE = QDate(2015, 3, 1);
    for (const QVariant &dept : {QVariant(MakeError(kComboError)), QVariant(), QVariant(QString())}) {
        DocRow r;
        r.AMOUNT = 1.0;
        r.PRICE = 10.0;
        r.ACCOUNT = QStringLiteral("4000");
        r.DEPARTMENTID = dept;
        r.PROJECTID = dept;
        d.rows.push_back(r);
    }
    docCalc::recalcAll(d, fixedTaxes());
    Entries e;
    BuildPostings(d, e);
    int lines = 0;
    for (const EntryLine &l : e.lines) {
        if (l.ACCOUNT.toString() != QLatin1String("4000"))
            continue;
        ++lines;
        EXPECT_EQ(centsOf(RoundCents(l.CSUM)), 3000);
        EXPECT_TRUE(l.DEPARTMENTID.isNull());
        EXPECT_TRUE(l.PROJECTID.isNull());
    }
    EXPECT_EQ(lines, 1);
}

// The kSavedDocuments random documents of seed 4242 saved through the store
// in shares of kSavedShare, each share a case of its own in a company of its
// own. What a document's check, save and entries are does not hang on the
// documents saved before it: they move only the goods' stock in ITEMS, which
// no save reads back nor refuses. So a share draws the documents before it
// from the seed, as the run of all of them would, without saving them.
constexpr int kSavedDocuments = 2000;
constexpr int kSavedShare = 250;
static_assert(kSavedDocuments % kSavedShare == 0);

const QStringList &savedTaxCodes()
{
    static const QStringList codes{QStringLiteral("24"),  QStringLiteral("9"),  QStringLiteral("20"),
                                   QStringLiteral("7.5"), QStringLiteral("22"), QStringLiteral("0")};
    return codes;
}

// The n-th document of the seed's run.
TradeDocument savedDocument(QRandomGenerator &rng, int n)
{
    static const QStringList types{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    return randomDocument(rng, types.at(n % 4), savedTaxCodes());
}

// Every tenth document is opened again, changed and saved again: a new
// amount on its first row when it keeps a row.
bool changedAgain(int n) { return n % 10 == 0; }
bool keepsARow(const TradeDocument &d)
{
    return std::any_of(d.rows.begin(), d.rows.end(), [](const DocRow &r) { return r.state != RowToDelete; });
}

class RandomDocumentsSaved : public DocCompanyTest, public ::testing::WithParamInterface<int> {};

std::string savedShareName(const ::testing::TestParamInfo<int> &info)
{
    const int first = info.param * kSavedShare;
    return "Documents" + std::to_string(first) + "To" + std::to_string(first + kSavedShare - 1);
}

// Saved through the store into a real company file: Σ DSUM = Σ CSUM per document.
TEST_P(RandomDocumentsSaved, BalanceToTheCent)
{
    sql::Query(companyDb()).exec(QStringLiteral("pragma synchronous = off"));
    ASSERT_TRUE(company->execAll({
        QStringLiteral("insert into TAX (TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT) values "
                       "('20', 'KM 20%', 20, '1300', '2300'), ('7.5', 'KM 7,5%', 7.5, '1300', '2300'), "
                       "('22', 'KM 22%', 22, '1300', '2300')"),
        QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, ROWTYPE) values ('5091', 'Kulu 2', 'A'), ('1439', 'Ladu 2', 'A')"),
    }));
    LoadCompanyData();
    QRandomGenerator rng(4242);
    const int first = GetParam() * kSavedShare;
    for (int n = 0; n < first; ++n) {
        const TradeDocument before = savedDocument(rng, n);
        if (changedAgain(n) && keepsARow(before))
            rng.bounded(5000);
    }
    for (int n = first; n < first + kSavedShare; ++n) {
        TradeDocument d = savedDocument(rng, n);
        const bool kept = keepsARow(d);
        docCalc::recalcAll(d, lookupTaxes());
        ASSERT_FALSE(store->check(d).has_value()) << store->check(d)->message.toStdString();
        QString error;
        ASSERT_TRUE(store->save(d, &error)) << error.toStdString();
        if (changedAgain(n)) {
            std::optional<TradeDocument> again = store->load(d.id);
            ASSERT_TRUE(again);
            ASSERT_EQ(again->rows.empty(), !kept) << "document " << n;
            if (!again->rows.empty()) {
                again->rows[0].AMOUNT = double(rng.bounded(5000)) / 7.0;
                again->rows[0].state = RowChanged;
            }
            docCalc::recalcAll(*again, lookupTaxes());
            ASSERT_TRUE(store->save(*again, &error)) << error.toStdString();
        }
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from DOCHEADER")).toInt(), kSavedShare);
    EXPECT_EQ(value(QStringLiteral("select count(*) from (select DOCID from ENTRIES group by DOCID "
                                   "having round(sum(ifnull(DSUM, 0)) * 100) <> round(sum(ifnull(CSUM, 0)) * 100))"))
                  .toInt(),
              0);
    // The header line carries the stored total.
    EXPECT_EQ(value(QStringLiteral("select count(*) from DOCHEADER h where round(h.TOTALSUM * 100) <> "
                                   "(select round(sum(ifnull(DSUM, 0) + ifnull(CSUM, 0)) * 100) from ENTRIES e "
                                   "where e.DOCID = h.ID and e.ACCOUNT = h.ACCOUNT)"))
                  .toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(Seed4242, RandomDocumentsSaved, ::testing::Range(0, kSavedDocuments / kSavedShare), savedShareName);

} // namespace
