#include "fixedassets/dialogs/assetdlg.h"
#include "fixedassets/assetrules.h"
#include "masterdata/dialogs/mdfixture.h"
#include "ui/pastedfigures.h"
#include "ui/readablefigures.h"

namespace {

class AssetListsTest : public MasterDataTest {};

TEST_F(AssetListsTest, ChoosingATypeFillsRateAndAccountsAndDatesAreStoredAsDateTexts)
{
    {
        FixAssetsDlg dlg;
        addRow(dlg, {{col::ITEMID, QStringLiteral("AUTO1")}, {col::NAME, QStringLiteral("Sõiduauto")}});
        const int row = dlg.gridCtrl.GetEditRow();
        ASSERT_GE(row, 0);
        dlg.gridCtrl.Set(row, col::DACCOUNT.toString(), QStringLiteral("1000"));
        dlg.typeCombo.SetData(QStringLiteral("SEADE"));
        dlg.typeCombo.SetModified();
        dlg.typeCombo.WhenSelect();
        EXPECT_DOUBLE_EQ(dlg.gridCtrl.Get(row, col::RATE.toString()).toDouble(), 20.0);
        EXPECT_EQ(dlg.gridCtrl.Get(row, col::ACCOUNT.toString()).toString(), QStringLiteral("1720"));
        EXPECT_EQ(dlg.gridCtrl.Get(row, col::DACCOUNT.toString()).toString(), QStringLiteral("1721"));
        EXPECT_EQ(dlg.gridCtrl.Get(row, col::CACCOUNT.toString()).toString(), QStringLiteral("5300"));
        setCells(dlg, {{col::PDATE, QStringLiteral("15.01.2025")}, {col::PRICE, 1200.0}});
        boxes->answer(ScriptedDialogs::Yes);
        dlg.ClosePanel();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
    }
    EXPECT_EQ(scalar(QStringLiteral("select PDATE from FIXASSETS where ITEMID = 'AUTO1'")).toString(),
              QStringLiteral("2025-01-15"));
    EXPECT_TRUE(scalar(QStringLiteral("select WRITEOFFDATE from FIXASSETS where ITEMID = 'AUTO1'")).isNull());
    FixAssetsDlg again;
    const int row = rowOf(again, col::ITEMID, QStringLiteral("AUTO1"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(again.gridCtrl.Get(row, col::PDATE.toString()).toString(), QStringLiteral("15.01.2025"));
}

TEST_F(AssetListsTest, AssetChecksInOrder)
{
    ASSERT_TRUE(company->exec(QStringLiteral("insert into FIXASSETS (ITEMID) values ('OLD')")));
    ASSERT_TRUE(company->exec(QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1' where ACCOUNT = '1720'")));
    ASSERT_TRUE(company->exec(QStringLiteral("update ACCOUNTS set CLIENTCHECK = '1' where ACCOUNT = '5300'")));
    struct Case {
        QList<std::pair<SqlId, QVariant>> cells;
        QString message;
    };
    const QList<std::pair<SqlId, QVariant>> full{{col::ITEMID, QStringLiteral("A")},
                                                 {col::ITEMTYPE, QStringLiteral("SEADE")},
                                                 {col::PDATE, QStringLiteral("01.01.2025")},
                                                 {col::ACCOUNT, QStringLiteral("1720")},
                                                 {col::RATE, 20.0},
                                                 {col::DACCOUNT, QStringLiteral("1721")},
                                                 {col::CACCOUNT, QStringLiteral("5300")},
                                                 {col::DEPARTMENTID, QStringLiteral("MYYK")},
                                                 {col::PRICE, 1000.0},
                                                 {col::DEPREC, 1000.0}};
    const auto with = [&](const SqlId &c, const QVariant &v) {
        RowValues r;
        for (const auto &[k, val] : full)
            r.set(k, val);
        r.set(c, v);
        return r;
    };
    const QList<std::pair<RowValues, QString>> cases{
        {with(col::ITEMID, QStringLiteral("  ")), QStringLiteral("Kood peab olema täidetud")},
        {with(col::ITEMID, QStringLiteral("OLD")), QStringLiteral("Selline kood on juba olemas: OLD")},
        {with(col::ITEMTYPE, QVariant()), QStringLiteral("Põhivara liik peab olema täidetud")},
        {with(col::PDATE, QVariant()), QStringLiteral("Soetuskuupäev peab olema täidetud")},
        {with(col::ACCOUNT, QVariant()), QStringLiteral("Põhivara konto peab olema täidetud")},
        {with(col::DACCOUNT, QVariant()), QStringLiteral("Põhivara kulumi kontod peavad olema täidetud")},
        // A take-over below nothing or above the price: the run would book
        // more than the price.
        {with(col::DEPREC, -50.0), QStringLiteral("Kulum ei tohi olla negatiivne")},
        {with(col::DEPREC, 1000.01), QStringLiteral("Kulum ei tohi olla suurem kui hind")},
        {with(col::ACCOUNT, QStringLiteral("9999")), QStringLiteral("Kontot ei ole konto tabelis 9999")},
        {with(col::DEPARTMENTID, QVariant()), QStringLiteral("Kontol peab olema osakond 1720")},
        {with(col::RATE, 20.0), QStringLiteral("Kontol peab olema klient 5300")},
    };
    for (const auto &[row, message] : cases) {
        const Verdict v = rules::fixedAsset(companyDb(), row);
        ASSERT_TRUE(v.has_value()) << message.toStdString();
        EXPECT_EQ(*v, message);
    }
    // Rate 0: the depreciation accounts may stay empty and are not looked up.
    RowValues noRate = with(col::RATE, 0.0);
    noRate.set(col::DACCOUNT, QVariant());
    noRate.set(col::CACCOUNT, QVariant());
    EXPECT_FALSE(rules::fixedAsset(companyDb(), noRate).has_value());
}

TEST_F(AssetListsTest, TheRegisterRefusesATakeOverBelowNothingOrAboveThePrice)
{
    // A 100,00 asset taken over with -50,00 written off would get 150,00
    // booked by the runs.
    struct Case {
        double deprec;
        const char *box; // the refusal, or the question before a stored row
    };
    for (const Case &c : {Case{-50.0, "Kulum ei tohi olla negatiivne"}, Case{100.01, "Kulum ei tohi olla suurem kui hind"},
                          Case{100.0, "Kas salvestada muutused?"}}) {
        SCOPED_TRACE(c.deprec);
        boxes->clear();
        FixAssetsDlg dlg;
        addRow(dlg,
               {{col::ITEMID, QStringLiteral("ULE")},
                {col::ITEMTYPE, QStringLiteral("SEADE")},
                {col::PDATE, QStringLiteral("15.01.2015")},
                {col::PRICE, 100.0},
                {col::RATE, 20.0},
                {col::DEPREC, c.deprec},
                {col::ACCOUNT, QStringLiteral("1720")},
                {col::DACCOUNT, QStringLiteral("1721")},
                {col::CACCOUNT, QStringLiteral("5300")}});
        boxes->answer(ScriptedDialogs::Yes);
        dlg.AddRow();
        EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(c.box)});
        dlg.RejectEdit();
    }
    // Only the row within the price was stored.
    EXPECT_EQ(count(QStringLiteral("FIXASSETS"), QStringLiteral("ITEMID = 'ULE'")), 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select DEPREC from FIXASSETS where ITEMID = 'ULE'")).toDouble(), 100.0);
}

TEST_F(AssetListsTest, PrintsPutExpenseBeforeDepreciationAndTheRestAfterPrice)
{
    ASSERT_TRUE(company->exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, DEPREC) "
                                             "values ('A1', 'Auto [x]', 'SEADE', '2025-01-15', 1000, 20, 1200)")));
    FixAssetsTypeDlg types;
    printAndInspect([&] { types.Print(); },
                    [&](ReportDlg &r) {
                        EXPECT_TRUE(r.report.header().contains(QStringLiteral("Põhivara liik")));
                        EXPECT_TRUE(r.report.header().contains(QStringLiteral("Konto:: Kulu:: Kulum]")));
                        EXPECT_TRUE(r.report.body().contains(
                            QStringLiteral("SEADE:: Masinad ja seadmed:: [> 20`,00`%]:: 1720:: 5300:: 1721")));
                    });
    FixAssetsDlg assets;
    printAndInspect([&] { assets.Print(); },
                    [&](ReportDlg &r) {
                        EXPECT_TRUE(r.report.body().contains(QStringLiteral("A1:: Auto `[x`]:: SEADE:: ")));
                        EXPECT_TRUE(r.report.body().contains(QStringLiteral("[> 1000`,00]:: [> 1200`,00]:: [> `-200`,00]")));
                    });
}

// The register's list of assets at the largest price and depreciation the
// books take, and the remainder of either below nothing: each figure is
// printed no smaller than four fifths of the rows' size (against an asset's
// code on its line), on the screen and in the PDF.
TEST_F(AssetListsTest, TheLargestAmountsArePrintedNoSmallerThanReadable)
{
    ASSERT_TRUE(company->exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, DEPREC) values "
                                             "('A1', 'Hoone', 'SEADE', '2025-01-15', 999999999999.99, 20, 0), "
                                             "('A2', 'Hoone', 'SEADE', '2025-01-15', 999999999999.99, 20, 999999999999.99), "
                                             "('A3', 'Hoone', 'SEADE', '2025-01-15', 0, 20, 999999999999.99)")));
    FixAssetsDlg assets;
    printAndInspect([&] { assets.Print(); },
                    [&](ReportDlg &r) {
                        expectReadableFigures(r.report, {QStringLiteral("999999999999,99"), QStringLiteral("-999999999999,99")},
                                              QStringLiteral("A1"), 6);
                    });
}

