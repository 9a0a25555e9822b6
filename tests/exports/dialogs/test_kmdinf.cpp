#include "exports/taxfigures.h"
#include "exportsfixture.h"

#include "data/codepage.h"
#include "data/sql.h"
#include "support/exactmoney.h"
#include "support/statementwatch.h"
#include "support/uncarried.h"

namespace {

class KmdInf : public ExportsTest {
protected:
    static constexpr const char *kFrom = "2025-05-01";
    static constexpr const char *kTo = "2025-05-31";

    KmdInfResult run(const StepCallback &step = {})
    {
        return buildKmdInf(companyDb(), {QString::fromLatin1(kFrom), QString::fromLatin1(kTo)},
                           OrgData().value(col::REGNO).toString(), step);
    }
    QString text()
    {
        const KmdInfResult r = run();
        EXPECT_EQ(r.status, KmdInfResult::Ok) << r.error.toStdString();
        return fromWindows1252(r.bytes);
    }
    QStringList aLines()
    {
        QStringList out;
        for (const QString &l : text().split(u'\n'))
            if (l.startsWith(QStringLiteral("A;")))
                out << l;
        return out;
    }
    void sale(const QString &docNo, const QVariant &client, double base, double rate = 24, double untaxed = 0)
    {
        tradeDoc(QStringLiteral("A"), docNo, kFrom, kFrom, client,
                 {{QString::number(rate), base, rate, RoundCents(base * rate / 100)}}, untaxed);
    }
};

const QString kEmptyKmd2 = QStringLiteral("KMD2;TRUE;TRUE;FALSE;FALSE;0,00;0,00;;;;;;0,00;;;;;;;;;;;;;;");

} // namespace

TEST_F(KmdInf, MonthOfTheSmallCompanyGivesTheAnnexByteForByte)
{
    tradeDoc("A", "S1", "2025-05-04", "2025-05-04", "OSTJA", {{"24", 600, 24.0, 144}});
    tradeDoc("A", "S2", "2025-05-20", "2025-05-20", "OSTJA", {{"9", 500, 9.0, 45}});
    tradeDoc("B", "P1", "2025-05-06", "2025-05-06", "TARNIJA", {{"24", 700, 24.0, 168}});
    tradeDoc("B", "P2", "2025-05-21", "2025-05-21", "TARNIJA", {{"24", 300, 24.0, 72}});

    const KmdInfResult r = run();
    ASSERT_EQ(r.status, KmdInfResult::Ok) << r.error.toStdString();
    const QByteArray expected = QByteArray("header;12345678;;2025;5;1\n"
                                           "KMD2;FALSE;FALSE;FALSE;FALSE;0,00;500,00;;;;;;240,00;;;;;;;;;;;;;;\n"
                                           "A;10000001;Ostja AS;S1;04.05.2025;600,00;24;;600,00;\n"
                                           "A;10000001;Ostja AS;S2;20.05.2025;500,00;9;;500,00;\n"
                                           "B;10000002;Tarnija O\xDC;P1;06.05.2025;868,00;;168,00;\n"
                                           "B;10000002;Tarnija O\xDC;P2;21.05.2025;372,00;;72,00;");
    EXPECT_EQ(r.bytes, expected);
    EXPECT_TRUE(r.bytes.indexOf("\xDC") > 0) << "Ü as one windows-1252 byte";
    EXPECT_FALSE(r.bytes.endsWith('\n'));
    EXPECT_FALSE(r.bytes.startsWith("\xEF\xBB\xBF"));
    // The KMD2 line has 27 fields.
    EXPECT_EQ(fromWindows1252(r.bytes).split(u'\n')[1].split(u';').size(), 27);
}

TEST_F(KmdInf, EmptyMonthGivesHeaderAndKmd2Only)
{
    tradeDoc("A", "S0", "2025-04-30", "2025-04-30", "OSTJA", {{"24", 5000, 24.0, 1200}}); // April
    EXPECT_EQ(text(), QStringLiteral("header;12345678;;2025;5;1\n") + kEmptyKmd2);
}

TEST_F(KmdInf, ClientThresholdIncludesBothBoundsInCents)
{
    struct Case {
        double base;
        bool listed;
    };
    for (const Case c : {Case{1000.00, true}, Case{999.99, false}, Case{-1000.00, true}, Case{-999.99, false}}) {
        SCOPED_TRACE(c.base);
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCROW")));
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCHEADER")));
        // Split in two invoices whose float sum is not exact.
        sale("S1", "OSTJA", c.base - 0.1, 24);
        sale("S2", "OSTJA", 0.1, 24);
        EXPECT_EQ(aLines().size(), c.listed ? 2 : 0);
    }
}

