// Journal vouchers on a copy of the small-company template: the totals, the
// checks in their order, the rows as typed, the numbering and all-or-nothing saves.

#include "journalfixture.h"

namespace {

using Rows = std::vector<JournalRow>;

// The expected sum is filled in only for vouchers that balance: 100 against 60 gives sum 0 and
// balance 40, debit minus credit, and a further credit of 40 turns that into sum 100 and balance
// 0. Rounding by cell makes 33.333 and 66.667 into 33.33 and 66.67, which meet a credit of 100. No
// rows at all gives 0 for both.
TEST(JournalTotals, EachCellRoundsToCentsFirst)
{
    struct Case {
        Rows rows;
        double sum;
        double balance;
    };
    const Case cases[] = {
        // 100.004 + 50 against 150: the cells round first, so it balances.
        {{JournalCompanyTest::row("1010", 100.004, {}), JournalCompanyTest::row("1010", 50, {}),
          JournalCompanyTest::row("3000", {}, 150)},
         150,
         0},
        {{JournalCompanyTest::row("1010", 100, {}), JournalCompanyTest::row("3000", {}, 60)}, 0, 40},
        {{JournalCompanyTest::row("1010", 100, {}), JournalCompanyTest::row("3000", {}, 60),
          JournalCompanyTest::row("3000", {}, 40)},
         100,
         0},
        {{JournalCompanyTest::row("1010", 33.333, {}), JournalCompanyTest::row("1010", 66.667, {}),
          JournalCompanyTest::row("3000", {}, 100)},
         100,
         0},
        {{}, 0, 0},
    };
    for (const Case &c : cases) {
        const JournalTotals t = journalTotals(c.rows);
        EXPECT_DOUBLE_EQ(t.sum, c.sum);
        EXPECT_DOUBLE_EQ(t.balance, c.balance);
    }
    // A row marked for deletion counts nowhere.
    Rows rows{JournalCompanyTest::row("1010", 100, {}), JournalCompanyTest::row("3000", {}, 100),
              JournalCompanyTest::row("3000", {}, 5)};
    // If this row still counted, the credits would be 105 against debits of 100 and the voucher
    // would no longer balance.
    rows[2].state = RowToDelete;
    EXPECT_DOUBLE_EQ(journalTotals(rows).sum, 100);
}

class JournalStoreTest : public JournalCompanyTest {};

TEST_F(JournalStoreTest, ChecksRefuseInRuleOrder)
{
    // The cases below depend on these switches. 4000 starts to ask for a project, and 5100 asks
    // for a department and a client at once, so a row with neither shows which of the two is
    // tested first.
    ASSERT_TRUE(company->exec(QStringLiteral("update ACCOUNTS set PROJECTCHECK = '1' where ACCOUNT = '4000'")));
    ASSERT_TRUE(
        company->exec(QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1', CLIENTCHECK = '1' where ACCOUNT = '5100'")));
    // The row is the zero-based index into rows that the refusal must point at, or -1 when the
    // refusal concerns the whole document. It is not compared for cases that pass.
    struct Case {
        const char *name;
        bool dated;
        Rows rows;
        const char *message; // "" passes
        int row;
    };
    // Several cases break more than one rule, or just avoid doing so, to pin the order. The
    // undated voucher is also unbalanced, yet the date is reported. The oversized one balances at
    // 1000000000000 on both sides, so the balance check lets it through to the limit. In the
    // passing case with both amounts, the debit is -5 and the credits are 3 - 8 = -5. An unknown
    // client gets the same message as a missing one, and a sum account the same as an unknown
    // code.
    const Case cases[] = {
        {"no date, also unbalanced", false, {row("1010", 100, {})}, "Kande kuupäev peab olema täidetud", -1},
        {"unbalanced", true, {row("1010", 100, {}), row("3000", {}, 60)}, "Deebet ja kreedit peavad olema tasakaalus", -1},
        {"total past the amount limit",
         true,
         {row("1010", 999999999999.0, {}), row("1010", 1, {}), row("3000", {}, 1000000000000.0)},
         "Dokumendi summa on liiga suur",
         -1},
        {"third row without account",
         true,
         {row("1010", 100, {}), row("3000", {}, 100), row("", {}, {})},
         "Rea konto peab olema täidetud",
         2},
        {"project needed", true, {row("1010", 100, {}), row("4000", {}, 100)}, "Kontol peab olema Projekt: 4000", 1},
        {"department before client", true, {row("5100", 10, {}), row("1010", {}, 10)}, "Kontol peab olema Osakond: 5100", 0},
        {"client needed", true, {row("1200", 124, {}), row("4000", {}, 124)}, "Kontol peab olema Klient: 1200", 0},
        {"unknown client", true, {row("1200", 124, {}, "EIOLE"), row("3000", {}, 124)}, "Kontol peab olema Klient: 1200", 0},
        {"sum account", true, {row("10", 5, {}), row("3000", {}, 5)}, "Sisestatud vigane väärtus!", 0},
        {"code not in the chart", true, {row("9999", 5, {}), row("3000", {}, 5)}, "Sisestatud vigane väärtus!", 0},
        {"both amounts, negative, extra client", true, {row("1010", -5, 3), row("3000", {}, -8, "OSTJA")}, "", -1},
        {"client given", true, {row("1200", 124, {}, "OSTJA"), row("3000", {}, 124)}, "", -1},
    };
    JournalStore store(companyDb());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case keeps rows and dates from leaking into the next one.
        // create fills in the date it is given, so the undated case has to blank it afterwards.
        JournalDocument d = store.create(QStringLiteral("I"), QDate(2026, 3, 1));
        if (!c.dated)
            d.date = QDate();
        d.rows = c.rows;
        const auto refusal = store.check(d);
        if (!*c.message) {
            // The streamed text is evaluated only when the expectation fails, which is when
            // refusal holds a value, so the dereference never meets an empty optional.
            EXPECT_FALSE(refusal.has_value()) << refusal->message.toStdString();
            continue;
        }
        // This has to be an ASSERT, since the next lines dereference refusal. A failure here ends
        // the whole test, including the cases still to come.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
        EXPECT_EQ(refusal->row, c.row);
    }
}

// Rows that a float sum gets wrong: on the debit side one row near the
// amount limit and then 149 small ones, on the credit side the small ones
// first. Added in cents, a voucher one cent out is refused and the balanced
// one is stored with its total to the cent.
TEST_F(JournalStoreTest, ThreeHundredRowsBalanceToTheCent)
{
    // The debits are 999999999990.00 + 149 * 0.06 = 999999999998.94. The credits hold 148 * 0.06 =
    // 8.88, then lastCredit, then the large row, so 0.06 balances and 0.07 leaves the debit side
    // one cent short. Both variants stay below the amount limit, which keeps the balance check the
    // only one in question. The rows add up to 1 + 149 + 148 + 1 + 1 = 300.
    JournalStore store(companyDb());
    const auto voucher = [&](double lastCredit) {
        JournalDocument d = store.create(QStringLiteral("I"), QDate(2026, 3, 1));
        d.rows.push_back(row("1010", 999999999990.00, {}));
        for (int i = 0; i < 149; ++i)
            d.rows.push_back(row("1010", 0.06, {}));
        for (int i = 0; i < 148; ++i)
            d.rows.push_back(row("3000", {}, 0.06));
        d.rows.push_back(row("3000", {}, lastCredit));
        d.rows.push_back(row("3000", {}, 999999999990.00));
        return d;
    };
    JournalDocument out = voucher(0.07);
    ASSERT_EQ(out.rows.size(), 300u);
    const auto refusal = store.check(out);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->message, QStringLiteral("Deebet ja kreedit peavad olema tasakaalus"));
    EXPECT_EQ(CentsOf(journalTotals(out.rows).balance), -1);

    JournalDocument even = voucher(0.06);
    const auto none = store.check(even);
    EXPECT_FALSE(none.has_value()) << none->message.toStdString();
    QString error;
    ASSERT_TRUE(store.save(even, &error)) << error.toStdString();
    // Comparing whole cents avoids a tolerance: 999999999998.94 must come back as exactly
    // 99999999999894.
    EXPECT_EQ(CentsOf(value(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(even.id)).toDouble()),
              99999999999894);
    // Each cell is turned into integer cents before SQLite adds them, so the query itself cannot
    // bring in the float drift that the test is about. The coalesce stands in for the empty side
    // of a row, because NULL * 100 would stay NULL.
    EXPECT_EQ(value(QStringLiteral("select sum(cast(round(coalesce(DSUM, 0) * 100) as integer)) - "
                                   "sum(cast(round(coalesce(CSUM, 0) * 100) as integer)) from ENTRIES where DOCID = %1")
                        .arg(even.id))
                  .toLongLong(),
              0);
}

// The marked row would fail twice if it were looked at: 1200 demands a client and has none, and
// its 124 would raise the debits to 248 against a credit of 124. No refusal therefore means that
// both the balance and the account rules skip it.
TEST_F(JournalStoreTest, DeletedRowIsPassedOverByTheChecks)
{
    JournalStore store(companyDb());
    JournalDocument d = store.create(QStringLiteral("I"), QDate(2026, 3, 1));
    d.rows = {row("1010", 124, {}), row("1200", 124, {}), row("3000", {}, 124)};
    d.rows[1].state = RowToDelete;
    EXPECT_FALSE(store.check(d).has_value());
}

TEST_F(JournalStoreTest, RowsAreStoredAsTypedWithTheHeaderInEveryRow)
{
    autoEntryNumbering() = true;
    // SETTINGS row 1 holds the next number to hand out. create only proposes it, and the counter
    // moves on save: 57 is proposed here and the row reads 58 after the save. The emptied voucher
    // at the end confirms it, since creating that one leaves the counter at 101.
    ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 57 where ID = 1")));
    JournalStore store(companyDb());
    JournalDocument d = store.create(QStringLiteral("I"), QDate(2026, 3, 1));
    EXPECT_EQ(d.ENTRYNO.toLongLong(), 57);
    EXPECT_TRUE(d.entryNoPreset);
    d.DOCNO = QStringLiteral("M-1");
    d.INFO = QStringLiteral("Ümardus");
    // The second row has a typed 0 on the credit side and the others leave their unused side
    // empty. The two must stay distinct in the table: the zero is listed as C 0,00, while an empty
    // side gives no text at all.
    d.rows = {row("1010", 33.333, {}), row("1010", 66.667, 0), row("3000", {}, 100)};
    QString error;
    ASSERT_TRUE(store.save(d, &error)) << error.toStdString();
    EXPECT_EQ(entryLines(d.id), (QStringList{"1010 D 33,33 #57", "1010 D 66,67 C 0,00 #57", "3000 C 100,00 #57"}));
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), 58);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES where DOCID = %1 and DOCTYPE = 'I' and DOCNO = 'M-1' "
                                   "and TRDATE = '2026-03-01'")
                        .arg(d.id))
                  .toLongLong(),
              3);
    // In SQL, joining with a NULL gives NULL, so this one comparison also fails if any of the four
    // columns was left unset. The two dates run together because no separator is put between them.
    EXPECT_EQ(
        value(QStringLiteral("select DOCDATE || TRDATE || TOTALSUM || INFO from DOCHEADER where ID = %1").arg(d.id)).toString(),
        QStringLiteral("2026-03-012026-03-01100.0Ümardus"));
    // The saved document mirrors what is stored.
    ASSERT_EQ(d.rows.size(), 3u);
    // The states and ids must be brought up to date by the save, so that the same document object
    // can be edited and saved again without its rows passing for new ones.
    for (const JournalRow &r : d.rows)
        EXPECT_EQ(r.state, RowLoaded);
    EXPECT_FALSE(d.rows[0].id.isNull());

    // A typed-over number moves the counter past it; an emptied one leaves it.
    JournalDocument typed = store.create(QStringLiteral("I"), QDate(2026, 3, 2));
    EXPECT_EQ(typed.ENTRYNO.toLongLong(), 58);
    // The counter becomes the typed number plus one, 100 to 101, and not the proposed 58 plus one.
    typed.ENTRYNO = 100;
    typed.rows = {row("1010", 1, {}), row("3000", {}, 1)};
    ASSERT_TRUE(store.save(typed, &error));
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), 101);
    JournalDocument emptied = store.create(QStringLiteral("I"), QDate(2026, 3, 2));
    // A null number means that the voucher goes without one. Its rows then carry no number either,
    // which is why the listing below has no # part.
    emptied.ENTRYNO = QVariant();
    emptied.rows = {row("1010", 1, {}), row("3000", {}, 1)};
    ASSERT_TRUE(store.save(emptied, &error));
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), 101);
    EXPECT_EQ(entryLines(emptied.id), (QStringList{"1010 D 1,00", "3000 C 1,00"}));
}

