// The journal's batch writers on a copy of the small-company template: the
// period closing, the opening balances and their generation, the entry
// renumbering; each all or nothing.

#include "journalfixture.h"

#include "journal/accountinit.h"
#include "journal/entrynumbering.h"
#include "journal/initbalances.h"
#include "journal/periodclosing.h"
#include "reports/trialbalance.h"
#include "support/exactmoney.h"

#include <QRegularExpression>

namespace {

class JournalWritersTest : public JournalCompanyTest {
protected:
    // Closes [start, end] as the list does: new, or rebuilding the exact match.
    PeriodClosing::Result close(const QDate &start, const QDate &end)
    {
        // The steps follow the order the closing needs: the account that takes the result, then a
        // search for a closing of the same period, then the run. A value in found only says that
        // the search worked. Whether a closing exists is told by exactId, where -1 makes the run
        // create a new document and another value rebuilds that one.
        PeriodClosing closing(companyDb());
        const std::optional<QString> summary = closing.summaryAccount();
        EXPECT_TRUE(summary.has_value());
        const std::optional<PeriodClosing::Existing> found = closing.existing(start, end);
        EXPECT_TRUE(found.has_value());
        PeriodClosing::Result result;
        QString error;
        // EXPECT is used because the fatal ASSERT macros do not compile in a function that returns
        // a value. After a failure the caller therefore goes on with whatever the result holds.
        EXPECT_TRUE(closing.run(start, end, summary.value_or(QString()), found ? found->exactId : -1, result, &error))
            << error.toStdString();
        return result;
    }
    InitBalanceGenerator::Result generate(const QDate &date)
    {
        InitBalanceGenerator gen(companyDb());
        InitBalanceGenerator::Result result;
        QString error;
        EXPECT_TRUE(gen.run(date, result, &error)) << error.toStdString();
        return result;
    }
    // An opening-balance document's rows as "ACCOUNT D x C y client/dept/proj", by ID.
    QStringList initLines(qint64 docId) const
    {
        QStringList out;
        sql::Query q(companyDb());
        // Ordering by ID makes the expected lists below check the order in which the rows were
        // written as well as their content.
        q.exec(sql::Select({col::ACCOUNT, col::DSUM, col::CSUM, col::CLIENTID, col::DEPARTMENTID, col::PROJECTID})
                   .from(col::ACCOUNTINITDATA)
                   .where(col::DOCID == docId)
                   .orderBy({col::ID}));
        while (q.next()) {
            QString line = q.value(0).toString() + QStringLiteral(" D ") + AmountText(q.value(1)) + QStringLiteral(" C ")
                + AmountText(q.value(2));
            // The three parts are joined with two slashes, so a row without any of them gives
            // exactly // and the suffix is left out. A client alone reads OSTJA//, a department
            // alone /YLD/.
            const QString dims =
                q.value(3).toString() + QStringLiteral("/") + q.value(4).toString() + QStringLiteral("/") + q.value(5).toString();
            if (dims != QLatin1String("//"))
                line += QStringLiteral(" ") + dims;
            out << line;
        }
        return out;
    }
    qint64 entryNoOf(qint64 docId) const
    {
        // A null number reads as 0 here, which keeps it apart from the -1 that a closing gets when
        // numbering is off.
        return value(QStringLiteral("select ENTRYNO from DOCHEADER where ID = %1").arg(docId)).toLongLong();
    }
};

TEST_F(JournalWritersTest, SmallCompanyYearFromVouchersToRenumbering)
{
    // The numbers expected below, 1 to 4 for three vouchers and the closing, rely on numbering
    // being on from the start and on the template's counter standing at 1.
    ASSERT_TRUE(autoEntryNumbering());
    const qint64 v1 = saveVoucher(QDate(2026, 1, 5), {row("1010", 1000, {}), row("3000", {}, 1000)});
    // Without the client the account's rule refuses.
    JournalStore store(companyDb());
    // The same document is checked twice. The refusal must come from the missing client alone,
    // because filling in that one field is enough for it to pass and be saved. The refused check
    // must not use up a number either: the sale still gets 2.
    JournalDocument sale = store.create(QStringLiteral("I"), QDate(2026, 3, 1));
    sale.rows = {row("1200", 124, {}), row("4000", {}, 100), row("2300", {}, 24)};
    const auto refusal = store.check(sale);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->message, QStringLiteral("Kontol peab olema Klient: 1200"));
    sale.rows[0].CLIENTID = QStringLiteral("OSTJA");
    ASSERT_FALSE(store.check(sale).has_value());
    ASSERT_TRUE(store.save(sale));
    const qint64 v3 = saveVoucher(QDate(2026, 6, 30), {row("5100", 300, {}), row("1010", {}, 300)});
    EXPECT_EQ(entryNoOf(v1), 1);
    EXPECT_EQ(entryNoOf(sale.id), 2);
    EXPECT_EQ(entryNoOf(v3), 3);