TEST_F(KmdInf, SupplierThresholdOnTotalWithoutTax)
{
    tradeDoc("B", "P1", kFrom, kFrom, "TARNIJA", {{"24", 999.99, 24.0, 240}});
    tradeDoc("D", "P2", kFrom, kFrom, "OSTJA", {{"24", 1000, 24.0, 240}}); // a stock receipt counts as a purchase
    const QStringList lines = text().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QStringLiteral("B;10000001;Ostja AS;P2;01.05.2025;1240,00;;240,00;"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("KMD2;TRUE;FALSE;")));
}

TEST_F(KmdInf, UntaxedPartIsFlaggedComparingCents)
{
    struct Case {
        double base, tax, total;
        const char *exception;
    };
    // 120.12 - 20.02 exceeds 100.10 as doubles but not in cents.
    for (const Case c : {Case{100.10, 20.02, 120.12, ""}, Case{1000, 240, 1240, ""}, Case{1000, 240, 1240.01, "03"},
                         Case{1000, 240, 1300, "03"}}) {
        SCOPED_TRACE(c.total);
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCROW")));
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCHEADER")));
        tradeDoc("A", "S1", kFrom, kFrom, "OSTJA", {{"24", c.base, 24.0, c.tax}}, c.total - c.base - c.tax);
        tradeDoc("A", "S2", kFrom, kFrom, "OSTJA", {{"24", 1000, 24.0, 240}});
        const QStringList a = aLines();
        ASSERT_EQ(a.size(), 2);
        EXPECT_EQ(a[0].section(u';', 9), QString::fromLatin1(c.exception));
        EXPECT_EQ(a[0].section(u';', 5, 5), AmountText(c.total - c.tax));
    }
}

TEST_F(KmdInf, TwoRatesGiveTwoLinesWithTheSameTotalCountedTwice)
{
    // 600 + 50 without tax: counted 1300 for the threshold, so listed.
    tradeDoc("A", "S1", kFrom, kFrom, "OSTJA", {{"20", 600, 20.0, 120}, {"9", 50, 9.0, 4.5}});
    const QStringList lines = text().split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("KMD2;FALSE;TRUE;FALSE;FALSE;600,00;50,00;;;;;;0,00;;;;;;;;;;;;;;"));
    EXPECT_EQ(lines[2], QStringLiteral("A;10000001;Ostja AS;S1;01.05.2025;650,00;20;;600,00;"));
    EXPECT_EQ(lines[3], QStringLiteral("A;10000001;Ostja AS;S1;01.05.2025;650,00;9;;50,00;"));
}

TEST_F(KmdInf, CodeWithoutRateGivesNoLineAndKeepsItsTaxInTheTotal)
{
    tradeDoc("A", "S1", kFrom, kFrom, "OSTJA", {{"24", 1000, 24.0, 240}, {"X", 100, QVariant(), 10}});
    const QStringList a = aLines();
    ASSERT_EQ(a.size(), 1);
    // Total 1350 minus the rated tax 240: 1110, more than the base 1000.
    EXPECT_EQ(a[0], QStringLiteral("A;10000001;Ostja AS;S1;01.05.2025;1110,00;24;;1000,00;03"));
}

TEST_F(KmdInf, FractionalRateIsWrittenWholeAndCountsInNoKmd2Sum)
{
    tradeDoc("A", "S1", kFrom, kFrom, "OSTJA", {{"X", 1000, 20.4, 204}});
    const QStringList lines = text().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("KMD2;FALSE;TRUE;FALSE;FALSE;0,00;0,00;;;;;;0,00;;;;;;;;;;;;;;"));
    EXPECT_EQ(lines[2], QStringLiteral("A;10000001;Ostja AS;S1;01.05.2025;1000,00;20;;1000,00;"));
}

TEST_F(KmdInf, InvoiceWithoutClientCountsOnlyInKmd2)
{
    tradeDoc("A", "S1", kFrom, kFrom, QVariant(), {{"20", 5000, 20.0, 1000}});
    tradeDoc("A", "S2", kFrom, kFrom, "NOBODY", {{"20", 5000, 20.0, 1000}});
    const QStringList lines = text().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("KMD2;FALSE;TRUE;FALSE;FALSE;10000,00;0,00;;;;;;0,00;;;;;;;;;;;;;;"));
    // A code without a client record: empty code and name.
    EXPECT_EQ(lines[2], QStringLiteral("A;;;S2;01.05.2025;5000,00;20;;5000,00;"));
}

