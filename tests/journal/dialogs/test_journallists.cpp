// The journal's lists on the shared list base: date filter on DOCDATE, the
// period closing from the list (overlap, rebuild question, the new row), the
// generation of opening balances from the list, delete all or nothing.

#include "journalfixture.h"

#include "journal/dialogs/journallists.h"
#include "core/filtersettings.h"
#include "ui/messages.h"
#include "support/dbtexts.h"
#include "data/dberror.h"

#include <QRegularExpression>

namespace {

// Runs the list dialogs on the company database by calling the methods behind their commands with
// fixed arguments, then compares the grid, the messages and the tables. A list has to show a
// created or deleted document at once, without being reopened. closeTheYear and openTheNextYear
// belong together in that order: the closing writes its rows to ENTRIES, and the opening is worked
// out from the entries including them. Both read their result back from the tables as text, with
// amounts to the cent.
class JournalListsTest : public JournalCompanyTest {
protected:
    void TearDown() override
    {
        // Filters and the last generation date are kept in slots that outlast a dialog. Left
        // filled, they would narrow the lists or change the starting state of the next test.
        ParamsLocal().setSlot(FilterSlot::JournalVouchers, QString());
        ParamsLocal().setSlot(FilterSlot::PeriodClosings, QString());
        ParamsLocal().setSlot(FilterSlot::AccountOpenings, QString());
        ParamsLocal().setSlot(AccountInitListDlg::kLastGenerationSlot, QString());
        JournalCompanyTest::TearDown();
    }
    // "Arvuta" of the period closings for 2026: the closing's lines.
    QStringList closeTheYear()
    {
        CEntryListDlg closings(QStringLiteral("J"));
        closings.ClosePeriodFor(QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("3210"));
        EXPECT_EQ(closings.gridCtrl.GetCount(), 1);
        // The closing just made has the highest id among the documents of type J.
        const qint64 closing = value(QStringLiteral("select max(ID) from DOCHEADER where DOCTYPE = 'J'")).toLongLong();
        QStringList lines = entryLines(closing);
        // Cuts the entry number off the end of each line, so "3210 C 148,13 #5" becomes "3210 C
        // 148,13" and the expected lines do not depend on numbering.
        lines.replaceInStrings(QRegularExpression(QStringLiteral(" #\\d+$")), QString());
        return lines;
    }
    // "Arvuta" of the account openings at the end of 2026: the opening's rows.
    QStringList openTheNextYear()
    {
        AccountInitListDlg openings;
        openings.GenerateFor(QDate(2026, 12, 31));
        EXPECT_EQ(openings.gridCtrl.GetCount(), 1);
        // Each row becomes account, debit, credit and client, joined by spaces. An empty side
        // reads 0,00, and a row without a client ends in a space, which the expected texts must
        // keep.
        QStringList opened;
        for (const QVariantList &r : company->rows(
                 QStringLiteral("select ACCOUNT, DSUM, CSUM, CLIENTID from ACCOUNTINITDATA order by ACCOUNT, CLIENTID")))
            opened << QStringList{r.value(0).toString(), AmountText(r.value(1)), AmountText(r.value(2)), r.value(3).toString()}
                          .join(u' ');
        return opened;
    }
    // Reads the cells from the top down, so a comparison checks the order of the rows as well as
    // which ones are shown.
    static QStringList column(const GridCtrl &grid, const SqlId &c)
    {
        QStringList out;
        for (int i = 0; i < grid.GetCount(); ++i)
            out << grid.Get(i, c.toString()).toString();
        return out;
    }
};

TEST_F(JournalListsTest, VoucherListFiltersOnTheDocumentDate)
{
    // The dates lie on both edges of February and one day outside each, so a bound that is off by
    // a day or excludes its own date changes the result.
    saveVoucher(QDate(2026, 1, 31), {row("1010", 1, {}), row("3000", {}, 1)}, QStringLiteral("A"));
    saveVoucher(QDate(2026, 2, 1), {row("1010", 2, {}), row("3000", {}, 2)}, QStringLiteral("B"));
    saveVoucher(QDate(2026, 2, 28), {row("1010", 3, {}), row("3000", {}, 3)}, QStringLiteral("C"));
    saveVoucher(QDate(2026, 3, 1), {row("1010", 4, {}), row("3000", {}, 4)}, QStringLiteral("D"));
    ScriptedDialogs dialogs;
    EntryListDlg list(QStringLiteral("I"));
    EXPECT_EQ(column(list.gridCtrl, col::DOCNO), (QStringList{"A", "B", "C", "D"}));
    EXPECT_TRUE(list.entryBtn.isHidden());
    FilterSettings f;
    f.active = true;
    f.dateFrom = QStringLiteral("2026-02-01");
    f.dateTo = QStringLiteral("2026-02-28");
    list.SetFilter(f);
    EXPECT_EQ(column(list.gridCtrl, col::DOCNO), (QStringList{"B", "C"}));
    // An empty end date leaves the range open, so D of 1 March comes back while A, before the
    // start, stays out.
    f.dateTo.clear();
    list.SetFilter(f);
    EXPECT_EQ(column(list.gridCtrl, col::DOCNO), (QStringList{"B", "C", "D"}));
}

TEST_F(JournalListsTest, DeleteRemovesHeaderAndRowsOrNothing)
{
    const qint64 a = saveVoucher(QDate(2026, 1, 31), {row("1010", 1, {}), row("3000", {}, 1)}, QStringLiteral("A"));
    saveVoucher(QDate(2026, 2, 1), {row("1010", 2, {}), row("3000", {}, 2)}, QStringLiteral("B"));
    ScriptedDialogs dialogs;
    EntryListDlg list(QStringLiteral("I"));
    list.gridCtrl.SetCursor(0);
    // The trigger blocks the header and not the entry rows. If the rows went first and were not
    // restored, the dump would differ.
    ASSERT_TRUE(company->exec(
        QStringLiteral("create trigger t_fail before delete on DOCHEADER begin select raise(abort, 'keelatud'); end")));
    const QString before = company->dump();
    // The answer must be queued before Delete, which asks its question during the call.
    dialogs.answer(ScriptedDialogs::Yes);
    list.Delete();
    EXPECT_EQ(dialogs.texts().first(), QStringLiteral("Kas soovid kustutada dokumendi"));
    EXPECT_EQ(dialogs.lastText(), dbErrorMarkup(refusedByRule(company->path(), "keelatud")));
    EXPECT_EQ(company->dump(), before);
    EXPECT_EQ(list.gridCtrl.GetCount(), 2);
    ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    dialogs.answer(ScriptedDialogs::Yes);
    // The cursor is not set again: after the failed attempt it must still be on A, and the check
    // on A's rows would fail if B had been deleted instead.
    list.Delete();
    EXPECT_EQ(list.gridCtrl.GetCount(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES where DOCID = %1").arg(a)).toLongLong(), 0);
}

TEST_F(JournalListsTest, ClosingFromTheList)
{
    saveVoucher(QDate(2026, 3, 1), {row("1010", 100, {}), row("4000", {}, 100)});
    ScriptedDialogs dialogs;
    CEntryListDlg list(QStringLiteral("J"));
    EXPECT_EQ(list.gridCtrl.GetCount(), 0);
    // The start is one day later than the end, the smallest wrong order. The single row counted
    // after the next call shows that nothing was created here.
    list.ClosePeriodFor(QDate(2026, 1, 2), QDate(2026, 1, 1), QStringLiteral("3210"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Alguskuupäev on lõpukuupäevast suurem"));
    list.ClosePeriodFor(QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("3210"));
    ASSERT_EQ(list.gridCtrl.GetCount(), 1);
    EXPECT_EQ(list.gridCtrl.GetCursor(), 0);
    EXPECT_EQ(column(list.gridCtrl, col::DOCDATE), QStringList{"2026-01-01"});
    EXPECT_EQ(column(list.gridCtrl, col::TRDATE), QStringList{"2026-12-31"});
    dialogs.clear();
    // These six days lie wholly inside the closed year, so being contained counts as an overlap
    // although neither end date matches. It is refused outright, without a question.
    list.ClosePeriodFor(QDate(2026, 6, 15), QDate(2026, 6, 20), QStringLiteral("3210"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Periood kattub teise dokumendi perioodiga"));
    dialogs.clear();
    dialogs.answer(ScriptedDialogs::No);
    // The very same period is not refused as an overlap but offered for rebuilding; answering No
    // gives the second message and leaves the closing alone.
    list.ClosePeriodFor(QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("3210"));
    EXPECT_EQ(dialogs.texts(), (QStringList{"Selle perioodi dokument on juba olemas, muuta?", "Dokumenti ei loodud"}));
    dialogs.answer(ScriptedDialogs::Yes);
    list.ClosePeriodFor(QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("3210"));
    EXPECT_EQ(list.gridCtrl.GetCount(), 1); // rebuilt in place
    // The voucher and one closing: a rebuild that added a second document would make it three.
    EXPECT_EQ(count(QStringLiteral("DOCHEADER")), 2);
}

// Books of three decimals kept in parts, closed and opened from the lists:
// 12 x 12,344 on 4000, six in each of two departments, against two clients'
// receivables, is 148,13 on each account, not 74,06 + 74,06. The closing
// takes each department's 74,064 off whole (shown to the cent) and carries
// 148,128.
TEST_F(JournalListsTest, ClosingAndOpeningFromTheListsCarryEachAccountWhole)
{
    // The rows go straight into ENTRIES, so the amounts keep their third decimal. The transaction
    // lets all twelve pairs go in together.
    QStringList inserts{QStringLiteral("begin")};
    // Odd i gives OSTJA and YLD, even i gives TARNIJA and MYYK, so each gets six rows: 6 x 12,344
    // = 74,064.
    for (int i = 0; i < 12; ++i)
        inserts << QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, TRDATE, ACCOUNT, DSUM, CSUM, CLIENTID, DEPARTMENTID) "
                                  "values (%1, 'I', '2026-03-01', '1200', 12.344, NULL, '%2', NULL)")
                       .arg(900 + i)
                       .arg(i % 2 ? QStringLiteral("OSTJA") : QStringLiteral("TARNIJA"))
                << QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, TRDATE, ACCOUNT, DSUM, CSUM, CLIENTID, DEPARTMENTID) "
                                  "values (%1, 'I', '2026-03-01', '4000', NULL, 12.344, NULL, '%2')")
                       .arg(900 + i)
                       .arg(i % 2 ? QStringLiteral("YLD") : QStringLiteral("MYYK"));
    inserts << QStringLiteral("commit");
    ASSERT_TRUE(company->execAll(inserts));

    ScriptedDialogs dialogs;
    EXPECT_EQ(closeTheYear(), (QStringList{"4000 D 74,06 /MYYK/", "4000 D 74,06 /YLD/", "3210 C 148,13"}));
    // Reads the stored amounts in thousandths, debit positive, because the lines above show
    // rounded cents. 74064 + 74064 - 148128 = 0, so the closing balances exactly, although 74,06 +
    // 74,06 and 148,13 seem a cent apart.
    EXPECT_EQ(value(QStringLiteral("select group_concat(round(coalesce(DSUM, 0) * 1000) - round(coalesce(CSUM, 0) * 1000), ' ') "
                                   "from ENTRIES where DOCTYPE = 'J'"))
                  .toString(),
              QStringLiteral("74064.0 74064.0 -148128.0"));
    // The receivable is rounded as a whole, 148,128 to 148,13, and then divided between the
    // clients. Rounding each 74,064 alone would give 148,12, so one client carries the extra cent
    // and the debits equal 3210.
    EXPECT_EQ(openTheNextYear(), (QStringList{"1200 74,07 0,00 OSTJA", "1200 74,06 0,00 TARNIJA", "3210 0,00 148,13 "}));
    EXPECT_EQ(dialogs.count(), 0);
}

// Fractions of a cent on several accounts: 10,003 on 1010 and 20,003 on 1200
// (10,001 and 10,002 by client) against 30,006 of income. The closing takes
// 30,006 off 4000, all of it, and carries it to 3210; the trial balance then
// shows 10,00 + 20,00 against 30,01. "Arvuta" opens balanced and opens no
// result account: the cent comes off the account rounded up the furthest,
// 3210 (30,006 to 30,01).
TEST_F(JournalListsTest, OpeningFromTheListBalancesWithTheCentOnAnAccountThatOpens)
{
    QStringList inserts{QStringLiteral("begin")};
    // The amounts and the client are inserted as ready SQL, so NULL is passed as a bare word and a
    // client code brings its own quotes.
    const auto entry = [&](int doc, const char *account, const char *debit, const char *credit, const char *client) {
        inserts << QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, TRDATE, ACCOUNT, DSUM, CSUM, CLIENTID) "
                                  "values (%1, 'I', '2026-03-01', '%2', %3, %4, %5)")
                       .arg(doc)
                       .arg(QLatin1String(account), QLatin1String(debit), QLatin1String(credit), QLatin1String(client));
    };
    entry(900, "1010", "10.003", "NULL", "NULL");
    entry(900, "4000", "NULL", "10.003", "NULL");
    entry(901, "1200", "10.001", "NULL", "'OSTJA'");
    entry(901, "1200", "10.002", "NULL", "'TARNIJA'");
    entry(901, "4000", "NULL", "20.003", "NULL");
    inserts << QStringLiteral("commit");
    ASSERT_TRUE(company->execAll(inserts));

    ScriptedDialogs dialogs;
    EXPECT_EQ(closeTheYear(), (QStringList{"4000 D 30,01", "3210 C 30,01"}));
    // Each debit rounds down: 10,003, 10,001 and 10,002 all become 10,00, together 30,00. The
    // credit of 30,006 would round to 30,01, so it gives up the cent and opens at 30,00.
    EXPECT_EQ(openTheNextYear(),
              (QStringList{"1010 10,00 0,00 ", "1200 10,00 0,00 OSTJA", "1200 10,00 0,00 TARNIJA", "3210 0,00 30,00 "}));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(JournalListsTest, GenerationFromTheList)
{
    saveVoucher(QDate(2026, 3, 1), {row("1010", 100, {}), row("3000", {}, 100)});
    ScriptedDialogs dialogs;
    AccountInitListDlg list;
    list.GenerateFor(QDate(2026, 12, 31));
    ASSERT_EQ(list.gridCtrl.GetCount(), 1);
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_TRUE(ParamsLocal().slot(AccountInitListDlg::kLastGenerationSlot).isEmpty()); // no base document
    // A second opening for the same date is refused, while an earlier date below only brings a
    // notice. The count of 2 after that shows that the refused one was not stored.
    list.GenerateFor(QDate(2026, 12, 31));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Selle kuupäevaga saldo on juba olemas"));
    dialogs.clear();
    list.GenerateFor(QDate(2026, 6, 30));
    EXPECT_EQ(dialogs.texts(), QStringList{"Hilisema kuupäevaga saldod on juba olemas, saldod luuakse siiski"});
    EXPECT_EQ(list.gridCtrl.GetCount(), 2);
    list.GenerateFor(QDate(2027, 1, 31));
    // This run has earlier openings to start from, and now the slot takes the generated date; the
    // first run had none and left it empty.
    EXPECT_EQ(ParamsLocal().slot(AccountInitListDlg::kLastGenerationSlot), QStringLiteral("2027-01-31"));
    dialogs.clear();
    // Both sources of balances are emptied, the entries and the rows of earlier openings, so there
    // is nothing to generate from.
    ASSERT_TRUE(company->exec(QStringLiteral("delete from ENTRIES")));
    ASSERT_TRUE(company->exec(QStringLiteral("delete from ACCOUNTINITDATA")));
    list.GenerateFor(QDate(2020, 1, 1));
    // Just the last message is compared, since 2020 lies before the openings made above and the
    // notice about later dates may come first.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Ridu pole, dokumenti ei moodustatud"));
}

} // namespace