TEST_F(JournalStoreTest, WithoutNumberingSettingsStayAndRowsCarryTheField)
{
    // With numbering off, create leaves ENTRYNO null and save does not touch SETTINGS, so the
    // counter keeps its starting 1.
    autoEntryNumbering() = false;
    JournalStore store(companyDb());
    JournalDocument d = store.create(QStringLiteral("I"), QDate(2026, 3, 1));
    EXPECT_TRUE(d.ENTRYNO.isNull());
    d.rows = {row("1010", 5, {}), row("3000", {}, 5)};
    ASSERT_TRUE(store.save(d));
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), 1);
    EXPECT_EQ(entryLines(d.id), (QStringList{"1010 D 5,00", "3000 C 5,00"}));
    // Numbering on without row 1: nothing proposed, nothing taken.
    autoEntryNumbering() = true;
    // With numbering on but no row 1 to read, create must still return a usable document. The null
    // number and the false entryNoPreset tell that nothing was proposed.
    ASSERT_TRUE(company->exec(QStringLiteral("delete from SETTINGS")));
    JournalDocument none = store.create(QStringLiteral("I"), QDate(2026, 3, 1));
    EXPECT_TRUE(none.ENTRYNO.isNull());
    EXPECT_FALSE(none.entryNoPreset);
}

