#include "reportpaneltest.h"
#include "reportscolumn.h"

#include "data/globals.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "qtf/qtf.h"
#include "reports/dialogs/reportpanel.h"
#include "ui/messages.h"
#include "ui/ontop.h"
#include "ui/period.h"
#include "ui/reportdlg.h"
#include "ui/reportprogress_fortests.h"
#include "ui/reporttesthelpers.h"
#include "core/periodpresets_fortests.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {

// Runs the panel's report, closing the report window as soon as it shows;
// what the window held.
Shown runAndClose(ReportFrame &frame)
{
    Shown shown;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&shown] {
        if (auto *dlg = qobject_cast<ReportDlg *>(currentPanel())) {
            ++shown.windows;
            shown.header = dlg->report.header();
            shown.body = dlg->report.body();
            dlg->ClosePanel();
        }
    });
    timer.start();
    frame.Run();
    return shown;
}

// The body as text: cells joined by tabs, rows by newlines; covered cells
// (inside another cell's span) are left out.
QString bodyText(const QString &body)
{
    const qtf::Document doc = qtf::parse(body);
    EXPECT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
    return qtf::plainText(doc);
}

class FixAssetsReportTest : public ReportPanelTest {
protected:
    // An asset: code, name, type, cost, accumulated depreciation, bought,
    // written off ("NULL" for none), department, project.
    void asset(const QString &code, const QString &name, const QString &type, const QString &price, const QString &deprec,
               const QString &bought, const QString &writtenOff = QStringLiteral("NULL"),
               const QString &department = QStringLiteral("NULL"), const QString &project = QStringLiteral("NULL"))
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PRICE, DEPREC, PDATE, "
                                                 "WRITEOFFDATE, DEPARTMENTID, PROJECTID) values (%1, %2, %3, %4, %5, %6, %7, "
                                                 "%8, %9)")
                                      .arg(code, name, type, price, deprec, bought, writtenOff, department, project)));
    }
    void assetType(const QString &type, const QString &name)
    {
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into FIXASSETSTYPE (ITEMTYPE, NAME) values ('%1', '%2')").arg(type, name)));
    }
    // A document of the type on the date (TRDATE too unless given) with one
    // depreciation row per asset and amount.
    void deprecDoc(int id, const QString &date, const QList<std::pair<QString, QString>> &rows,
                   const QString &type = QStringLiteral("L"), const QString &trDate = {})
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE) values (%1, "
                                                 "'%2', 'K%1', '%3', '%4')")
                                      .arg(id)
                                      .arg(type, date, trDate.isEmpty() ? date : trDate)));
        for (const auto &[code, sum] : rows)
            ASSERT_TRUE(
                company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (%1, 'D', '%2', %3)")
                                  .arg(id)
                                  .arg(code, sum)));
    }

    // The company of the register on 29.02.2024: one untyped asset, two of
    // type M with depreciation documents around the date, one written off
    // before it and one bought after it.
    void leapDayCompany()
    {
        assetType(QStringLiteral("M"), QStringLiteral("Masinad"));
        asset("'A1'", "'Arvuti'", "NULL", "100", "NULL", "'2023-05-02'");
        asset("'M1'", "'Treipink'", "'M'", "1200", "300", "'2023-01-10'");
        asset("'M2'", "'Puur'", "'M'", "600", "60", "'2023-07-01'");
        asset("'M3'", "'Saag'", "'M'", "500", "50", "'2023-01-10'", "'2024-02-15'");
        asset("'M4'", "'Frees'", "'M'", "900", "NULL", "'2024-03-01'");
        deprecDoc(901, "2024-01-31", {{"M1", "100"}, {"M3", "10"}});
        deprecDoc(902, "2024-02-29", {{"M1", "100"}});
        deprecDoc(903, "2024-03-31", {{"M1", "100"}, {"M4", "15"}});
    }

    // Many assets depreciated monthly: 300 assets (every third untyped, the
    // others of types A and B), a depreciation row each in 50 month-end
    // documents from January 2020: 15,000 rows, more than a slice.
    void manyAssets()
    {
        assetType(QStringLiteral("A"), QStringLiteral("Autod"));
        assetType(QStringLiteral("B"), QStringLiteral("Hooned"));
        ASSERT_TRUE(company->exec(QStringLiteral(
            "insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PRICE, DEPREC, PDATE) with recursive N(I) as (select 0 union all "
            "select I + 1 from N where I < 299) select printf('P%03d', I), 'Vara ' || I, case I % 3 when 0 then null when 1 "
            "then 'A' else 'B' end, 1000 + I, 600, '2019-12-01' from N")));
        ASSERT_TRUE(company->exec(QStringLiteral(
            "insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE) with recursive M(I) as (select 1 union all select "
            "I + 1 from M where I < 50) select 90000 + I, 'L', 'K' || I, date('2020-01-01', '+' || I || ' months', '-1 day'), "
            "date('2020-01-01', '+' || I || ' months', '-1 day') from M")));
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) select H.ID, 'D', F.ITEMID, 10 "
                                         "from DOCHEADER H, FIXASSETS F where H.ID > 90000 and F.ITEMID like 'P%'")));
    }
    // The register's body on the date, read at once.
    QString wholeBody(const QDate &date)
    {
        sql::ScratchDatabase scratch;
        EXPECT_TRUE(scratch.execAll(FixAssetRegister::createStatements()));
        FixAssetRegister reg(companyDb(), scratch.db());
        FixAssetFigures figures;
        EXPECT_TRUE(reg.Load({date, {}, {}, {}, {}}, [] { return true; }) && reg.Figures(figures)) << reg.error().toStdString();
        return FixAssetRegister::BodyStart() + FixAssetRegister::BodyRows(figures, false);
    }

    // One run of the panel; the report window's texts.
    Shown run(FixAssetsReport &p) { return runAndClose(p.frame()); }
};