TEST_F(KmdInf, TransactionDateChoosesTheMonth)
{
    tradeDoc("A", "S1", "2025-05-10", "2025-06-01", "OSTJA", {{"20", 5000, 20.0, 1000}});
    tradeDoc("C", "S2", "2025-04-30", "2025-05-02", "OSTJA", {{"20", 5000, 20.0, 1000}}); // stock issue
    const QStringList a = aLines();
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0], QStringLiteral("A;10000001;Ostja AS;S2;30.04.2025;5000,00;20;;5000,00;"));
}

TEST_F(KmdInf, SeparatorsAndLineEndsInTextsBecomeBlanks)
{
    ASSERT_TRUE(company->exec(QStringLiteral("update CLIENT set NAME = 'Ostja; AS' || char(13) || char(10) || 'x', "
                                             "REGNO = '1;2' where CLIENTID = 'OSTJA'")));
    tradeDoc("A", "S;1\n", kFrom, kFrom, "OSTJA", {{"20", 5000, 20.0, 1000}});
    const QStringList a = aLines();
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0], QStringLiteral("A;1 2;Ostja  AS  x;S 1 ;01.05.2025;5000,00;20;;5000,00;"));
    EXPECT_EQ(a[0].count(u';'), 9);
}

// A name stored with a letter decomposed (a base letter and its mark, as
// pasted from a file name or a PDF) is written with the letter the code page
// has; a character no file can carry (each noncharacter) is left out.
TEST_F(KmdInf, ALetterEnteredDecomposedIsWrittenAndNoUncarriedCharacter)
{
    // U+FDD0 to U+FDEF: the database gives U+FFFE and U+FFFF back as other
    // characters, and a surrogate standing alone or a character beyond the
    // first plane not as it was stored.
    QString uncarried;
    for (const QString &u : everyUncarriedCharacter())
        if (u.size() == 1 && u.at(0).unicode() < 0xFFFE && !u.at(0).isSurrogate())
            uncarried += u;
    sql::Query q(companyDb());
    ASSERT_TRUE(q.exec(QStringLiteral("update CLIENT set NAME = ? where CLIENTID = 'OSTJA'"),
                       {QStringLiteral("O\u0303unapuu") + uncarried + QStringLiteral(" A\u030As")}));
    tradeDoc("A", "S2", kFrom, kFrom, "OSTJA", {{"20", 5000, 20.0, 1000}});
    const QStringList a = aLines();
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0], QStringLiteral("A;10000001;\u00D5unapuu \u00C5s;S2;01.05.2025;5000,00;20;;5000,00;"));
}

TEST_F(KmdInf, ThirteenStepsAndCancelAtAnyStepGivesNothing)
{
    sale("S1", "OSTJA", 2000);
    int steps = 0;
    ASSERT_EQ(run([&] { return ++steps, true; }).status, KmdInfResult::Ok);
    EXPECT_EQ(steps, kKmdInfSteps);
    for (int stop = 1; stop <= kKmdInfSteps; ++stop) {
        int n = 0;
        const KmdInfResult r = run([&] { return ++n < stop; });
        EXPECT_EQ(r.status, KmdInfResult::Cancelled) << stop;
        EXPECT_TRUE(r.bytes.isEmpty());
        EXPECT_EQ(n, stop);
    }
}