    const PeriodClosing::Result closed = close(QDate(2026, 1, 1), QDate(2026, 12, 31));
    ASSERT_TRUE(closed.created);
    // Income of 100 is debited away and costs of 300 are credited away. The loss of 200 goes to
    // 3210 as a negative credit and not as a debit, so TOTALSUM is the debit side: 100 = 300 -
    // 200.
    EXPECT_EQ(entryLines(closed.docId), (QStringList{"4000 D 100,00 #4", "5100 C 300,00 #4", "3210 C -200,00 #4"}));
    EXPECT_EQ(entryNoOf(closed.docId), 4);
    EXPECT_EQ(value(QStringLiteral("select ACCOUNT || ' ' || DOCDATE || ' ' || TRDATE || ' ' || INFO || ' ' || TOTALSUM "
                                   "from DOCHEADER where ID = %1")
                        .arg(closed.docId))
                  .toString(),
              QStringLiteral("3210 2026-01-01 2026-12-31 Perioodi sulgemine 100.0"));
    PeriodClosing closing(companyDb());
    const auto again = closing.existing(QDate(2026, 1, 1), QDate(2026, 12, 31));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->exactId, closed.docId);
    // A period lying within the closed year is no exact match, so exactId stays -1, but touches
    // reports the overlap. A caller has to look at both before it creates a new closing.
    const auto inside = closing.existing(QDate(2026, 6, 15), QDate(2026, 6, 20));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->exactId, -1);
    EXPECT_TRUE(inside->touches);

    const InitBalanceGenerator::Result balances = generate(QDate(2026, 12, 31));
    EXPECT_FALSE(balances.hadBase);
    // 1010 holds 1000 - 300 = 700. The result accounts 4000 and 5100 are at zero after the closing
    // and get no row, while 3210 carries the loss as -200 on its credit side. Both sides come to
    // 824: 700 + 124 and 24 + 1000 - 200.
    EXPECT_EQ(initLines(balances.docId),
              (QStringList{"1010 D 700,00 C 0,00", "1200 D 124,00 C 0,00 OSTJA//", "2300 D 0,00 C 24,00", "3000 D 0,00 C 1000,00",
                           "3210 D 0,00 C -200,00"}));
    InitBalanceGenerator gen(companyDb());
    // The search includes the given day itself, so the document just generated is found on its own
    // date.
    EXPECT_EQ(gen.nextDate(QDate(2026, 12, 31)).value_or(QString()), QStringLiteral("2026-12-31"));

    EntryNumbering numbering(companyDb());
    EntryNumbering::Renumbered renumbered;
    QString error;
    // Four documents from 101 on take 101 to 104, and next is the first free number, 105. The
    // counter passed in is still 5, so the settings move up to 105.
    ASSERT_TRUE(numbering.renumber(QDate(2026, 1, 1), QDate(2026, 12, 31), 101, numbering.load()->ENTRYNO, renumbered, &error))
        << error.toStdString();
    EXPECT_EQ(renumbered.next, 105);
    EXPECT_EQ(entryNoOf(v1), 101);
    EXPECT_EQ(entryNoOf(sale.id), 102);
    EXPECT_EQ(entryNoOf(v3), 103);
    EXPECT_EQ(entryNoOf(closed.docId), 104);
    // The number is stored in the header and again in each entry. Comparing the matching rows with
    // the size of the whole table proves that no entry was left behind with an old number.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES e join DOCHEADER h on h.ID = e.DOCID "
                                   "where e.ENTRYNO = h.ENTRYNO and h.ENTRYNO between 101 and 104"))
                  .toLongLong(),
              count(QStringLiteral("ENTRIES")));
    const std::optional<NumberingSettings> s = numbering.load();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->AUTONOSTART.toLongLong(), 105);
    EXPECT_EQ(s->ENTRYNO.toLongLong(), 105);
    EXPECT_EQ(s->LASTDATE.toString(), QStringLiteral("2026-12-31"));
}

// Each account is closed by its net, on the side opposite to its own: 5100 by 500 - 120 = 380 in
// credit, 4000 by 1000 in debit. The summary account takes the remaining 620, so the credits 380 +
// 620 equal the debit of 1000.
TEST_F(JournalWritersTest, ClosingNetsEachAccountOnItsSideAndBalancesToTheCent)
{
    // 5100 (expense): debits 500, credits 120; 4000 (income): credits 1000.
    saveVoucher(QDate(2026, 2, 1), {row("5100", 500, {}), row("1010", {}, 500)});
    saveVoucher(QDate(2026, 2, 2), {row("1010", 120, {}), row("5100", {}, 120)});
    saveVoucher(QDate(2026, 2, 3), {row("1010", 1000, {}), row("4000", {}, 1000)});
    const PeriodClosing::Result r = close(QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_EQ(entryLines(r.docId), (QStringList{"4000 D 1000,00 #4", "5100 C 380,00 #4", "3210 C 620,00 #4"}));
    EXPECT_EQ(value(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(r.docId)).toDouble(), 1000.0);

    // Half cents: three income groups of 0.005 each. Each row holds its rounded
    // net; the balancing row holds what they add up to, not round(sum).
    ASSERT_TRUE(company->exec(
        QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, TRDATE, ACCOUNT, CSUM, DEPARTMENTID) values "
                       "(900, 'I', '2027-03-01', '4000', 0.005, 'YLD'), (900, 'I', '2027-03-01', '4000', 0.005, 'MYYK'), "
                       "(900, 'I', '2027-03-01', '4010', 0.005, NULL)")));
    const PeriodClosing::Result half = close(QDate(2027, 1, 1), QDate(2027, 12, 31));
    const QStringList lines = entryLines(half.docId);
    EXPECT_EQ(lines.size(), 4);
    EXPECT_EQ(value(QStringLiteral("select round(sum(ifnull(DSUM,0)) - sum(ifnull(CSUM,0)), 9) from ENTRIES where DOCID = %1")
                        .arg(half.docId))
                  .toDouble(),
              0.0);
}

TEST_F(JournalWritersTest, ClosingEdgeCases)
{
    autoEntryNumbering() = false;
    // A group that nets to zero keeps its row; an account whose side is
    // neither D nor C is closed as a credit-side account.
    ASSERT_TRUE(company->exec(QStringLiteral("update ACCOUNTS set DC = 'X' where ACCOUNT = '4010'")));
    saveVoucher(QDate(2026, 2, 1), {row("5100", 50, {}), row("1010", {}, 50)});
    saveVoucher(QDate(2026, 2, 2), {row("1010", 50, {}), row("5100", {}, 50)});
    saveVoucher(QDate(2026, 2, 3), {row("1010", 70, {}), row("4010", {}, 70)});
    // 5100 has 50 on both sides and still gets a row of 0,00. 4010 with its odd side is debited
    // with 70 just as an income account would be. With numbering off, the header and the rows
    // carry -1 and the counter is not touched.
    const PeriodClosing::Result r = close(QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_EQ(entryLines(r.docId), (QStringList{"4010 D 70,00 #-1", "5100 C 0,00 #-1", "3210 C 70,00 #-1"}));
    EXPECT_EQ(entryNoOf(r.docId), -1); // numbering off
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), 1);

    // A loss: the balancing row credits a negative amount.
    const PeriodClosing::Result loss = close(QDate(2026, 2, 1), QDate(2026, 2, 1));
    EXPECT_TRUE(loss.created); // one day is a period; it lies inside the year's closing, which the list refuses
    EXPECT_EQ(entryLines(loss.docId), (QStringList{"5100 C 50,00 #-1", "3210 C -50,00 #-1"}));

    // A period without income-statement entries writes nothing.
    const qint64 headers = count(QStringLiteral("DOCHEADER"));
    // The header count is compared as well as the result, because a header without rows would
    // otherwise pass unnoticed.
    const PeriodClosing::Result none = close(QDate(2030, 1, 1), QDate(2030, 12, 31));
    EXPECT_FALSE(none.created);
    EXPECT_EQ(none.docId, -1);
    EXPECT_EQ(count(QStringLiteral("DOCHEADER")), headers);

    // A result that rounds to 0: no balancing row.
    saveVoucher(QDate(2031, 1, 1), {row("5100", 10, {}), row("4000", {}, 10)});
    // Income of 10 and costs of 10 already balance each other, so a row on 3210 would only add a
    // zero.
    const PeriodClosing::Result even = close(QDate(2031, 1, 1), QDate(2031, 12, 31));
    EXPECT_EQ(entryLines(even.docId), (QStringList{"4000 D 10,00 #-1", "5100 C 10,00 #-1"}));

    // The start is tested before the end and the order of the two last. A single day counts as a
    // valid period, and a valid period gives no message.
    EXPECT_EQ(PeriodClosing::checkPeriod(QDate(), QDate(2026, 1, 1)), QStringLiteral("Perioodi algus sisestamata"));
    EXPECT_EQ(PeriodClosing::checkPeriod(QDate(2026, 1, 1), QDate()), QStringLiteral("Perioodi lõpp sisestamata"));
    EXPECT_EQ(PeriodClosing::checkPeriod(QDate(2026, 1, 2), QDate(2026, 1, 1)),
              QStringLiteral("Alguskuupäev on lõpukuupäevast suurem"));
    EXPECT_EQ(PeriodClosing::checkPeriod(QDate(2026, 1, 1), QDate(2026, 1, 1)), QString());
}