const QString kLeapDayRows = QStringLiteral("A1\tArvuti\t100,00\t0,00\t100,00\t\t\n"
                                            "Liik: M\t\t\t\n"
                                            "M1\tTreipink\t1200,00\t200,00\t1000,00\t\t\n"
                                            "M2\tPuur\t600,00\t60,00\t540,00\t\t\n"
                                            "Liik M kokku\t1800,00\t260,00\t1540,00\t\t\n"
                                            "Kokku\t\t1900,00\t260,00\t1640,00\t\t\n");

} // namespace

TEST_F(FixAssetsReportTest, OnTheTemplateTheTotalIsZeroAndTheInputsComeBack)
{
    {
        FixAssetsReport p;
        p.dateToEdit.SetData(QDate(2015, 3, 1));
        p.departmentEdit.SetData(QStringLiteral("ZZ"));
        const Shown shown = run(p);
        ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(shown.header.contains(QStringLiteral("[3 [* Põhivara seis ]]&")));
        EXPECT_TRUE(shown.header.contains(QStringLiteral("Kuupäev: 01.03.2015&")));
        EXPECT_TRUE(shown.header.contains(QStringLiteral("Osakond: ZZ ZZ &")));
        EXPECT_TRUE(shown.body.contains(QStringLiteral("[1* {{1:2:1:1:1:1:1~t5b5; Artikkel:: Nimetus:: [> Soetushind]:: "
                                                       "[> Kulum]:: [> Jääkmaks.]:: Osakond:: Projekt }}]&")));
        EXPECT_TRUE(shown.body.endsWith(QStringLiteral("[1 {{1:2:1:1:1:1:1~;t7 [* Kokku:: :: [> 0,00]:: [> 0,00]:: "
                                                       "[> 0,00]:: :: ]}}")))
            << shown.body.toStdString();
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_TRUE(p.itemEdit.IsEditable());
        EXPECT_TRUE(p.selectBtn.isEnabled());
    }
    FixAssetsReport again;
    EXPECT_EQ(again.dateToEdit.GetData().toDate(), QDate(2015, 3, 1));
    EXPECT_EQ(again.departmentEdit.GetData().toString(), QStringLiteral("ZZ"));
    // "&Puhasta" empties the date and every code.
    again.itemTypeEdit.SetData(QStringLiteral("M"));
    QTest::mouseClick(&again.clearBtn, Qt::LeftButton);
    for (EditField *field : std::initializer_list<EditField *>{&again.dateToEdit, &again.departmentEdit, &again.projectEdit,
                                                               &again.itemEdit, &again.itemTypeEdit})
        EXPECT_TRUE(field->GetText().isEmpty()) << field->objectName().toStdString();
}

TEST_F(FixAssetsReportTest, RegisterOnALeapDayWithItsTypeSubtotalShowingTheCost)
{
    leapDayCompany();
    FixAssetsReport p;
    EXPECT_EQ(p.assetList.GetCount(), 5);
    EXPECT_GE(p.assetTypeList.FindKey(QStringLiteral("M")), 0);
    p.dateToEdit.SetData(QDate(2024, 2, 29));
    const Shown shown = run(p);
    ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(shown.header.contains(QStringLiteral("Kuupäev: 29.02.2024&")));
    const QString text = bodyText(shown.body);
    EXPECT_TRUE(text.endsWith(kLeapDayRows)) << text.toStdString();
    // The subtotal's label covers the name column only.
    EXPECT_TRUE(shown.body.contains(
        QStringLiteral("-1 [* Liik M kokku:: :: [> 1800,00]:: [> 260,00]:: [> 1540,00]:: :: ]::t7 [* Kokku:: :: [> 1900,00]:: "
                       "[> 260,00]:: [> 1640,00]:: :: ]}}")))
        << shown.body.toStdString();
    EXPECT_TRUE(shown.body.contains(QStringLiteral("-3 [* Liik: M:: :: :: :: :: :: ]::")));
    EXPECT_TRUE(shown.body.contains(QStringLiteral(" M1:: Treipink:: [> 1200,00]:: [> 200,00]:: [> 1000,00]:: :: ::")));
    // The scratch tables are empty again after the run.
    sql::Query q(p.frame().scratch()->db());
    const QStringList tables = FixAssetRegister::tables();
    ASSERT_FALSE(tables.isEmpty());
    for (const QString &table : tables) {
        const sql::FirstRow left = q.scalar({QStringLiteral("select count(*) from %1").arg(table), {}});
        ASSERT_TRUE(left.hasRow()) << q.error().toStdString();
        EXPECT_EQ(left.value().toInt(), 0) << table.toStdString();
    }
}

TEST_F(FixAssetsReportTest, ATypeFilterListsItsAssetsWithoutGroupsOrSubtotals)
{
    leapDayCompany();
    FixAssetsReport p;
    p.dateToEdit.SetData(QDate(2024, 2, 29));
    p.itemTypeEdit.SetData(QStringLiteral("M"));
    const Shown shown = run(p);
    ASSERT_EQ(shown.windows, 1);
    EXPECT_TRUE(shown.header.contains(QStringLiteral("Artikli liik: M &")));
    const QString text = bodyText(shown.body);
    EXPECT_TRUE(text.endsWith(QStringLiteral("M1\tTreipink\t1200,00\t200,00\t1000,00\t\t\n"
                                             "M2\tPuur\t600,00\t60,00\t540,00\t\t\n"
                                             "Kokku\t\t1800,00\t260,00\t1540,00\t\t\n")))
        << text.toStdString();
    EXPECT_FALSE(shown.body.contains(QStringLiteral("Liik")));
    // One asset by its code: its line and the total; the header names it.
    p.itemTypeEdit.SetData(QVariant());
    p.itemEdit.SetData(QStringLiteral("M2"));
    const Shown one = run(p);
    EXPECT_TRUE(one.header.contains(QStringLiteral("Artikkel: M2 &")));
    EXPECT_TRUE(bodyText(one.body).endsWith(QStringLiteral("Liik: M\t\t\t\n"
                                                           "M2\tPuur\t600,00\t60,00\t540,00\t\t\n"
                                                           "Liik M kokku\t600,00\t60,00\t540,00\t\t\n"
                                                           "Kokku\t\t600,00\t60,00\t540,00\t\t\n")));
}