// The voucher starts as 10 + 5 against 15. Removing the 5 and raising the 10 to 15 keeps it
// balanced, and the added row of 0 changes nothing. The 3000 row is never marked as changed, yet
// it must get the new date and its document number back from X to A1, so save has to rewrite
// loaded rows too. Of the five rows in memory the two marked ones go, leaving three both in the
// table and in the document.
TEST_F(JournalStoreTest, ReopenedVoucherRewritesEveryRowAndDeletesMarkedOnes)
{
    JournalStore store(companyDb());
    const qint64 id =
        saveVoucher(QDate(2026, 3, 1), {row("1010", 10, {}), row("1000", 5, {}), row("3000", {}, 15)}, QStringLiteral("A1"));
    // A row whose stored document number drifted is brought in line.
    ASSERT_TRUE(company->exec(QStringLiteral("update ENTRIES set DOCNO = 'X' where DOCID = %1").arg(id)));
    std::optional<JournalDocument> d = store.load(id);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->rows.size(), 3u);
    d->date = QDate(2026, 4, 2);
    d->rows[1].state = RowToDelete;
    d->rows[0].DSUM = 15;
    d->rows[0].state = RowChanged;
    JournalRow added = row("1000", {}, 0);
    d->rows.push_back(added);
    JournalRow dropped = row("1000", 3, {});
    // This row has no stored counterpart, so save must drop it without trying to delete anything,
    // and its debit of 3 must not upset the balance.
    dropped.state = RowToDelete; // added and deleted before saving
    d->rows.push_back(dropped);
    QString error;
    ASSERT_TRUE(store.save(*d, &error)) << error.toStdString();
    EXPECT_EQ(entryLines(id), (QStringList{"1010 D 15,00 #1", "3000 C 15,00 #1", "1000 C 0,00 #1"}));
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from ENTRIES where DOCID = %1 and TRDATE = '2026-04-02' and DOCNO = 'A1'").arg(id))
            .toLongLong(),
        3);
    EXPECT_EQ(value(QStringLiteral("select DOCDATE from DOCHEADER where ID = %1").arg(id)).toString(),
              QStringLiteral("2026-04-02"));
    EXPECT_EQ(d->rows.size(), 3u);
}