TEST_F(KmdInf, FailedReadIsReportedNotWritten)
{
    ASSERT_TRUE(company->exec(QStringLiteral("drop table DOCROW")));
    const KmdInfResult r = run();
    EXPECT_EQ(r.status, KmdInfResult::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(r.bytes.isEmpty());
}

TEST_F(KmdInf, PercentSignsInTextsAreWrittenAsStored)
{
    // Texts that a substituting formatter would take for its own fields.
    ASSERT_TRUE(company->exec(QStringLiteral("update CLIENT set NAME = 'Soodus 50%1 OÜ %2 %%', REGNO = '%1%2' "
                                             "where CLIENTID = 'OSTJA'")));
    ASSERT_TRUE(company->exec(QStringLiteral("update CLIENT set NAME = 'Tarnija %2%1', REGNO = '%%3' "
                                             "where CLIENTID = 'TARNIJA'")));
    tradeDoc("A", "S%1/%2", kFrom, kFrom, "OSTJA", {{"20", 5000, 20.0, 1000}});
    tradeDoc("B", "P%%%1", kFrom, kFrom, "TARNIJA", {{"20", 5000, 20.0, 1000}});
    const KmdInfResult r =
        buildKmdInf(companyDb(), {QString::fromLatin1(kFrom), QString::fromLatin1(kTo)}, QStringLiteral("%1;%2%%"), {});
    ASSERT_EQ(r.status, KmdInfResult::Ok) << r.error.toStdString();
    EXPECT_EQ(fromWindows1252(r.bytes).split(u'\n'),
              QStringList({"header;%1 %2%%;;2025;5;1", "KMD2;FALSE;FALSE;FALSE;FALSE;5000,00;0,00;;;;;;1000,00;;;;;;;;;;;;;;",
                           "A;%1%2;Soodus 50%1 OÜ %2 %%;S%1/%2;01.05.2025;5000,00;20;;5000,00;",
                           "B;%%3;Tarnija %2%1;P%%%1;01.05.2025;6000,00;;1000,00;"}));
}

TEST_F(KmdInf, SalesAtRatesWithoutAKmd2FieldAreNamedWithTheirSums)
{
    tradeDoc("A", "S1", kFrom, kFrom, "OSTJA", {{"24", 1000, 24.0, 240}, {"20", 500, 20.0, 100}});
    tradeDoc("A", "S2", kFrom, kFrom, QVariant(), {{"24", 350, 24.0, 84}, {"X", 100, QVariant(), 0}});
    tradeDoc("C", "S3", kFrom, kFrom, "OSTJA", {{"X", 12.5, 20.4, 2.55}, {"0", 80.1, 0.0, 0}, {"9", 40, 9.0, 3.6}});
    tradeDoc("A", "S4", kFrom, kFrom, "OSTJA", {{"13", 100, 13.0, 13}, {"13", -100, 13.0, -13}}); // nets to zero
    tradeDoc("B", "P1", kFrom, kFrom, "TARNIJA", {{"24", 700, 24.0, 168}});                       // purchases are not sales
    const KmdInfResult r = run();
    ASSERT_EQ(r.status, KmdInfResult::Ok) << r.error.toStdString();
    struct Expected {
        std::optional<double> rate;
        qint64 cents;
    };
    const QList<Expected> expected = {{24, 135000}, {20.4, 1250}, {0, 8010}, {std::nullopt, 10000}};
    ASSERT_EQ(r.outsideKmd2.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.outsideKmd2[i].rate, expected[i].rate) << i;
        EXPECT_EQ(r.outsideKmd2[i].cents, expected[i].cents) << i;
    }
    EXPECT_EQ(outsideKmd2Notice(r.outsideKmd2),
              QStringLiteral("KMD2 rida sisaldab ainult 20 % ja 9 % määraga müüke. Välja jäävad müügid:\n"
                             "24 %: 1350,00\n20,4 %: 12,50\n0 %: 80,10\nilma määrata: 100,00\nKas jätkame?"));
    // The summary line itself is as before: 20 and 9 per cent only.
    EXPECT_TRUE(fromWindows1252(r.bytes).split(u'\n')[1].startsWith(QStringLiteral("KMD2;FALSE;TRUE;FALSE;FALSE;500,00;40,00;")));

    ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCROW")));
    tradeDoc("A", "S5", kFrom, kFrom, "OSTJA", {{"20", 500, 20.0, 100}, {"9", 40, 9.0, 3.6}});
    EXPECT_TRUE(run().outsideKmd2.isEmpty());
}

namespace {

class KmdInfSlices : public KmdInf {
protected:
    // A month whose invoices' dates do not follow their ids, at three rates
    // and a code without a rate, with purchases and an invoice of April.
    void mixedMonth()
    {
        const auto doc = [this](const char *type, const char *no, const char *date, const QList<TaxRow> &rows) {
            const QString t = QString::fromLatin1(type), d = QString::fromLatin1(date);
            tradeDoc(t, QString::fromLatin1(no), d, d,
                     t == QLatin1String("A") ? QStringLiteral("OSTJA") : QStringLiteral("TARNIJA"), rows);
        };
        doc("A", "S1", "2025-05-20", {{"20", 1500, 20.0, 300}, {"9", 400, 9.0, 36}});
        doc("A", "S2", "2025-05-02", {{"20", 900, 20.0, 180}});
        doc("A", "S3", "2025-05-31", {{"0", 250, QVariant(), 0}, {"24", 800, 24.0, 192}});
        doc("B", "P1", "2025-05-15", {{"20", 1200, 20.0, 240}});
        doc("B", "P2", "2025-05-01", {{"9", 300, 9.0, 27}});
        doc("A", "S4", "2025-05-02", {{"9", 700, 9.0, 63}});
        doc("A", "S0", "2025-04-30", {{"20", 5000, 20.0, 1000}});
    }
    static KmdInfResult build(const StepCallback &step, const StepCallback &poll, int slice)
    {
        return buildKmdInf(companyDb(), {QString::fromLatin1(kFrom), QString::fromLatin1(kTo)}, QStringLiteral("12345678"), step,
                           poll, slice);
    }
};

} // namespace