TEST_F(FixAssetsReportTest, ACancelAtAnyStepShowsNothingAndTheNextRunGivesTheSameFigures)
{
    leapDayCompany();
    FixAssetsReport p;
    p.dateToEdit.SetData(QDate(2024, 2, 29));
    const QString reference = run(p).body;
    ASSERT_TRUE(bodyText(reference).endsWith(kLeapDayRows));
    for (int at = 1; at <= 7; ++at) {
        int total = 0;
        bool lockedWhileRunning = true;
        reportprogress::setTestHook([&, at](int position, int of) {
            total = of;
            lockedWhileRunning = lockedWhileRunning && p.dateToEdit.isReadOnly() && !p.departmentEdit.IsEditable()
                && !p.projectEdit.IsEditable() && !p.itemEdit.IsEditable() && !p.itemTypeEdit.IsEditable()
                && !p.selectBtn.isEnabled();
            return position >= at;
        });
        EXPECT_EQ(run(p).windows, 0) << at;
        EXPECT_EQ(total, 7);
        EXPECT_TRUE(lockedWhileRunning) << at;
        EXPECT_TRUE(p.itemEdit.IsEditable()) << at;
        EXPECT_TRUE(p.selectBtn.isEnabled()) << at;
        EXPECT_FALSE(p.dateToEdit.isReadOnly()) << at;
        reportprogress::setTestHook([](int, int) { return false; });
        const Shown again = run(p);
        ASSERT_EQ(again.windows, 1) << at;
        EXPECT_EQ(again.body, reference) << at;
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(FixAssetsReportTest, AnEmptyDateIsTodayWithoutADateLine)
{
    leapDayCompany();
    PeriodPresets::setClock([] { return QDate(2024, 2, 29); });
    FixAssetsReport p;
    const Shown shown = run(p);
    ASSERT_EQ(shown.windows, 1);
    EXPECT_FALSE(shown.header.contains(QStringLiteral("Kuupäev")));
    EXPECT_TRUE(bodyText(shown.body).endsWith(kLeapDayRows));
    PeriodPresets::setClock([] { return QDate(2024, 3, 31); });
    // On 31.03 the asset bought 01.03 is in, and every document counts.
    EXPECT_TRUE(bodyText(run(p).body).contains(QStringLiteral("M4\tFrees\t900,00\t0,00\t900,00\t\t\n")));
}

TEST_F(FixAssetsReportTest, TheDateBoundsOfPurchaseWriteOffAndDocuments)
{
    // One asset per case, all of type-less cost 1000 and depreciation 100.
    struct Case {
        const char *code;
        const char *bought;
        const char *writtenOff;
        const char *expected; // the asset's line, nullptr when not listed
    };
    const Case cases[] = {
        {"ON", "'2024-02-29'", "NULL", "ON\tx\t1000,00\t100,00\t900,00\t\t\n"},
        {"AFTER", "'2024-03-01'", "NULL", nullptr},
        {"NOPDATE", "NULL", "NULL", nullptr},
        {"OFFON", "'2020-01-01'", "'2024-02-29'", nullptr},
        {"OFFNEXT", "'2020-01-01'", "'2024-03-01'", "OFFNEXT\tx\t1000,00\t100,00\t900,00\t\t\n"},
        // Depreciation rows: one on the date (counts), two later documents
        // (both taken off), one of another type later (taken off), one
        // posted later but dated on the date (counts: the document date decides).
        {"DOCS", "'2020-01-01'", "NULL", "DOCS\tx\t1000,00\t55,00\t945,00\t\t\n"},
    };
    for (const Case &c : cases)
        asset(QStringLiteral("'%1'").arg(QString::fromUtf8(c.code)), "'x'", "NULL", "1000", "100", QString::fromUtf8(c.bought),
              QString::fromUtf8(c.writtenOff));
    // Without cost or depreciation: cost zero, residual minus the depreciation.
    asset("'NULLS'", "'y'", "NULL", "NULL", "40", "'2020-01-01'");
    deprecDoc(701, "2024-02-29", {{"DOCS", "5"}});
    deprecDoc(702, "2024-03-01", {{"DOCS", "10"}, {"OFFNEXT", "0"}});
    deprecDoc(703, "2024-04-30", {{"DOCS", "20"}});
    deprecDoc(704, "2024-03-15", {{"DOCS", "15"}}, QStringLiteral("I"));
    deprecDoc(705, "2024-02-29", {{"DOCS", "7"}}, QStringLiteral("L"), QStringLiteral("2024-03-05"));

    sql::ScratchDatabase scratch;
    ASSERT_TRUE(scratch.execAll(FixAssetRegister::createStatements()));
    FixAssetRegister reg(companyDb(), scratch.db());
    FixAssetInputs in;
    in.date = QDate(2024, 2, 29);
    ASSERT_TRUE(reg.Load(in, [] { return true; })) << reg.error().toStdString();
    FixAssetFigures figures;
    ASSERT_TRUE(reg.Figures(figures)) << reg.error().toStdString();
    const QString text = bodyText(FixAssetRegister::BodyStart() + FixAssetRegister::BodyRows(figures, false));
    for (const Case &c : cases) {
        if (c.expected)
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << c.code << "\n" << text.toStdString();
        else
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.code) + u'\t')) << c.code;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("NULLS\ty\t0,00\t40,00\t-40,00\t\t\n"))) << text.toStdString();
    // Untyped assets only: neither group nor subtotal.
    EXPECT_FALSE(text.contains(QStringLiteral("Liik")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Kokku\t\t3000,00\t295,00\t2705,00\t\t\n"))) << text.toStdString();
}

namespace {

// The figures as text: a line per asset, its type, cost and depreciation in
// cents, then the sums.
QString figuresText(const FixAssetFigures &figures)
{
    QString text;
    for (const FixAssetGroup &g : figures.groups)
        for (const FixAssetLine &l : g.lines)
            text += QStringLiteral("%1 %2 %3 %4\n")
                        .arg(l.asset, g.assetType.toString())
                        .arg(CentsOf(l.cost.value()))
                        .arg(CentsOf(l.depreciation.value()));
    return text + QStringLiteral("%1 %2").arg(CentsOf(figures.cost.value())).arg(CentsOf(figures.depreciation.value()));
}

} // namespace

TEST_F(FixAssetsReportTest, TheFiguresAreTheSumsOfTheAssetsAndTheirLaterDepreciation)
{
    // Assets and depreciation documents drawn at random (fixed seed): types,
    // amounts and dates missing or set, some assets written off.
    QRandomGenerator rng(29);
    assetType(QStringLiteral("M"), QStringLiteral("Masinad"));
    auto cents = [&rng] {
        return rng.bounded(5) == 0 ? QStringLiteral("NULL") : QString::number(rng.bounded(1, 900000) / 100.0, 'f', 2);
    };
    auto day = [&rng](int nullOneIn) {
        return rng.bounded(nullOneIn) == 0 ? QStringLiteral("NULL")
                                           : u'\'' + SqlDateText(QDate(2023, 1, 1).addDays(rng.bounded(700))) + u'\'';
    };
    const char *types[] = {"NULL", "'M'", "'S'"};
    for (int i = 0; i < 40; ++i)
        asset(QStringLiteral("'F%1'").arg(i, 2, 10, QLatin1Char('0')), "'x'", QString::fromLatin1(types[rng.bounded(3)]), cents(),
              cents(), day(8), day(3));
    for (int d = 0; d < 15; ++d) {
        QList<std::pair<QString, QString>> rows;
        for (int r = 0; r < 4; ++r)
            rows.append({QStringLiteral("F%1").arg(rng.bounded(40), 2, 10, QLatin1Char('0')),
                         QString::number(rng.bounded(1, 10000) / 100.0, 'f', 2)});
        deprecDoc(500 + d, SqlDateText(QDate(2023, 6, 1).addDays(rng.bounded(500))), rows,
                  rng.bounded(4) ? QStringLiteral("L") : QStringLiteral("I"));
    }
    // Every asset's rows on each date the register is taken and on the day after.
    QList<std::pair<QString, QString>> everyAsset;
    for (int i = 0; i < 40; ++i)
        everyAsset.append({QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("1.25")});
    deprecDoc(600, QStringLiteral("2024-02-29"), everyAsset);
    deprecDoc(601, QStringLiteral("2024-03-01"), everyAsset);
    deprecDoc(602, QStringLiteral("2023-09-30"), everyAsset);
    deprecDoc(603, QStringLiteral("2023-10-01"), everyAsset);

    for (const QDate date : {QDate(2024, 2, 29), QDate(2023, 9, 30)}) {
        const QString on = SqlDateText(date);
        // Per asset in use on the date: its cost and its depreciation less
        // the depreciation rows of the documents dated after it, in cents.
        struct Asset {
            QString type;
            qint64 cost, depreciation;
        };
        QMap<QString, Asset> expected;
        QSqlQuery q(companyDb());
        ASSERT_TRUE(q.exec(QStringLiteral("select ITEMID, ITEMTYPE, PRICE, DEPREC from FIXASSETS where PDATE <= '%1' and "
                                          "(WRITEOFFDATE is null or WRITEOFFDATE > '%1')")
                               .arg(on)));
        while (q.next())
            expected.insert(q.value(0).toString(),
                            {q.value(1).toString(), CentsOf(q.value(2).toDouble()), CentsOf(q.value(3).toDouble())});
        ASSERT_TRUE(q.exec(QStringLiteral("select R.ITEMID, R.SUM from DOCROW R join DOCHEADER H on H.ID = R.DOCID where "
                                          "R.ROWTYPE = 'D' and H.DOCDATE > '%1'")
                               .arg(on)));
        while (q.next())
            if (expected.contains(q.value(0).toString()))
                expected[q.value(0).toString()].depreciation -= CentsOf(q.value(1).toDouble());

        // The later depreciation read in slices of any size gives the same figures.
        for (const qint64 sliceRows : {qint64(1), qint64(2), qint64(3), qint64(7), kLedgerSliceRows}) {
            SCOPED_TRACE(sliceRows);
            sql::ScratchDatabase scratch;
            ASSERT_TRUE(scratch.execAll(FixAssetRegister::createStatements()));
            FixAssetRegister reg(companyDb(), scratch.db(), sliceRows);
            int polls = 0;
            ASSERT_TRUE(reg.Load(
                {date, {}, {}, {}, {}}, [] { return true; },
                [&polls] {
                    ++polls;
                    return true;
                }))
                << reg.error().toStdString();
            // Every slice of documents but the last is followed by a poll.
            if (sliceRows == 1) {
                EXPECT_GT(polls, 3);
            }
            FixAssetFigures figures;
            ASSERT_TRUE(reg.Figures(figures)) << reg.error().toStdString();

            QStringList groupTypes, listed;
            qint64 cost = 0, depreciation = 0;
            for (const FixAssetGroup &g : std::as_const(figures.groups)) {
                groupTypes << g.assetType.toString();
                qint64 groupCost = 0, groupDepreciation = 0;
                for (const FixAssetLine &l : g.lines) {
                    listed << l.asset;
                    const Asset a = expected.value(l.asset);
                    EXPECT_EQ(a.type, g.assetType.toString()) << l.asset.toStdString();
                    EXPECT_EQ(CentsOf(l.cost.value()), a.cost) << l.asset.toStdString() << " " << on.toStdString();
                    EXPECT_EQ(CentsOf(l.depreciation.value()), a.depreciation)
                        << l.asset.toStdString() << " " << on.toStdString();
                    groupCost += a.cost;
                    groupDepreciation += a.depreciation;
                }
                EXPECT_EQ(CentsOf(g.cost.value()), groupCost);
                EXPECT_EQ(CentsOf(g.depreciation.value()), groupDepreciation);
                cost += groupCost;
                depreciation += groupDepreciation;
            }
            EXPECT_EQ(CentsOf(figures.cost.value()), cost);
            EXPECT_EQ(CentsOf(figures.depreciation.value()), depreciation);
            // Every asset in use, once, grouped by type with the untyped first, by code within a group.
            QStringList sorted = listed;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, QStringList(expected.keys())) << on.toStdString();
            EXPECT_EQ(groupTypes, QStringList({QString(), QStringLiteral("M"), QStringLiteral("S")})) << on.toStdString();
            for (const FixAssetGroup &g : std::as_const(figures.groups))
                EXPECT_TRUE(std::is_sorted(g.lines.cbegin(), g.lines.cend(),
                                           [](const FixAssetLine &a, const FixAssetLine &b) { return a.asset < b.asset; }));
            EXPECT_GT(listed.size(), 5);

            // Read in parts, the first lines cut anywhere (at the first
            // group's edge among them) and the rest printed in parts of as
            // many lines: the text of the whole read.
            const qsizetype lines = figures.lineCount();
            const qsizetype edge = figures.groups.first().lines.size();
            for (const qsizetype first : {qsizetype(1), edge - 1, edge, edge + 1, lines - 1, lines, lines + 3}) {
                SCOPED_TRACE(first);
                sql::ScratchDatabase partsScratch;
                ASSERT_TRUE(partsScratch.execAll(FixAssetRegister::createStatements()));
                FixAssetRegister parts(companyDb(), partsScratch.db(), sliceRows, first);
                ASSERT_TRUE(parts.Begin({date, {}, {}, {}, {}}, [] { return true; })) << parts.error().toStdString();
                // Small slices leave later rows to the parts.
                EXPECT_EQ(parts.atEnd(), sliceRows == kLedgerSliceRows);
                const FixAssetFigures shown = parts.firstLines();
                if (!parts.atEnd()) {
                    EXPECT_EQ(shown.lineCount(), std::min(first, lines));
                }
                while (!parts.atEnd())
                    ASSERT_TRUE(parts.Next()) << parts.error().toStdString();
                FixAssetFigures all;
                ASSERT_TRUE(parts.Figures(all)) << parts.error().toStdString();
                EXPECT_EQ(figuresText(all), figuresText(figures));
                for (const bool typeFiltered : {false, true}) {
                    QString text;
                    qsizetype printed = 0;
                    if (!shown.groups.isEmpty()) {
                        printed = shown.lineCount();
                        FixAssetRegister::AppendRows(shown, typeFiltered, 0, printed, false, text);
                    }
                    do {
                        const qsizetype to = std::min(printed + std::max(first, qsizetype(1)), lines);
                        FixAssetRegister::AppendRows(all, typeFiltered, printed, to, to == lines, text);
                        printed = to;
                    } while (printed < lines);
                    EXPECT_EQ(text.toStdString(), FixAssetRegister::BodyRows(figures, typeFiltered).toStdString());
                }
            }
        }
    }
}