// A rebuild keeps the document and its header number and refills the rows it already has. It
// inserts when there are more groups than rows and deletes when there are fewer. The test walks
// through growth from three rows to four, shrinkage to two and finally none.
TEST_F(JournalWritersTest, RebuildReusesRowsKeepingTheirOtherColumns)
{
    saveVoucher(QDate(2026, 2, 1), {row("5100", 500, {}), row("1010", {}, 500)});
    saveVoucher(QDate(2026, 2, 3), {row("1010", 1000, {}), row("4000", {}, 1000)});
    const PeriodClosing::Result first = close(QDate(2026, 1, 1), QDate(2026, 12, 31));
    // These values are planted so that a rebuild which updated only accounts and amounts would be
    // caught: the rows would still show number 77 or the client OSTJA.
    ASSERT_TRUE(company->exec(QStringLiteral("update ENTRIES set ENTRYNO = 77, DOCNO = 'S', IDOCNO = 'X', CLIENTID = 'OSTJA' "
                                             "where DOCID = %1")
                                  .arg(first.docId)));
    // The number is read from the header, which the update above did not touch, so it differs from
    // the 77 now in the rows.
    const qint64 headerNo = entryNoOf(first.docId);
    const QString no = QStringLiteral(" #%1").arg(headerNo);
    // More groups: an extra department row is inserted. Every row, reused or
    // new, carries the header's entry number again.
    saveVoucher(QDate(2026, 5, 1), {row("1010", 30, {}), row("4010", {}, 30, nullptr, "YLD")});
    // The new income raises the result from 500 to 1000 + 30 - 500 = 530. The helper finds the
    // exact period again and passes its id, so created is false and the docId stays the same.
    const PeriodClosing::Result more = close(QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_FALSE(more.created);
    EXPECT_EQ(more.docId, first.docId);
    // The client is one of the parts a row closes, written anew as the
    // department and project are.
    EXPECT_EQ(entryLines(first.docId),
              (QStringList{"4000 D 1000,00" + no, "4010 D 30,00 /YLD/" + no, "5100 C 500,00" + no, "3210 C 530,00" + no}));
    EXPECT_EQ(entryNoOf(first.docId), headerNo);
    // Fewer groups: the surplus rows are deleted; no groups at all keeps the header.
    ASSERT_TRUE(company->exec(QStringLiteral("delete from ENTRIES where DOCTYPE = 'I' and ACCOUNT in ('4000', '4010')")));
    close(QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_EQ(entryLines(first.docId), (QStringList{"5100 C 500,00" + no, "3210 C -500,00" + no}));
    ASSERT_TRUE(company->exec(QStringLiteral("delete from ENTRIES where DOCTYPE = 'I'")));
    close(QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_TRUE(entryLines(first.docId).isEmpty());
    // 1030 is the debit total of the rebuild that wrote four rows. The two rebuilds after it had
    // no row to debit, and neither replaced the stored total.
    EXPECT_EQ(value(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(first.docId)).toDouble(), 1030.0);
}

// Every closing row carries its header's entry number, type, document
// number and date (the period end): after a first run and after a rebuild,
// with automatic numbering on and off.
TEST_F(JournalWritersTest, ClosingRowsCarryTheirHeader)
{
    const auto rowsOffHeader = [&](qint64 docId) {
        // The comparison uses IS NOT, which treats NULL as an ordinary value. With <> a NULL on
        // either side would give NULL, the row would not be counted, and a row lacking its number
        // would look correct.
        return value(QStringLiteral("select count(*) from ENTRIES e join DOCHEADER h on h.ID = e.DOCID where e.DOCID = %1 and "
                                    "(e.ENTRYNO is not h.ENTRYNO or e.DOCTYPE is not h.DOCTYPE or e.DOCNO is not h.DOCNO "
                                    "or e.TRDATE is not h.TRDATE)")
                         .arg(docId))
            .toLongLong();
    };
    // The two rounds use different years so that the second one finds no closing of its period and
    // creates a new one, as the first did.
    for (const bool numbering : {true, false}) {
        SCOPED_TRACE(numbering ? "numbered" : "not numbered");
        autoEntryNumbering() = numbering;
        const int year = numbering ? 2026 : 2027;
        saveVoucher(QDate(year, 2, 1), {row("5100", 500, {}), row("1010", {}, 500)});
        saveVoucher(QDate(year, 2, 3), {row("1010", 1000, {}), row("4000", {}, 1000)});
        const PeriodClosing::Result first = close(QDate(year, 1, 1), QDate(year, 12, 31));
        ASSERT_TRUE(first.created);
        // Both sides are conditions: the header number must be -1 exactly when numbering is off.
        EXPECT_EQ(entryNoOf(first.docId) == -1, !numbering);
        // The text is placed after the table name, so count accepts a condition along with the
        // table. The three rows are 4000, 5100 and 3210.
        EXPECT_EQ(count(QStringLiteral("ENTRIES where DOCID = %1").arg(first.docId)), 3);
        EXPECT_EQ(rowsOffHeader(first.docId), 0);
        // The user numbers and names the document in the editor; the rebuild
        // writes more rows and reuses the old ones.
        ASSERT_TRUE(
            company->exec(QStringLiteral("update DOCHEADER set ENTRYNO = 900, DOCNO = 'S-1' where ID = %1").arg(first.docId)));
        saveVoucher(QDate(year, 5, 1), {row("1010", 30, {}), row("4010", {}, 30, nullptr, "YLD")});
        const PeriodClosing::Result rebuilt = close(QDate(year, 1, 1), QDate(year, 12, 31));
        EXPECT_EQ(rebuilt.docId, first.docId);
        EXPECT_EQ(count(QStringLiteral("ENTRIES where DOCID = %1").arg(first.docId)), 4);
        EXPECT_EQ(rowsOffHeader(first.docId), 0);
        EXPECT_EQ(entryNoOf(first.docId), 900);
    }
}

// The summary account is looked up through the chart and not fixed in the code. Once 3210 loses
// its BALANCEROW no other account steps in, and the result is an empty optional, so a caller has
// to test it before running a closing.
TEST_F(JournalWritersTest, SummaryAccountMissing)
{
    PeriodClosing closing(companyDb());
    EXPECT_EQ(closing.summaryAccount().value_or(QString()), QStringLiteral("3210"));
    ASSERT_TRUE(company->exec(QStringLiteral("update ACCOUNTS set BALANCEROW = NULL where ACCOUNT = '3210'")));
    EXPECT_FALSE(closing.summaryAccount().has_value());
    ASSERT_TRUE(company->exec(QStringLiteral("update ACCOUNTS set BALANCEROW = NULL where PROFITROW is not null")));
    EXPECT_FALSE(closing.summaryAccount().has_value());
}

TEST_F(JournalWritersTest, RenumberingInIdOrderRewritesEveryRowWhole)
{
    // The documents are entered as a, b, outside and c, with dates that do not follow that order.
    // This separates numbering by ID from numbering by date, and it puts a document outside the
    // range between two inside it.
    const qint64 a = saveVoucher(QDate(2026, 3, 10), {row("1010", 1, {}), row("3000", {}, 1)}, QStringLiteral("A"));
    const qint64 b = saveVoucher(QDate(2026, 3, 1), {row("1010", 2, {}), row("3000", {}, 2)}, QStringLiteral("B"));
    const qint64 outside = saveVoucher(QDate(2026, 4, 1), {row("1010", 3, {}), row("3000", {}, 3)});
    const qint64 c = saveVoucher(QDate(2026, 3, 5), {row("1010", 4, {}), row("3000", {}, 4)}, QStringLiteral("C"));
    // Both damaged values must be mended by the renumbering. 0.004 rounds to nothing and is left
    // empty, so the listing shows 1010 without any D part, where a stored zero would read D 0,00.
    // DOCNO is taken from the header again.
    ASSERT_TRUE(company->exec(
        QStringLiteral("update ENTRIES set DSUM = 0.004, DOCNO = 'vale' where DOCID = %1 and ACCOUNT = '1010'").arg(c)));
    const qint64 outsideNo = entryNoOf(outside);
    EntryNumbering numbering(companyDb());
    struct Case {
        qint64 entryNo;
        qint64 expected;
    };
    // The counter ends at the larger of the one passed in and the next free number: 500 stays
    // above 103, while 50 is raised to 103. The second round starts from 100 again and gives the
    // same numbers, so repeating a renumbering does no harm to the order.
    for (const Case &k : {Case{500, 500}, Case{50, 103}}) {
        EntryNumbering::Renumbered r;
        ASSERT_TRUE(numbering.renumber(QDate(2026, 3, 1), QDate(2026, 3, 31), 100, k.entryNo, r));
        EXPECT_EQ(r.next, 103);
        EXPECT_EQ(r.documents, 3);
        // The earlier date entered later takes the later number.
        EXPECT_EQ(entryNoOf(a), 100);
        EXPECT_EQ(entryNoOf(b), 101);
        EXPECT_EQ(entryNoOf(c), 102);
        EXPECT_EQ(entryNoOf(outside), outsideNo);
        EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), k.expected);
    }
    EXPECT_EQ(entryLines(c), (QStringList{"1010 #102", "3000 C 4,00 #102"}));
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES where DOCID = %1 and DOCNO = 'C'").arg(c)).toLongLong(), 2);

    // An empty range numbers nothing but still moves the settings.
    EntryNumbering::Renumbered empty;
    // With no documents, next is simply the starting number. The null counter puts up no lower
    // limit, so ENTRYNO becomes 700 although it stood at 103.
    ASSERT_TRUE(numbering.renumber(QDate(2020, 1, 1), QDate(2020, 1, 31), 700, QVariant(), empty));
    EXPECT_EQ(empty.next, 700);
    const std::optional<NumberingSettings> s = numbering.load();
    EXPECT_EQ(s->AUTONOSTART.toLongLong(), 700);
    EXPECT_EQ(s->ENTRYNO.toLongLong(), 700);
    EXPECT_EQ(s->LASTDATE.toString(), QStringLiteral("2020-01-31"));

    // The checks run from the starting number to the start date, the end date and then their
    // order. As with a closing, one day is a valid range.
    EXPECT_EQ(EntryNumbering::check(QVariant(), QDate(2026, 1, 1), QDate(2026, 1, 2)),
              QStringLiteral("Kannete algusnumber peab olema määratud"));
    EXPECT_EQ(EntryNumbering::check(1, QDate(), QDate(2026, 1, 2)), QStringLiteral("Alguskuupäev peab olema määratud!"));
    EXPECT_EQ(EntryNumbering::check(1, QDate(2026, 1, 1), QDate()), QStringLiteral("Lõppkuupäev peab olema määratud!"));
    EXPECT_EQ(EntryNumbering::check(1, QDate(2026, 1, 3), QDate(2026, 1, 2)),
              QStringLiteral("Alguskuupäev on suurem lõppkuupäevast!"));
    EXPECT_EQ(EntryNumbering::check(1, QDate(2026, 1, 2), QDate(2026, 1, 2)), QString());
}

TEST_F(JournalWritersTest, NumberingRowIsRowOne)
{
    // The only row left has ID 5 and a number that would stand out, so a query that took just any
    // row of SETTINGS would return 999.
    ASSERT_TRUE(company->exec(QStringLiteral("delete from SETTINGS")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into SETTINGS (ID, ENTRYNO) values (5, 999)")));
    EntryNumbering numbering(companyDb());
    std::optional<NumberingSettings> s = numbering.load();
    ASSERT_TRUE(s);
    // load gives a value even when row 1 is absent and marks it as not stored. save then has to
    // insert the row, since an update would match nothing and lose the settings. The 401 is the
    // number 40 followed by the flag 1.
    EXPECT_FALSE(s->stored);
    s->ENTRYNO = 40;
    s->AUTOADDNO = QStringLiteral("1");
    ASSERT_TRUE(numbering.save(*s));
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO || AUTOADDNO from SETTINGS where ID = 1")).toString(), QStringLiteral("401"));
    // The renumbering without row 1 inserts nothing.
    ASSERT_TRUE(company->exec(QStringLiteral("delete from SETTINGS where ID = 1")));
    EntryNumbering::Renumbered r;
    ASSERT_TRUE(numbering.renumber(QDate(2026, 1, 1), QDate(2026, 1, 2), 1, QVariant(), r));
    // The remaining row is the one with ID 5. The renumbering succeeds all the same, so a missing
    // settings row is not treated as an error.
    EXPECT_EQ(count(QStringLiteral("SETTINGS")), 1);
}

// Rules of the opening-balance document, in order; the two warnings let the save go on.
TEST_F(JournalWritersTest, OpeningBalanceDocumentRules)
{
    // Two existing dates serve the date rules: 2026-01-01 can be taken, and 2027-01-01 is the
    // later one that triggers a warning. The row cases use 2028, after both, so no date message
    // mixes with theirs.
    ASSERT_TRUE(
        company->exec(QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (10, '2026-01-01'), (11, '2027-01-01')")));
    ASSERT_TRUE(company->exec(QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1' where ACCOUNT = '1000'")));
    ASSERT_TRUE(company->exec(QStringLiteral("update ACCOUNTS set PROJECTCHECK = '1' where ACCOUNT = '1010'")));
    using Row = AccountInitRow;
    // Assigning through a LedgerRow reference copies only the part the two row types share, which
    // lets the journal's row helper be reused. Whatever AccountInitRow has besides that keeps the
    // state it was declared with.
    const auto r = [](const char *account, QVariant d, QVariant c, const char *client = nullptr, const char *dept = nullptr,
                      const char *project = nullptr) {
        Row x;
        static_cast<LedgerRow &>(x) = JournalCompanyTest::row(account, d, c, client, dept, project);
        return x;
    };
    // The messages hold the warnings first and then the refusal, if there is one. An id of -1
    // stands for a new document, and row is compared only when the document is refused.
    struct Case {
        const char *name;
        qint64 id;
        QDate date;
        std::vector<Row> rows;
        QStringList messages;
        bool refused;
        int row;
    };
    // The taken date is refused before the later document is noticed, so that case has one
    // message. The same holds for the refused one-sided rows, which bring no balance warning.
    // Document 11 may keep its own date but not move to that of document 10. The double row is
    // found by account and client although one has a debit and the other a credit, and the index 2
    // points at the repeat.
    const Case cases[] = {
        {"no date", -1, QDate(), {}, {"Kuupäev peab olema täidetud"}, true, -1},
        {"taken date", -1, QDate(2026, 1, 1), {}, {"Selle kuupäevaga saldod on juba olemas"}, true, -1},
        {"moved onto a taken date", 11, QDate(2026, 1, 1), {}, {"Selle kuupäevaga saldod on juba olemas"}, true, -1},
        {"its own date", 11, QDate(2027, 1, 1), {}, {}, false, -1},
        {"later exists", -1, QDate(2026, 6, 30), {}, {"Hilisema seisuga saldod on olemas"}, false, -1},
        {"empty account", -1, QDate(2028, 1, 1), {r("2300", {}, 1), r("", 1, {})}, {"Artikli rida peab olema täidetud"}, true, 1},
        {"unknown account", -1, QDate(2028, 1, 1), {r("9999", 1, {})}, {"Ei leia sellist kontot"}, true, 0},
        {"department needed", -1, QDate(2028, 1, 1), {r("1000", 1, {})}, {"Kontol peab olema osakond"}, true, 0},
        {"department forbidden",
         -1,
         QDate(2028, 1, 1),
         {r("2300", 1, {}, nullptr, "YLD")},
         {"Kontol ei tohi olla osakonda"},
         true,
         0},
        {"project needed", -1, QDate(2028, 1, 1), {r("1010", 1, {})}, {"Kontol peab olema projekt"}, true, 0},
        {"project forbidden",
         -1,
         QDate(2028, 1, 1),
         {r("2300", 1, {}, nullptr, nullptr, "P001")},
         {"Kontol ei tohi olla projekti"},
         true,
         0},
        {"client needed", -1, QDate(2028, 1, 1), {r("1200", 1, {})}, {"Kontol peab olema klient"}, true, 0},
        {"client forbidden", -1, QDate(2028, 1, 1), {r("2300", 1, {}, "OSTJA")}, {"Kontol ei tohi olla klienti"}, true, 0},
        {"double row",
         -1,
         QDate(2028, 1, 1),
         {r("1200", 1, {}, "OSTJA"), r("2300", {}, 1), r("1200", {}, 5, "OSTJA")},
         {"Topelt rida"},
         true,
         2},
        {"unbalanced warns", -1, QDate(2028, 1, 1), {r("2300", 100, {})}, {"Deebet ja kreeditsummad on erinevad"}, false, -1},
        {"later and unbalanced",
         -1,
         QDate(2026, 6, 1),
         {r("2300", 100, {})},
         {"Hilisema seisuga saldod on olemas", "Deebet ja kreeditsummad on erinevad"},
         false,
         -1},
    };
    AccountInitStore store(companyDb());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccountInitDocument d;
        d.id = c.id;
        d.date = c.date;
        d.rows = c.rows;
        QStringList texts;
        // check appends its warnings to the list and returns a refusal separately. Putting both in
        // one list lets a single comparison cover the texts and their order.
        const std::optional<store::Refusal> refusal = store.check(d, &texts);
        if (refusal)
            texts << refusal->message;
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(refusal->row, c.row);
        }
    }
    // A deleted row takes no part: a new row like it is no double.
    AccountInitDocument d;
    // Without the deleted row, the credit of 1 on 2300 meets the debit of 1 on 1100. If that row
    // counted, there would be a double and the credits would come to 2, so the empty warning list
    // checks the total as well as the duplicates.
    d.date = QDate(2028, 1, 1);
    d.rows = {r("2300", {}, 1), r("2300", {}, 1), r("1100", 1, {})};
    d.rows[0].state = RowToDelete;
    QStringList warnings;
    EXPECT_FALSE(store.check(d, &warnings).has_value());
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(JournalWritersTest, OpeningBalanceDocumentSavesAsEntered)
{
    AccountInitStore store(companyDb());
    AccountInitDocument d;
    d.date = QDate(2026, 1, 1);
    EXPECT_EQ(accountInitTotal(d.rows), 0.0);
    AccountInitRow a;
    a.ACCOUNT = QStringLiteral("1010");
    // The total rounds the cell to 10.00 and finds the document balanced, but the table must hold
    // 10.004 as entered. The side that was never set has to stay NULL and must not turn into 0.
    a.DSUM = 10.004;
    AccountInitRow b;
    b.ACCOUNT = QStringLiteral("3000");
    b.CSUM = 10;
    d.rows = {a, b};
    EXPECT_DOUBLE_EQ(accountInitTotal(d.rows), 0.0);
    ASSERT_TRUE(store.save(d));
    EXPECT_EQ(value(QStringLiteral("select DSUM from ACCOUNTINITDATA where ACCOUNT = '1010'")).toDouble(), 10.004);
    EXPECT_TRUE(value(QStringLiteral("select CSUM from ACCOUNTINITDATA where ACCOUNT = '1010'")).isNull());
    std::optional<AccountInitDocument> loaded = store.load(d.id);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->rows.size(), 2u);
    EXPECT_EQ(loaded->date, QDate(2026, 1, 1));
    // Removing the debit and lowering the credit to 7 leaves the document one-sided, and save
    // still takes it, since a difference is only a warning.
    loaded->rows[0].state = RowToDelete;
    loaded->rows[1].CSUM = 7;
    loaded->rows[1].state = RowChanged;
    loaded->date = QDate(2026, 2, 1);
    ASSERT_TRUE(store.save(*loaded));
    // The two spaces after D are where the empty debit is printed as nothing.
    EXPECT_EQ(initLines(d.id), (QStringList{"3000 D  C 7,00"}));
    EXPECT_EQ(value(QStringLiteral("select DOCDATE from ACCOUNTINITLIST where ID = %1").arg(d.id)).toString(),
              QStringLiteral("2026-02-01"));
    // Removing the document has to clear both tables, because rows left behind would belong to a
    // list entry that no longer exists.
    ASSERT_TRUE(store.remove(d.id));
    EXPECT_EQ(count(QStringLiteral("ACCOUNTINITLIST")), 0);
    EXPECT_EQ(count(QStringLiteral("ACCOUNTINITDATA")), 0);
}

TEST_F(JournalWritersTest, GenerationFromBaseAndTurnover)
{
    ASSERT_TRUE(company->exec(QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1' where ACCOUNT = '1000'")));
    // The base on 2025-12-31: 1010 debit 10.004; 1000 with a department; 2300 on a
    // department it no longer needs; 4000 no longer a detail account.
    ASSERT_TRUE(company->exec(QStringLiteral(
        "insert into ACCOUNTINITLIST (ID, DOCDATE) values (1, '2025-06-30'), (2, '2025-12-31'), (3, '2027-01-01')")));
    ASSERT_TRUE(company->exec(QStringLiteral(
        "insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM, CSUM, DEPARTMENTID) values "
        "(2, '1010', 10.004, 0, NULL), (2, '1000', 5, 0, 'YLD'), (2, '2300', 0, 8, 'YLD'), (2, '9999', 1, 0, NULL), "
        "(1, '1010', 999, 0, NULL)")));
    // Entries on the base date do not count again; those on the chosen date do.
    saveVoucher(QDate(2025, 12, 31), {row("1010", 555, {}), row("3000", {}, 555)});
    saveVoucher(QDate(2026, 1, 1), {row("3000", 10, {}), row("1010", {}, 10)});
    saveVoucher(QDate(2026, 6, 30),
                {row("1000", 3, {}, nullptr, "YLD"), row("1000", 4, {}, nullptr, "MYYK"), row("2300", 1, {}, nullptr, "YLD"),
                 row("2300", {}, 8)});
    saveVoucher(QDate(2026, 7, 1), {row("1000", 100, {}, nullptr, "YLD"), row("3000", {}, 100)});
    // A debit-side account whose credits exceed its debits.
    saveVoucher(QDate(2026, 6, 30), {row("3000", 20, {}), row("1100", {}, 20)});

    InitBalanceGenerator gen(companyDb());
    EXPECT_EQ(gen.nextDate(QDate(2026, 6, 30)).value_or(QString()), QStringLiteral("2027-01-01"));
    const InitBalanceGenerator::Result r = generate(QDate(2026, 6, 30));
    EXPECT_TRUE(r.hadBase);
    // 1000 on YLD is 5 + 3 = 8. On 2300 the base row keeps its department and its 8, while the
    // turnover goes without one: 8 - 1 = 7. Amounts stay on the account's own side even when
    // negative: 1100 gives a debit of -20, and 3000, debited with 10 and 20, a credit of -30. The
    // July voucher is not included.
    EXPECT_EQ(initLines(r.docId),
              (QStringList{"1000 D 4,00 C 0,00 /MYYK/", "1000 D 8,00 C 0,00 /YLD/", "1100 D -20,00 C 0,00", "2300 D 0,00 C 7,00",
                           "2300 D 0,00 C 8,00 /YLD/", "3000 D 0,00 C -30,00"}));
    // 1010: 10.004 - 10.00 rounds to 0 and is dropped.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ACCOUNTINITDATA where DOCID = %1 and ACCOUNT = '1010'").arg(r.docId))
                  .toLongLong(),
              0);

    // Nothing to write: no document.
    ASSERT_TRUE(company->exec(QStringLiteral("delete from ENTRIES")));
    // The rows of the base have to go too, since they alone would be enough to fill a new
    // document. The list entries remain, which makes their unchanged number a test that no empty
    // document was added.
    ASSERT_TRUE(company->exec(QStringLiteral("delete from ACCOUNTINITDATA")));
    const qint64 docs = count(QStringLiteral("ACCOUNTINITLIST"));
    const InitBalanceGenerator::Result none = generate(QDate(2028, 1, 1));
    EXPECT_EQ(none.docId, -1);
    EXPECT_EQ(count(QStringLiteral("ACCOUNTINITLIST")), docs);
}

// Amounts of 1, 2, 4, 8 and 16 make any sum tell which days went into it. February's closing of 12
// is 4 + 8, so it includes the 29th and leaves out both 1 January and 1 March.
TEST_F(JournalWritersTest, YearAndLeapDayBoundaries)
{
    saveVoucher(QDate(2027, 12, 31), {row("1010", 1, {}), row("4000", {}, 1)});
    saveVoucher(QDate(2028, 1, 1), {row("1010", 2, {}), row("4000", {}, 2)});
    saveVoucher(QDate(2028, 2, 28), {row("1010", 4, {}), row("4000", {}, 4)});
    const qint64 leap = saveVoucher(QDate(2028, 2, 29), {row("1010", 8, {}), row("4000", {}, 8)});
    saveVoucher(QDate(2028, 3, 1), {row("1010", 16, {}), row("4000", {}, 16)});
    const PeriodClosing::Result y2027 = close(QDate(2027, 1, 1), QDate(2027, 12, 31));
    EXPECT_EQ(entryLines(y2027.docId), (QStringList{"4000 D 1,00 #6", "3210 C 1,00 #6"}));
    const PeriodClosing::Result feb = close(QDate(2028, 2, 1), QDate(2028, 2, 29));
    EXPECT_EQ(entryLines(feb.docId), (QStringList{"4000 D 12,00 #7", "3210 C 12,00 #7"}));

    const InitBalanceGenerator::Result jan = generate(QDate(2027, 12, 31));
    EXPECT_EQ(initLines(jan.docId), (QStringList{"1010 D 1,00 C 0,00", "3210 D 0,00 C 1,00"}));
    const InitBalanceGenerator::Result feb28 = generate(QDate(2028, 2, 28));
    EXPECT_EQ(initLines(feb28.docId), (QStringList{"1010 D 7,00 C 0,00", "3210 D 0,00 C 1,00", "4000 D 0,00 C 6,00"}));
    // Each generation builds on the one before. From the 28th to the 29th, 1010 grows by 8 to 15.
    // 4000 goes from 6 to 6 + 8 - 12 = 2, because February's closing is dated the 29th, and 3210
    // goes from 1 to 13. The remaining 2 is January's income, which no closing has covered.
    const InitBalanceGenerator::Result feb29 = generate(QDate(2028, 2, 29));
    EXPECT_EQ(initLines(feb29.docId), (QStringList{"1010 D 15,00 C 0,00", "3210 D 0,00 C 13,00", "4000 D 0,00 C 2,00"}));

    EntryNumbering numbering(companyDb());
    EntryNumbering::Renumbered r;
    ASSERT_TRUE(numbering.renumber(QDate(2028, 2, 29), QDate(2028, 2, 29), 1, QVariant(), r));
    EXPECT_EQ(r.documents, 2); // the voucher and February's closing, which ends that day
    EXPECT_EQ(entryNoOf(leap), 1);
    EXPECT_EQ(entryNoOf(feb.docId), 2);
}

// Rows of three decimals on one result account, against the bank account,
// in thousandths.
struct ClosingCase {
    // This becomes part of the test's name, where the framework allows only letters, digits and
    // underscores. That is why 12.344 is written as 12_344.
    const char *name;
    const char *account; // 4000 income, 5100 costs
    std::vector<qint64> amounts;
};

// Adding the parameter interface to the existing fixture lets the parameterized tests use the same
// company and the same close and generate helpers.
class ExactClosing : public JournalWritersTest, public ::testing::WithParamInterface<ClosingCase> {
protected:
    // The account's closing balance in the trial balance of every entry, as
    // printed: "D" or "C" and the figure, "0,00" for none.
    QString closingBalance(const QString &account)
    {
        TrialBalanceData data;
        QString error;
        EXPECT_EQ(LoadTrialBalance(
                      companyDb(), {}, [] { return true; }, data, &error),
                  ReportOutcome::Done)
            << error.toStdString();
        // The loop runs over a data member of a temporary, and binding to a member keeps the whole
        // temporary alive until the loop ends. An accessor returning a reference would not do
        // that. An account that has entries but nets to zero is still listed and gives C 0,00,
        // unlike the plain 0,00 of an account with no line.
        for (const TbLine &l : ComputeTrialBalance(data).lines)
            if (l.account == account)
                return l.closeD != 0 ? QStringLiteral("D ") + AmountText(l.closeD) : QStringLiteral("C ") + AmountText(l.closeC);
        return QStringLiteral("0,00");
    }
};

std::string closingCaseName(const ::testing::TestParamInfo<ClosingCase> &info) { return info.param.name; }

// The closing zeroes each result account by the exact sum of its rows; the
// result is that sum, which the reports round once, and the next opening
// balances, carrying the result and no result account.
TEST_P(ExactClosing, ClosesAndOpensByTheExactSumOfTheRows)
{
    const ClosingCase c = GetParam();
    const bool income = QLatin1String(c.account) == QLatin1String("4000");
    // The total is kept as an integer in thousandths, so the expected figures carry no float error
    // of their own.
    qint64 total = 0;
    QStringList inserts;
    for (const qint64 t : c.amounts) {
        total += t;
        // Income is credited and the bank debited, and for costs it is the other way round. Every
        // amount is entered on both accounts, so the books stay balanced and 1010 ends with the
        // same total as the result account.
        const QString result = income ? QStringLiteral("NULL, %1") : QStringLiteral("%1, NULL");
        const QString bank = income ? QStringLiteral("%1, NULL") : QStringLiteral("NULL, %1");
        inserts << QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, TRDATE, ACCOUNT, DSUM, CSUM) values "
                                  "(900, 'I', '2026-03-01', '%1', %2)")
                       .arg(QLatin1String(c.account), result.arg(exactmoney::sqlText(t)))
                << QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, TRDATE, ACCOUNT, DSUM, CSUM) values "
                                  "(900, 'I', '2026-03-01', '1010', %1)")
                       .arg(bank.arg(exactmoney::sqlText(t)));
    }
    ASSERT_TRUE(company->execAll(inserts));
    const QString figure = exactmoney::figureText(total);
    const QString negative = exactmoney::figureText(-total);
    EXPECT_EQ(closingBalance(QLatin1String(c.account)), (income ? QStringLiteral("C ") : QStringLiteral("D ")) + figure);

    const PeriodClosing::Result r = close(QDate(2026, 1, 1), QDate(2026, 12, 31));
    // The closing takes off the exact sum, every decimal of it (in
    // thousandths here), and carries it whole to the summary account.
    QStringList lines;
    // Multiplying by 1000 and rounding brings the stored amounts back to whole thousandths, so
    // they can be compared exactly. A closing row rounded to cents would show here: 35.005 would
    // no longer read 35005.
    for (const QVariantList &row : company->rows(QStringLiteral("select ACCOUNT, round(coalesce(DSUM, 0) * 1000), "
                                                                "round(coalesce(CSUM, 0) * 1000) from ENTRIES where DOCID = %1 "
                                                                "order by ID")
                                                     .arg(r.docId)))
        lines << QStringLiteral("%1 D %2 C %3")
                     .arg(row.value(0).toString())
                     .arg(row.value(1).toLongLong())
                     .arg(row.value(2).toLongLong());
    // With income, the debit row on 4000 makes TOTALSUM the full amount. With costs, both rows are
    // credits, one positive and one negative, so there is no debit total to compare.
    if (income) {
        EXPECT_EQ(lines, (QStringList{QStringLiteral("4000 D %1 C 0").arg(total), QStringLiteral("3210 D 0 C %1").arg(total)}));
        EXPECT_EQ(value(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(r.docId)).toDouble(),
                  exactmoney::amount(total));
    } else {
        EXPECT_EQ(lines, (QStringList{QStringLiteral("5100 D 0 C %1").arg(total), QStringLiteral("3210 D 0 C %1").arg(-total)}));
    }
    // Nothing is left on the result account; the summary account shows the
    // profit as the income statement rounds it.
    EXPECT_EQ(closingBalance(QLatin1String(c.account)), QStringLiteral("C 0,00"));
    EXPECT_EQ(closingBalance(QStringLiteral("3210")), QStringLiteral("C ") + (income ? figure : negative));

    // The opening balances, each account at the trial balance's figure, and
    // opens no result account.
    const InitBalanceGenerator::Result opening = generate(QDate(2026, 12, 31));
    const QString carried = income ? figure : negative;
    // The opening balances have just two rows, since the closed result account is at zero and gets
    // none. For costs both figures are negative, because the bank was credited and the result is a
    // loss, yet each stays on its account's own side.
    EXPECT_EQ(initLines(opening.docId),
              (QStringList{QStringLiteral("1010 D ") + carried + QStringLiteral(" C 0,00"),
                           QStringLiteral("3210 D 0,00 C ") + carried}));
    // The trial balance is read once more after the opening balances exist, and 1010 must still
    // show the same figure, not twice the amount.
    EXPECT_EQ(closingBalance(QStringLiteral("1010")), QStringLiteral("D ") + (income ? figure : negative));
}

INSTANTIATE_TEST_SUITE_P(Rows, ExactClosing,
                         ::testing::Values(ClosingCase{"TenOf12_344OnIncome", "4000", std::vector<qint64>(10, 12344)},
                                           ClosingCase{"TenOf12_344OnCosts", "5100", std::vector<qint64>(10, 12344)},
                                           ClosingCase{"ThreeOf333_334OnIncome", "4000", std::vector<qint64>(3, 333334)},
                                           ClosingCase{"HalfCentInSixRowsOnCosts", "5100", {9331, 6648, 2846, 5509, 8516, 2155}},
                                           ClosingCase{"LargeRowsOnIncome", "4000", {41985499540003, 60760312}}),
                         closingCaseName);

// The writers in turn on one company, each on what those before it wrote;
// a case makes every write of one of them fail in turn, the writers before
// it having written once.
const char *const kWriterNames[] = {"ClosingNew",          "ClosingRebuilt",         "BalanceGeneration",
                                    "OpeningBalancesSave", "OpeningBalancesRemoval", "Renumbering",
                                    "NumberingSave"};

// The parameter is an index into kWriterNames and, in the test, into the table of writers, so the
// two have to keep the same order.
class JournalWriterFailures : public JournalWritersTest, public ::testing::WithParamInterface<int> {};

std::string writerName(const ::testing::TestParamInfo<int> &info) { return kWriterNames[info.param]; }

TEST_P(JournalWriterFailures, EveryFailedWriteLeavesTheFileAsItWas)
{
    saveVoucher(QDate(2026, 2, 1), {row("5100", 500, {}), row("1010", {}, 500)});
    // Splitting the income over no department and YLD gives two groups on 4000. With 5100 and 3210
    // that makes the four rows which the write counts below rely on.
    saveVoucher(QDate(2026, 2, 3),
                {row("1010", 1000, {}, nullptr, nullptr), row("4000", {}, 600), row("4000", {}, 400, nullptr, "YLD")});
    PeriodClosing closing(companyDb());
    // The search for an existing closing is repeated on each call. The first writer therefore
    // creates the document, also after failed attempts that left nothing behind, and the second
    // finds it and rebuilds it with the same function.
    const auto runClose = [&](QString &error) {
        PeriodClosing::Result result;
        const std::optional<PeriodClosing::Existing> found = closing.existing(QDate(2026, 1, 1), QDate(2026, 12, 31));
        return closing.run(QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("3210"), found ? found->exactId : -1, result,
                           &error);
    };
    InitBalanceGenerator gen(companyDb());
    AccountInitStore store(companyDb());
    // The writers below capture these objects by reference, so they must be declared first and
    // outlive the table. initId is filled by one function and read by another, which is how the
    // removal learns what to delete.
    qint64 initId = -1;
    EntryNumbering numbering(companyDb());
    // before runs once, outside the failing attempts, so what it adds is already in the file when
    // the first write is made to fail. The write function runs many times and has to start from
    // the stored data each time.
    struct Writer {
        std::function<void()> before; // what the books get first
        std::function<bool(QString &)> write;
        int writes;   // that the successful run makes
        bool atLeast; // or more
    };
    const Writer writers[] = {
        {[] {}, runClose, 7, false}, // counter, header, four rows, total
        {[&] {
             // The new account adds a fifth row to the closing. The counter and the header are not
             // written again in a rebuild, which gives 4 + 1 + 1 = 6.
             saveVoucher(QDate(2026, 3, 3), {row("1010", 5, {}), row("4010", {}, 5)});
         },
         runClose, 6, false}, // four reused rows, an insert, the total
        {[] {},
         [&](QString &error) {
             InitBalanceGenerator::Result result;
             return gen.run(QDate(2026, 12, 31), result, &error);
         },
         3, true},
        {[] {},
         [&](QString &error) {
             AccountInitDocument d;
             d.date = QDate(2027, 1, 5);
             // The rows have accounts but no amounts, which is enough for a save: one list entry
             // and two rows make the three writes.
             d.rows = {AccountInitRow{}, AccountInitRow{}};
             d.rows[0].ACCOUNT = QStringLiteral("1010");
             d.rows[1].ACCOUNT = QStringLiteral("3000");
             return store.save(d, &error);
         },
         3, false},
        {[&] { initId = value(QStringLiteral("select max(ID) from ACCOUNTINITLIST")).toLongLong(); },
         [&](QString &error) { return store.remove(initId, &error); }, 3, false},
        {[] {},
         [&](QString &error) {
             EntryNumbering::Renumbered r;
             return numbering.renumber(QDate(2026, 1, 1), QDate(2026, 12, 31), 10, QVariant(), r, &error);
         },
         8, true},
        {[] {},
         [&](QString &error) {
             // The settings are loaded on every attempt, so each one changes what the file holds
             // now. The row is already there, and a single write updates it.
             NumberingSettings s = *numbering.load();
             s.ENTRYNO = 99;
             return numbering.save(s, &error);
         },
         1, false},
    };
    // Both the names and the range of parameters come from kWriterNames. A missing entry in either
    // list would make the index run past the end of the other, so the test stops here first.
    ASSERT_EQ(std::size(writers), std::size(kWriterNames));
    const int failing = GetParam();
    // Each test starts from a new company, so the earlier writers are run once to reach the state
    // that the chosen one expects. The rebuild needs the first closing and the removal needs the
    // saved balances, which makes the order of the table part of the test.
    for (int i = 0; i < failing; ++i) {
        writers[i].before();
        QString error;
        ASSERT_TRUE(writers[i].write(error)) << kWriterNames[i] << ": " << error.toStdString();
    }
    const Writer &w = writers[failing];
    w.before();
    const int writes = everyWriteFails(w.write);
    // Exact counts catch a write that was added or lost. Where the number depends on how many rows
    // and documents are touched, only a lower limit is checked, which still proves that several
    // writes were made to fail.
    if (w.atLeast)
        EXPECT_GE(writes, w.writes);
    else
        EXPECT_EQ(writes, w.writes);
}

// Range leaves out its upper end, so the indexes run from 0 to 6 and a new name in kWriterNames
// adds a test by itself.
INSTANTIATE_TEST_SUITE_P(EachWriter, JournalWriterFailures, ::testing::Range(0, int(std::size(kWriterNames))), writerName);

} // namespace