// The types' list of the largest rate the books take prints it no smaller
// than four fifths of the rows' size (against the type's code on its line),
// on the screen and in the PDF.
TEST_F(AssetListsTest, TheLargestRateIsPrintedNoSmallerThanReadable)
{
    ASSERT_TRUE(company->exec(QStringLiteral("insert into FIXASSETSTYPE (ITEMTYPE, NAME, RATE, ACCOUNT, DACCOUNT, CACCOUNT) "
                                             "values ('SUUR', 'Hooned', 999999999999.99, '1720', '1721', '5300')")));
    FixAssetsTypeDlg types;
    printAndInspect(
        [&] { types.Print(); },
        [&](ReportDlg &r) { expectReadableFigures(r.report, {QStringLiteral("999999999999,99%")}, QStringLiteral("SUUR"), 1); });
}

} // namespace

// A rate pasted reads as the figure it shows or is refused: the per cent
// sign after it is read past, one within it (or any character dropped from
// inside the figure) refuses it.
TEST(PercentConvertTest, ARateReadsWholeOrIsRefused)
{
    const PercentConvert rate;
    const QVariant refused = MakeError(QStringLiteral("refused"));
    const struct {
        QString text;
        QVariant value;
    } cases[] = {
        {QStringLiteral("20%"), 20.0},      {QStringLiteral(" 12,5 % "), 12.5},      {QStringLiteral("\uFF12\uFF10%"), 20.0},
        {QStringLiteral("2%0"), refused},   {QStringLiteral("%20"), refused},        {QStringLiteral("20%%"), refused},
        {QStringLiteral("2\t0%"), refused}, {QStringLiteral("20\u00B75%"), refused},
    };
    for (const auto &c : cases) {
        const QString taken = rate.FilterText(c.text);
        const QVariant read = taken.isEmpty() ? refused : rate.Scan(taken);
        EXPECT_TRUE(IsError(c.value) ? IsError(read) : SameCellValue(read, c.value))
            << c.text.toStdString() << " reads " << DisplayText(read).toStdString();
        EXPECT_TRUE(IsError(c.value) ? IsError(rate.Scan(c.text)) : SameCellValue(rate.Scan(c.text), c.value))
            << c.text.toStdString();
    }
}

// A rate pasted as any figure of the pasted-figure table reads as that
// figure or is refused, as an amount does: a blank among its digits only
// separates thousands, a wave dash is no minus; and a blank before the per
// cent sign is read past.
TEST(PercentConvertTest, APastedFigureReadsAsInEveryFigureField)
{
    const PercentConvert rate;
    pastedfigures::expectEachReads(rate, false, "rate in per cent");
    for (const QString &text : {QStringLiteral("12,5 %"), QStringLiteral("12,5\u00A0%")})
        EXPECT_TRUE(SameCellValue(pastedfigures::pasted(rate, text), 12.5)) << text.toStdString();
    for (const QString &text : {QStringLiteral("1 2,5%"), QStringLiteral("\u301C12%")})
        EXPECT_TRUE(IsError(pastedfigures::pasted(rate, text))) << text.toStdString();
}