// A month's depreciation saved by another program between two reads of the
// register (the assets, then the later depreciation in slices) fails it:
// counted in the one and not in the other, it would show the depreciation of
// an asset less than it was (-100,00 on an earlier date). A write after the
// last read leaves the figures of the books as read.
TEST_F(FixAssetsReportTest, AMonthsDepreciationSavedBetweenTwoReadsFailsTheRegister)
{
    leapDayCompany();
    const QDate date(2024, 1, 31);
    const auto load = [&](const std::function<void()> &between, FixAssetFigures &figures, QString &error) {
        sql::ScratchDatabase scratch;
        EXPECT_TRUE(scratch.execAll(FixAssetRegister::createStatements()));
        FixAssetRegister reg(companyDb(), scratch.db(), 1);
        const auto callback = [&] {
            between();
            return true;
        };
        const bool loaded = reg.Load({date, {}, {}, {}, {}}, callback, callback) && reg.Figures(figures);
        error = reg.error();
        return loaded;
    };
    // Read at once: the register as the books hold it.
    FixAssetFigures whole;
    QString error;
    int reads = 0;
    ASSERT_TRUE(load([&reads] { ++reads; }, whole, error)) << error.toStdString();
    EXPECT_EQ(figuresText(whole),
              QStringLiteral("A1  10000 0\nM1 M 120000 10000\nM2 M 60000 6000\nM3 M 50000 5000\n240000 21000"));
    // Four steps, a poll between two slices of the assets' copy (one row
    // ID each: five) and after each slice of the later rows (one row each:
    // the first document's one, the second's two).
    ASSERT_EQ(reads, 11);

    const QStringList save = {
        QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE) values (904, 'L', 'K904', '2024-04-30', "
                       "'2024-04-30')"),
        QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (904, 'D', 'M1', 100)"),
        QStringLiteral("update FIXASSETS set DEPREC = DEPREC + 100 where ITEMID = 'M1'")};
    const QStringList undo = {QStringLiteral("delete from DOCROW where DOCID = 904"),
                              QStringLiteral("delete from DOCHEADER where ID = 904"),
                              QStringLiteral("update FIXASSETS set DEPREC = DEPREC - 100 where ITEMID = 'M1'")};
    int failed = 0;
    for (int at = 1; at <= reads; ++at) {
        SCOPED_TRACE(at);
        int call = 0;
        FixAssetFigures figures;
        const bool loaded = load(
            [&] {
                if (++call == at) {
                    EXPECT_TRUE(company->execAll(save));
                }
            },
            figures, error);
        if (at < reads) {
            EXPECT_FALSE(loaded) << figuresText(figures).toStdString();
            EXPECT_EQ(error, QStringLiteral("Kanded muutusid aruande koostamise ajal"));
            failed += !loaded;
        } else {
            ASSERT_TRUE(loaded) << error.toStdString();
            EXPECT_EQ(figuresText(figures), figuresText(whole));
        }
        ASSERT_TRUE(company->execAll(undo));
    }
    EXPECT_EQ(failed, reads - 1);
}