// A document of type J keeps two dates, the period start in DOCDATE and the end in TRDATE, and
// load takes its date from TRDATE. For type I, save writes the date to both columns. Doing that
// here would overwrite the start 2026-01-01 with 2026-12-31. The entries are inserted without a
// number, so finding 9 in both shows that save copied it from the header.
TEST_F(JournalStoreTest, ClosingKeepsItsStartWhenSaved)
{
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCDATE, TRDATE, ENTRYNO, INFO) values "
                                             "(500, 'J', '2026-01-01', '2026-12-31', 9, 'Perioodi sulgemine')")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, TRDATE, ACCOUNT, DSUM) values "
                                             "(500, 'J', '2026-12-31', '4000', 100), (500, 'J', '2026-12-31', '3210', NULL)")));
    ASSERT_TRUE(company->exec(QStringLiteral("update ENTRIES set CSUM = 100 where DOCID = 500 and ACCOUNT = '3210'")));
    JournalStore store(companyDb());
    std::optional<JournalDocument> d = store.load(500);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->date, QDate(2026, 12, 31));
    d->INFO = QStringLiteral("Muudetud");
    ASSERT_TRUE(store.save(*d));
    EXPECT_EQ(value(QStringLiteral("select DOCDATE || ' ' || TRDATE from DOCHEADER where ID = 500")).toString(),
              QStringLiteral("2026-01-01 2026-12-31"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES where DOCID = 500 and TRDATE = '2026-12-31' and ENTRYNO = 9"))
                  .toLongLong(),
              2);
}