// The month read in slices of any number of documents gives the annex of
// one read, byte for byte.
TEST_F(KmdInfSlices, AnySliceOfTheMonthGivesTheSameAnnex)
{
    mixedMonth();
    const KmdInfResult whole = build({}, {}, kKmdInfSliceDocuments);
    ASSERT_EQ(whole.status, KmdInfResult::Ok) << whole.error.toStdString();
    EXPECT_EQ(fromWindows1252(whole.bytes),
              QStringLiteral("header;12345678;;2025;5;1\n"
                             "KMD2;FALSE;FALSE;FALSE;FALSE;2400,00;1100,00;;;;;;267,00;;;;;;;;;;;;;;\n"
                             "A;10000001;Ostja AS;S1;20.05.2025;1900,00;20;;1500,00;\n"
                             "A;10000001;Ostja AS;S1;20.05.2025;1900,00;9;;400,00;\n"
                             "A;10000001;Ostja AS;S2;02.05.2025;900,00;20;;900,00;\n"
                             "A;10000001;Ostja AS;S3;31.05.2025;1050,00;24;;800,00;03\n"
                             "A;10000001;Ostja AS;S4;02.05.2025;700,00;9;;700,00;\n"
                             "B;10000002;Tarnija O\u00dc;P1;15.05.2025;1440,00;;240,00;\n"
                             "B;10000002;Tarnija O\u00dc;P2;01.05.2025;327,00;;27,00;"));
    for (const int slice : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE(slice);
        int polls = 0;
        const KmdInfResult r = build(
            {},
            [&polls] {
                ++polls;
                return true;
            },
            slice);
        ASSERT_EQ(r.status, KmdInfResult::Ok) << r.error.toStdString();
        EXPECT_EQ(r.bytes, whole.bytes);
        // Six documents in the month: a poll after every whole slice of them.
        EXPECT_GE(polls, 6 / slice);
    }
}

// A document saved by another program between two reads of the annex fails
// it: the lines, the clients and the KMD2 sums would not be of one moment of
// the books. A write after the reads leaves the annex of the books as read.
TEST_F(KmdInfSlices, ADocumentSavedBetweenTwoReadsFailsTheAnnex)
{
    mixedMonth();
    // between(step): at each step (true) and each poll (false).
    const auto buildAcross = [](const std::function<void(bool)> &between) {
        return build(
            [&between] {
                between(true);
                return true;
            },
            [&between] {
                between(false);
                return true;
            },
            2);
    };
    // The callbacks of one run: the reads end with the third step.
    int calls = 0, steps = 0, readsEnd = 0;
    const KmdInfResult whole = buildAcross([&](bool step) {
        ++calls;
        if (step && ++steps == 3)
            readsEnd = calls;
    });
    ASSERT_EQ(whole.status, KmdInfResult::Ok) << whole.error.toStdString();
    ASSERT_GT(readsEnd, 3); // slices of two of six documents, with polls between them

    int failed = 0;
    for (int at = 1; at <= calls; ++at) {
        SCOPED_TRACE(at);
        int call = 0;
        const KmdInfResult r = buildAcross([&](bool) {
            if (++call == at) {
                EXPECT_TRUE(company->exec(QStringLiteral("update DOCROW set AMOUNT = AMOUNT + 1 where ROWTYPE = 'S'")));
            }
        });
        if (at <= readsEnd) {
            EXPECT_EQ(r.status, KmdInfResult::Failed);
            EXPECT_EQ(r.error, QStringLiteral("Kanded muutusid aruande koostamise ajal"));
            EXPECT_TRUE(r.bytes.isEmpty());
            failed += r.status == KmdInfResult::Failed;
        } else {
            ASSERT_EQ(r.status, KmdInfResult::Ok) << r.error.toStdString();
            EXPECT_EQ(r.bytes, whole.bytes);
        }
        ASSERT_TRUE(company->exec(QStringLiteral("update DOCROW set AMOUNT = AMOUNT - 1 where ROWTYPE = 'S'")));
    }
    EXPECT_EQ(failed, readsEnd);
}