TEST_F(FixAssetsReportTest, DepartmentAndProjectNarrowTheListAndDataTextIsEscaped)
{
    asset("'K1'", "'Kontor [vana] & uus'", "'B'", "300", "30", "'2020-01-01'", "NULL", "'D1'", "'P1'");
    asset("'K2'", "'Teine'", "'B'", "200", "20", "'2020-01-01'", "NULL", "'D2'", "'P1'");
    asset("'K3'", "'Kolmas'", "'B'", "100", "10", "'2020-01-01'", "NULL", "'D1'", "'P2'");
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('D1', 'Ladu')")));
    LoadCompanyData();
    FixAssetsReport p;
    p.dateToEdit.SetData(QDate(2024, 1, 1));
    p.departmentEdit.SetData(QStringLiteral("D1"));
    const Shown byDepartment = run(p);
    ASSERT_EQ(byDepartment.windows, 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(byDepartment.header.contains(QStringLiteral("Osakond: D1 Ladu &")));
    const QString text = bodyText(byDepartment.body);
    EXPECT_TRUE(text.contains(QStringLiteral("K1\tKontor [vana] & uus\t300,00\t30,00\t270,00\tD1\tP1\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("K3\tKolmas")));
    EXPECT_FALSE(text.contains(QStringLiteral("K2\t")));
    p.departmentEdit.SetData(QVariant());
    p.projectEdit.SetData(QStringLiteral("P1"));
    const Shown byProject = run(p);
    EXPECT_FALSE(byProject.header.contains(QStringLiteral("P1")));
    EXPECT_FALSE(byProject.header.contains(QStringLiteral("Projekt")));
    EXPECT_TRUE(bodyText(byProject.body)
                    .endsWith(QStringLiteral("Liik B kokku\t500,00\t50,00\t450,00\t\t\n"
                                             "Kokku\t\t500,00\t50,00\t450,00\t\t\n")));
}

TEST_F(FixAssetsReportTest, ADatabaseErrorIsShownAndNoReportFollows)
{
    ASSERT_TRUE(company->exec(QStringLiteral("drop table FIXASSETSTYPE")));
    ASSERT_TRUE(company->exec(QStringLiteral("alter table FIXASSETS rename to OLDASSETS")));
    FixAssetsReport p;
    // Both lists failed to read; the panel is built all the same.
    ASSERT_EQ(dialogs.count(), 2) << dialogs.texts().join(u'|').toStdString();
    for (const QString &t : dialogs.texts())
        EXPECT_TRUE(t.startsWith(QStringLiteral("[* ")) && t.endsWith(u']')) << t.toStdString();
    dialogs.clear();
    const Shown shown = run(p);
    EXPECT_EQ(shown.windows, 0);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("FIXASSETS")));
    EXPECT_TRUE(p.itemEdit.IsEditable());
}

// "Põ&hivara seis" on the main page of the small-company template: the
// register under its title, an empty list with a zero total, and the date
// typed the first time back on the next opening.
TEST_F(FixAssetsReportTest, AnAssetListThatDoesNotReadWholeIsNotOffered)
{
    // Enough assets for many pages; one page damaged: the rows before it read, then the read fails.
    ASSERT_TRUE(
        company->exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME) with recursive N(I) as (select 1 union all "
                                     "select I + 1 from N where I < 3000) select 'F' || I, 'Asset number ' || I from N")));
    ASSERT_TRUE(company->damageTablePage(QStringLiteral("FIXASSETS")));
    FixAssetsReport p;
    EXPECT_EQ(p.assetList.GetCount(), 0);
    ASSERT_GE(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.texts().join(u'|').contains(QStringLiteral("andmebaas on rikutud")))
        << dialogs.texts().join(u'|').toStdString();
}