// Two failures are told apart from an empty voucher: no header with that ID, and a header whose
// rows cannot be read because the table was renamed. The second must not come back as a document
// without rows. The error is cleared in between, or the text of the first failure would satisfy
// the second check.
TEST_F(JournalStoreTest, MissingDocumentDoesNotLoad)
{
    JournalStore store(companyDb());
    QString error;
    EXPECT_FALSE(store.load(4242, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(company->exec(QStringLiteral("alter table ENTRIES rename to ENTRIES_GONE")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, TRDATE) values (7, 'I', '2026-01-01')")));
    error.clear();
    EXPECT_FALSE(store.load(7, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// everyWriteFails runs the given save repeatedly with a different write failing, then lets it
// succeed, and returns how many writes that run made. The callbacks build or load their document
// anew on each call, because a failed attempt must not hand its state to the next. The successful
// run stays in the file, so later steps build on it.
TEST_F(JournalStoreTest, EveryFailedWriteOfTheSaveLeavesTheFileAsItWas)
{
    autoEntryNumbering() = true;
    const qint64 id = saveVoucher(QDate(2026, 3, 1), {row("1010", 10, {}), row("1000", 5, {}), row("3000", {}, 15)});
    JournalStore store(companyDb());
    // A new voucher: counter, header, three rows.
    const int newWrites = everyWriteFails([&](QString &error) {
        JournalDocument d = store.create(QStringLiteral("I"), QDate(2026, 3, 5));
        d.rows = {row("1010", 1, {}), row("1000", 2, {}), row("3000", {}, 3)};
        const JournalDocument before = d;
        const bool ok = store.save(d, &error);
        if (!ok) {
            // A failed save must leave the caller's document as unsaved as before. An id left over
            // from the rolled-back header would make a retry look like an update of a document
            // that does not exist.
            EXPECT_EQ(d.id, -1);
            EXPECT_EQ(d.rows.size(), before.rows.size());
        }
        return ok;
    });
    EXPECT_EQ(newWrites, 5);
    // A loaded one: header, a changed row, a deleted row, a new row, the rest rewritten.
    const int oldWrites = everyWriteFails([&](QString &error) {
        std::optional<JournalDocument> d = store.load(id, &error);
        if (!d)
            return false;
        d->rows[0].DSUM = 11;
        d->rows[0].state = RowChanged;
        d->rows[1].state = RowToDelete;
        d->rows.push_back(row("1000", 4, {}));
        return store.save(*d, &error);
    });
    // The five are the header, the changed row, the deleted row, the untouched 3000 row and the
    // new row. The counter is not among them, since a loaded voucher keeps its number. The result
    // still balances: 11 + 4 = 15.
    EXPECT_EQ(oldWrites, 5);
    EXPECT_EQ(entryLines(id), (QStringList{"1010 D 11,00 #1", "3000 C 15,00 #1", "1000 D 4,00 #1"}));
    const int removeWrites = everyWriteFails([&](QString &error) { return store.remove(id, &error); });
    EXPECT_GE(removeWrites, 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES where DOCID = %1").arg(id)).toLongLong(), 0);
}

} // namespace