// The KMD2 line's input tax is the sum of the purchase lines' tax, read with
// them: no statement reads the purchase rows a second time for it. Only a
// slice whose tax holds an amount beyond the exact range, whose sum depends
// on its order, is summed once more as one read of its rows gives it.
TEST_F(KmdInfSlices, TheInputTaxIsTheSumOfThePurchaseLinesReadWithThem)
{
    mixedMonth();
    // The input tax's own statement: a sum of the rows with no grouping.
    int inputTaxReads = 0;
    StatementWatch watch([&inputTaxReads](const QString &text) {
        if (text.startsWith(QStringLiteral("select"), Qt::CaseInsensitive) && text.contains(QStringLiteral("DOCROW"))
            && !text.contains(QStringLiteral("group by"), Qt::CaseInsensitive))
            ++inputTaxReads;
    });
    ASSERT_NE(watch.handle(), nullptr);
    const auto inputTax = [](const KmdInfResult &r) {
        return fromWindows1252(r.bytes).split(u'\n').value(1).section(u';', 12, 12);
    };
    for (const int slice : {1, 2, kKmdInfSliceDocuments}) {
        SCOPED_TRACE(slice);
        const KmdInfResult r = build({}, {}, slice);
        ASSERT_EQ(r.status, KmdInfResult::Ok) << r.error.toStdString();
        EXPECT_EQ(inputTax(r), QStringLiteral("267,00"));
    }
    EXPECT_EQ(inputTaxReads, 0);

    // A tax of 2 x 10^18 on the 15th: that slice alone is read once more.
    tradeDoc("B", "P3", "2025-05-15", "2025-05-15", "TARNIJA", {{"20", 1e19, 20.0, 2e18}});
    MoneySum expected(240);
    expected += MoneySum(27);
    expected += MoneySum(2e18);
    const KmdInfResult r = build({}, {}, kKmdInfSliceDocuments);
    ASSERT_EQ(r.status, KmdInfResult::Ok) << r.error.toStdString();
    EXPECT_EQ(inputTax(r), AmountText(expected.rounded(), 2));
    EXPECT_EQ(inputTaxReads, 1);
}