TEST_F(FixAssetsReportTest, TheReportsColumnOpensTheRegisterAndItKeepsItsDate)
{
    ReportsColumn column(company->path());
    MainPage &page = *column.page;
    Lodrek &window = column.window;
    ASSERT_EQ(page.shownColumn(), &page.reports);
    ASSERT_TRUE(page.reports.fixAssetsBtn.isEnabled());
    for (int opening = 0; opening < 2; ++opening) {
        QString title, restoredDate;
        Shown shown;
        whenPanelOnTop([&](xParentCtrl *top) {
            auto *panel = qobject_cast<FixAssetsReport *>(top);
            ASSERT_NE(panel, nullptr);
            title = window.windowTitle();
            restoredDate = panel->dateToEdit.GetText();
            if (opening == 0)
                panel->dateToEdit.SetData(QDate(2024, 2, 29));
            shown = runAndClose(panel->frame());
            QTest::keyClick(&panel->dateToEdit, Qt::Key_Escape);
        });
        page.reports.fixAssetsBtn.click();
        EXPECT_EQ(title, QStringLiteral("Lodrek - Firma - Põhivara seis"));
        EXPECT_EQ(restoredDate, opening == 0 ? QString() : QStringLiteral("29.02.2024"));
        ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(shown.header.endsWith(QStringLiteral("[3 [* Põhivara seis ]]&[2 Kuupäev: 29.02.2024&]")))
            << shown.header.toStdString();
        EXPECT_TRUE(bodyText(shown.body).endsWith(QStringLiteral("Kokku\t\t0,00\t0,00\t0,00\t\t\n")));
        EXPECT_EQ(currentPanel(), &page);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Lodrek - Firma"));
    }
}

// Page 1 of the register on a date with many depreciation rows after it
// shows before they are read; the body read on in steps while it shows is
// the whole read's.
TEST_F(FixAssetsReportTest, PageOneShowsBeforeTheLaterDepreciationIsRead)
{
    manyAssets();
    FixAssetsReport p;
    p.dateToEdit.SetData(QDate(2020, 1, 31));
    const ShownAtFirst run = shownAtFirst(p.frame());
    EXPECT_FALSE(run.wholeAtFirst);
    EXPECT_TRUE(run.pageOneAtFirst);
    ASSERT_TRUE(run.laidOut);
    const QString &body = run.body;
    EXPECT_EQ(body.toStdString(), wholeBody(QDate(2020, 1, 31)).toStdString());
    // 600 less the 49 later months' 10.
    EXPECT_TRUE(body.contains(QStringLiteral(" P299:: Vara 299:: [> 1299,00]:: [> 110,00]:: [> 1189,00]:: :: ::")));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

// A write to the books while the register reads the later depreciation
// takes the report away with "Kanded muutusid aruande koostamise ajal": its
// first lines and the rest would not be of one moment of the books.
TEST_F(FixAssetsReportTest, AWriteWhileTheLaterDepreciationIsReadShowsTheBooksChangedAndNoReport)
{
    manyAssets();
    FixAssetsReport p;
    p.dateToEdit.SetData(QDate(2020, 1, 31));
    const ChangedUnderTheReport run = changedUnderTheReport(
        p.frame(), [&] { return company->exec(QStringLiteral("update DOCROW set SUM = SUM + 1 where ITEMID = 'P299'")); });
    EXPECT_EQ(run, ChangedUnderTheReport::takenAway());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().front().contains(QStringLiteral("Kanded muutusid aruande koostamise ajal")))
        << dialogs.texts().front().toStdString();
}

namespace {

// The register read as the panel reads it: Begin, its first lines printed,
// then the later depreciation slice by slice and the lines `part` at a time,
// each part's text after the last; every line's text and the total.
QString registerInParts(qint64 sliceRows, qsizetype firstLines, qsizetype part, const QDate &date, bool typeFiltered,
                        int *slices = nullptr)
{
    sql::ScratchDatabase scratch;
    EXPECT_TRUE(scratch.execAll(FixAssetRegister::createStatements()));
    FixAssetRegister reg(companyDb(), scratch.db(), sliceRows, firstLines);
    EXPECT_TRUE(reg.Begin({date, {}, {}, {}, {}}, [] { return true; })) << reg.error().toStdString();
    QString text;
    const FixAssetFigures &first = reg.firstLines();
    FixAssetRegister::AppendRows(first, typeFiltered, 0, first.lineCount(), reg.firstLinesWhole(), text);
    if (reg.firstLinesWhole())
        return text;
    qsizetype listed = first.lineCount();
    while (!reg.atEnd()) {
        if (!reg.Next()) {
            ADD_FAILURE() << reg.error().toStdString();
            return {};
        }
        if (slices)
            ++*slices;
    }
    FixAssetFigures lines;
    do {
        if (!reg.NextLines(lines, part)) {
            ADD_FAILURE() << reg.error().toStdString();
            return {};
        }
        const qsizetype to = std::max(listed, lines.lineCount());
        FixAssetRegister::AppendRows(lines, typeFiltered, listed, to, reg.linesAtEnd(), text);
        listed = to;
    } while (!reg.linesAtEnd());
    return text;
}

} // namespace

// A depreciation document of more rows than a slice is read a slice of its
// rows at a time: Begin reads the first slice of it and each Next the next,
// so that no step reads more rows than a slice however many assets the
// document holds; the figures are those of the whole read, and a write
// between two slices of the document fails the register.
TEST_F(FixAssetsReportTest, ADocumentOfMoreRowsThanASliceIsReadASliceOfItsRowsAStep)
{
    ASSERT_TRUE(company->exec(QStringLiteral(
        "insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PRICE, DEPREC, PDATE) with recursive N(I) as (select 0 union all "
        "select I + 1 from N where I < 59) select printf('B%02d', I), 'Vara ' || I, case I % 2 when 0 then null else 'A' "
        "end, 100 + I, 30, '2024-01-01' from N")));
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < 60; ++i)
        rows.append({QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("0.25")});
    deprecDoc(950, QStringLiteral("2024-06-30"), rows);
    const QDate date(2024, 5, 31);
    const QString whole = wholeBody(date);
    // 30 less the later 0,25.
    ASSERT_TRUE(whole.contains(QStringLiteral(" B59:: Vara 59:: [> 159,00]:: [> 29,75]:: [> 129,25]:: :: ::")))
        << whole.toStdString();
    for (const qint64 sliceRows : {qint64(1), qint64(7), qint64(20), qint64(59), qint64(60), qint64(61)}) {
        SCOPED_TRACE(sliceRows);
        // Begin's slice, then a Next for each further slice of the document
        // and one that finds no more documents.
        int nexts = 0;
        const QString text = registerInParts(sliceRows, 5, 7, date, false, &nexts);
        EXPECT_EQ(nexts, (60 + sliceRows - 1) / sliceRows);
        EXPECT_EQ((FixAssetRegister::BodyStart() + text).toStdString(), whole.toStdString());
    }

    // A write between two slices of the document.
    sql::ScratchDatabase scratch;
    ASSERT_TRUE(scratch.execAll(FixAssetRegister::createStatements()));
    FixAssetRegister reg(companyDb(), scratch.db(), 7, 5);
    ASSERT_TRUE(reg.Begin({date, {}, {}, {}, {}}, [] { return true; })) << reg.error().toStdString();
    ASSERT_FALSE(reg.atEnd());
    ASSERT_TRUE(reg.Next()) << reg.error().toStdString();
    ASSERT_FALSE(reg.atEnd());
    ASSERT_TRUE(company->exec(QStringLiteral("update DOCROW set SUM = 0.5 where DOCID = 950 and ITEMID = 'B00'")));
    EXPECT_FALSE(reg.Next());
    EXPECT_EQ(reg.error(), QStringLiteral("Kanded muutusid aruande koostamise ajal"));
}