// Each statement of the annex's read goes to its documents through a range
// of the date index (one date, then ids) and binds a few values however many
// documents the month has: a list of every slice's ids bound one by one made
// each statement's parse grow with the square of the slice, and no read may
// take the books as a whole for each slice.
TEST_F(KmdInfSlices, EachSliceIsReadThroughARangeOfTheDateIndex)
{
    mixedMonth();
    // Documents enough to fill slices, on two dates, ids not in date order.
    for (int i = 0; i < 120; ++i)
        tradeDoc(i % 3 ? QStringLiteral("A") : QStringLiteral("B"), QStringLiteral("M%1").arg(i),
                 i % 2 ? QStringLiteral("2025-05-10") : QStringLiteral("2025-05-11"),
                 i % 2 ? QStringLiteral("2025-05-10") : QStringLiteral("2025-05-11"), QStringLiteral("OSTJA"),
                 {{QStringLiteral("20"), 100.0 + i, 20.0, 20.0}});
    QStringList statements;
    StatementWatch watch([&statements](const QString &text) {
        if (text.contains(QStringLiteral("DOCROW")) && !statements.contains(text))
            statements << text;
    });
    ASSERT_NE(watch.handle(), nullptr);
    const KmdInfResult whole = build({}, {}, kKmdInfSliceDocuments);
    ASSERT_EQ(whole.status, KmdInfResult::Ok) << whole.error.toStdString();
    const KmdInfResult sliced = build({}, {}, 7);
    ASSERT_EQ(sliced.status, KmdInfResult::Ok) << sliced.error.toStdString();
    EXPECT_EQ(sliced.bytes, whole.bytes);
    ASSERT_GE(statements.size(), 4);
    for (const QString &text : std::as_const(statements)) {
        const QString plan = watch.plan(text).join(u'|');
        SCOPED_TRACE((text + u'\n' + plan).toStdString());
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(watch.handle(), text.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK);
        EXPECT_LE(sqlite3_bind_parameter_count(statement), 10);
        sqlite3_finalize(statement);
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN")));
        EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH DOCHEADER USING INDEX IDX_DOCHEADER$TRDATE (TRDATE=?")));
    }
}

namespace {

// A partner's invoices of one month without tax, in thousandths: whether
// their exact sum, rounded once, reaches the threshold of 1000.
struct ThresholdCase {
    const char *name;
    const char *type; // "A" sales (A lines), "B" purchases (B lines)
    std::vector<qint64> bases;
    bool listed;
};

class KmdInfThreshold : public KmdInf, public ::testing::WithParamInterface<ThresholdCase> {};

std::string thresholdCaseName(const ::testing::TestParamInfo<ThresholdCase> &info) { return info.param.name; }

} // namespace

// Each invoice's amount rounded to cents first would take 333,334 three
// times for 999,99 and leave the partner out.
TEST_P(KmdInfThreshold, ComparesThePartnersMonthByItsExactSum)
{
    const ThresholdCase c = GetParam();
    const QString type = QString::fromLatin1(c.type);
    const QString client = type == u"A" ? QStringLiteral("OSTJA") : QStringLiteral("TARNIJA");
    int n = 0;
    for (const qint64 base : c.bases)
        tradeDoc(type, QStringLiteral("N%1").arg(++n), kFrom, kFrom, client, {{"24", exactmoney::amount(base), 24.0, 0}});
    qsizetype lines = 0;
    for (const QString &l : text().split(u'\n'))
        lines += l.startsWith(type + u';') ? 1 : 0;
    EXPECT_EQ(lines, c.listed ? qsizetype(c.bases.size()) : 0);
}

INSTANTIATE_TEST_SUITE_P(Months, KmdInfThreshold,
                         ::testing::Values(ThresholdCase{"SalesOf3Times333_334", "A", std::vector<qint64>(3, 333334), true},
                                           ThresholdCase{"SalesOf3TimesMinus333_334", "A", std::vector<qint64>(3, -333334), true},
                                           ThresholdCase{"PurchasesOf3Times333_334", "B", std::vector<qint64>(3, 333334), true},
                                           ThresholdCase{"PurchasesOf3TimesMinus333_334", "B", std::vector<qint64>(3, -333334),
                                                         true},
                                           // 999,999 rounds to 1000,00 as the month's figure; 999,994 to 999,99.
                                           ThresholdCase{"SalesOf3Times333_333", "A", std::vector<qint64>(3, 333333), true},
                                           ThresholdCase{"SalesOf999_994InTwo", "A", {499997, 499997}, false},
                                           ThresholdCase{"PurchasesOf999_994InTwo", "B", {499997, 499997}, false}),
                         thresholdCaseName);

namespace {

// Books as other tools leave them, each with the annex they give: the file
// is what their rows say, whatever way the rows are read.
struct BooksFromElsewhere {
    const char *name;
    // Statements run on the documents below, as such a tool leaves them.
    std::vector<const char *> changes;
    QStringList lines; // the annex without its header line
};

class KmdInfOfBooks : public KmdInf, public ::testing::WithParamInterface<BooksFromElsewhere> {};

std::string booksName(const ::testing::TestParamInfo<BooksFromElsewhere> &info) { return info.param.name; }

} // namespace

TEST_P(KmdInfOfBooks, TheAnnexIsWhatTheRowsSay)
{
    const BooksFromElsewhere &b = GetParam();
    // Two sales and two purchases at two rates, a credit note of each side,
    // amounts of three decimals and of some ten thousand millions.
    tradeDoc("A", "S1", "2025-05-02", "2025-05-02", "OSTJA", {{"20", 1000.005, 20.0, 200.001}, {"9", 50.125, 9.0, 4.511}});
    tradeDoc("A", "S2", "2025-05-20", "2025-05-20", "OSTJA", {{"20", 82140099606.506, 20.0, 16428019921.301}});
    tradeDoc("A", "K1", "2025-05-21", "2025-05-21", "OSTJA", {{"20", -1500, 20.0, -300}});
    tradeDoc("B", "P1", "2025-05-03", "2025-05-03", "TARNIJA", {{"20", 999.995, 20.0, 199.999}, {"9", 10, 9.0, 0.9}});
    tradeDoc("B", "P2", "2025-05-04", "2025-05-04", "TARNIJA", {{"20", 10198074726.946, 20.0, 2039614945.389}});
    tradeDoc("B", "K2", "2025-05-22", "2025-05-22", "TARNIJA", {{"20", -1200, 20.0, -240}});
    for (const char *change : b.changes)
        ASSERT_TRUE(company->exec(QString::fromUtf8(change))) << change;
    for (const int slice : {1, 2, kKmdInfSliceDocuments}) {
        SCOPED_TRACE(slice);
        const KmdInfResult r = buildKmdInf(companyDb(), {QString::fromLatin1(kFrom), QString::fromLatin1(kTo)},
                                           QStringLiteral("12345678"), {}, {}, slice);
        ASSERT_EQ(r.status, KmdInfResult::Ok) << r.error.toStdString();
        QStringList lines = fromWindows1252(r.bytes).split(u'\n');
        EXPECT_EQ(lines.takeFirst(), QStringLiteral("header;12345678;;2025;5;1"));
        EXPECT_EQ(lines, b.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Books, KmdInfOfBooks,
    ::testing::Values(
        BooksFromElsewhere{
            "AsTheProgramWritesThem",
            {},
            {"KMD2;FALSE;FALSE;FALSE;FALSE;82140099106,51;50,13;;;;;;2039614906,29;;;;;;;;;;;;;;",
             "A;10000001;Ostja AS;S1;02.05.2025;1050,13;20;;1000,01;", "A;10000001;Ostja AS;S1;02.05.2025;1050,13;9;;50,13;",
             "A;10000001;Ostja AS;S2;20.05.2025;82140099606,51;20;;82140099606,51;",
             "A;10000001;Ostja AS;K1;21.05.2025;-1500,00;20;;-1500,00;", "B;10000002;Tarnija OÜ;P1;03.05.2025;1210,89;;200,90;",
             "B;10000002;Tarnija OÜ;P2;04.05.2025;12237689672,34;;2039614945,39;",
             "B;10000002;Tarnija OÜ;K2;22.05.2025;-1440,00;;-240,00;"}},
        BooksFromElsewhere{"EmptyTextsForNull",
                           {"update CLIENT set REGNO = '', NAME = '' where CLIENTID = 'OSTJA'",
                            "update DOCROW set PRICE = '' where TAXID = '9'",
                            "update DOCHEADER set DOCNO = '' where DOCNO = 'P2'"},
                           {"KMD2;FALSE;FALSE;FALSE;FALSE;82140099106,51;0,00;;;;;;2039614906,29;;;;;;;;;;;;;;",
                            "A;;;S1;02.05.2025;1054,64;20;;1000,01;03", "A;;;S2;20.05.2025;82140099606,51;20;;82140099606,51;",
                            "A;;;K1;21.05.2025;-1500,00;20;;-1500,00;", "B;10000002;Tarnija OÜ;P1;03.05.2025;1210,89;;200,90;",
                            "B;10000002;Tarnija OÜ;;04.05.2025;12237689672,34;;2039614945,39;",
                            "B;10000002;Tarnija OÜ;K2;22.05.2025;-1440,00;;-240,00;"}},
        BooksFromElsewhere{"NoRegistryCode",
                           {"update CLIENT set REGNO = NULL"},
                           {"KMD2;FALSE;FALSE;FALSE;FALSE;82140099106,51;50,13;;;;;;2039614906,29;;;;;;;;;;;;;;",
                            "A;;Ostja AS;S1;02.05.2025;1050,13;20;;1000,01;", "A;;Ostja AS;S1;02.05.2025;1050,13;9;;50,13;",
                            "A;;Ostja AS;S2;20.05.2025;82140099606,51;20;;82140099606,51;",
                            "A;;Ostja AS;K1;21.05.2025;-1500,00;20;;-1500,00;", "B;;Tarnija OÜ;P1;03.05.2025;1210,89;;200,90;",
                            "B;;Tarnija OÜ;P2;04.05.2025;12237689672,34;;2039614945,39;",
                            "B;;Tarnija OÜ;K2;22.05.2025;-1440,00;;-240,00;"}},
        BooksFromElsewhere{
            "DecomposedLetters",
            {"update CLIENT set NAME = 'O' || char(771) || 'unapuu A' || char(778) || 's' where CLIENTID = 'OSTJA'",
             "update CLIENT set NAME = 'S' || char(780) || 'okk' where CLIENTID = 'TARNIJA'"},
            {"KMD2;FALSE;FALSE;FALSE;FALSE;82140099106,51;50,13;;;;;;2039614906,29;;;;;;;;;;;;;;",
             "A;10000001;Õunapuu Ås;S1;02.05.2025;1050,13;20;;1000,01;", "A;10000001;Õunapuu Ås;S1;02.05.2025;1050,13;9;;50,13;",
             "A;10000001;Õunapuu Ås;S2;20.05.2025;82140099606,51;20;;82140099606,51;",
             "A;10000001;Õunapuu Ås;K1;21.05.2025;-1500,00;20;;-1500,00;", "B;10000002;Šokk;P1;03.05.2025;1210,89;;200,90;",
             "B;10000002;Šokk;P2;04.05.2025;12237689672,34;;2039614945,39;", "B;10000002;Šokk;K2;22.05.2025;-1440,00;;-240,00;"}},
        BooksFromElsewhere{
            "RatesOfOtherTypes",
            {"update DOCROW set PRICE = 20 where TAXID = '20' and AMOUNT < 0",
             "update DOCROW set PRICE = '9' where TAXID = '9' and DOCID in (select ID from DOCHEADER where DOCNO = 'S1')"},
            {"KMD2;FALSE;FALSE;FALSE;FALSE;82140099106,51;50,13;;;;;;2039614906,29;;;;;;;;;;;;;;",
             "A;10000001;Ostja AS;S1;02.05.2025;1050,13;20;;1000,01;", "A;10000001;Ostja AS;S1;02.05.2025;1050,13;9;;50,13;",
             "A;10000001;Ostja AS;S2;20.05.2025;82140099606,51;20;;82140099606,51;",
             "A;10000001;Ostja AS;K1;21.05.2025;-1500,00;20;;-1500,00;", "B;10000002;Tarnija OÜ;P1;03.05.2025;1210,89;;200,90;",
             "B;10000002;Tarnija OÜ;P2;04.05.2025;12237689672,34;;2039614945,39;",
             "B;10000002;Tarnija OÜ;K2;22.05.2025;-1440,00;;-240,00;"}}),
    booksName);