// Read in parts of any size, on books of the shapes others leave, the
// register is the whole read's to the byte: a document of 45 rows cut at
// any slice's end, two documents whose rows lie between each other's, one
// without rows, rows without a code and rows of another type; types NULL,
// '' and set; three-decimal amounts; an asset written off and one bought
// between two documents.
TEST_F(FixAssetsReportTest, TheRegisterReadInPartsOfAnySizeIsTheWholeReadOnBooksOfEveryShape)
{
    assetType(QStringLiteral("A"), QStringLiteral("Autod"));
    assetType(QStringLiteral("B"), QStringLiteral("Hooned"));
    ASSERT_TRUE(company->exec(QStringLiteral(
        "insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PRICE, DEPREC, PDATE, WRITEOFFDATE, DEPARTMENTID) with recursive "
        "N(I) as (select 0 union all select I + 1 from N where I < 14) select printf('S%02d', 14 - I), 'Vara ' || I, case "
        "I % 4 when 0 then null when 1 then '' when 2 then 'A' else 'B' end, 1000.125 + I, 50.005 * (I + 1), case I when 13 "
        "then '2024-05-15' else '2023-01-01' end, case I when 7 then '2024-05-20' when 11 then '2024-02-10' end, case I % 3 "
        "when 0 then '' else 'D1' end from N")));
    const auto codes = [](const QString &sum) {
        QList<std::pair<QString, QString>> rows;
        for (int i = 0; i < 15; ++i)
            rows.append({QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), sum});
        return rows;
    };
    deprecDoc(700, QStringLiteral("2024-03-31"), codes(QStringLiteral("1.005")));
    QList<std::pair<QString, QString>> threeEach = codes(QStringLiteral("0.125"));
    threeEach += codes(QStringLiteral("0.333"));
    threeEach += codes(QStringLiteral("1.001"));
    deprecDoc(701, QStringLiteral("2024-04-30"), threeEach);
    deprecDoc(702, QStringLiteral("2024-05-31"), {});
    deprecDoc(703, QStringLiteral("2024-05-31"), {});
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(
            company->execAll({QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (702, 'D', 'S%1', 0.5)")
                                  .arg(i, 2, 10, QLatin1Char('0')),
                              QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (703, 'D', 'S%1', 0.255)")
                                  .arg(14 - i, 2, 10, QLatin1Char('0'))}));
    deprecDoc(704, QStringLiteral("2024-06-30"), {});
    deprecDoc(705, QStringLiteral("2024-06-30"),
              {{QString(), QStringLiteral("5.5")}, {QStringLiteral("S01"), QStringLiteral("2")}});
    ASSERT_TRUE(
        company->execAll({QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (705, 'R', 'S01', 100)"),
                          QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (705, 'D', null, 7)")}));
    QList<std::pair<QString, QString>> repeated = codes(QStringLiteral("0.001"));
    for (int i = 0; i < 5; ++i)
        repeated.append({QStringLiteral("S03"), QStringLiteral("0.001")});
    deprecDoc(706, QStringLiteral("2024-07-31"), repeated);

    for (const QDate date : {QDate(2023, 12, 31), QDate(2024, 3, 31), QDate(2024, 5, 31)}) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        sql::ScratchDatabase scratch;
        ASSERT_TRUE(scratch.execAll(FixAssetRegister::createStatements()));
        FixAssetRegister reg(companyDb(), scratch.db());
        FixAssetFigures figures;
        ASSERT_TRUE(reg.Load({date, {}, {}, {}, {}}, [] { return true; }) && reg.Figures(figures)) << reg.error().toStdString();
        EXPECT_GT(figures.lineCount(), 10);
        for (const bool typeFiltered : {false, true}) {
            const QString whole = FixAssetRegister::BodyRows(figures, typeFiltered);
            for (const qint64 sliceRows : {qint64(1), qint64(2), qint64(3), qint64(7), qint64(16), qint64(44), kLedgerSliceRows})
                for (const qsizetype firstLines : {qsizetype(1), qsizetype(4), qsizetype(1000)})
                    for (const qsizetype part : {qsizetype(1), qsizetype(3), qsizetype(1000)}) {
                        SCOPED_TRACE(QStringLiteral("slice %1, first %2, part %3, filtered %4")
                                         .arg(sliceRows)
                                         .arg(firstLines)
                                         .arg(part)
                                         .arg(typeFiltered)
                                         .toStdString());
                        EXPECT_EQ(registerInParts(sliceRows, firstLines, part, date, typeFiltered).toStdString(),
                                  whole.toStdString());
                    }
        }
    }
}
