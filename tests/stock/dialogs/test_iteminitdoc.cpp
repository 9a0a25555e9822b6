// Stock opening-balance documents: their checks in order, saving by row
// state, deleting, and all-or-nothing writes.

#include "stockfixture.h"

namespace {

// Exercises ItemInitStore on the template company: what check() refuses or warns of, what save()
// writes for each row state, and what is left after a save or delete that fails. row() and
// deleted() build the rows, and opening() from the fixture stores whole documents that others can
// collide with. The table of cases covers the row rules, the plain tests the date rules and the
// writes. Failures are forced with SQLite triggers, and a dump of the company before and after
// shows that nothing stayed behind.
ItemInitRow row(const char *item, const char *department, QVariant amount, QVariant sum)
{
    ItemInitRow r;
    r.ITEMID = QString::fromUtf8(item);
    r.DEPARTMENTID = QString::fromUtf8(department);
    r.AMOUNT = amount;
    r.SUM = sum;
    return r;
}

// One document's rows and the first refusal expected from them. The row is a zero-based index into
// rows; a case that passes has "" and -1, the values the test puts in place of an absent refusal.
struct CheckCase {
    const char *name;
    std::vector<ItemInitRow> rows;
    const char *failure; // "" when it passes
    int row;
};

class InitCheckTable : public StockCompanyTest, public ::testing::WithParamInterface<CheckCase> {};

// The document has a date and no other opening balance is stored, so the date rules pass without a
// warning and the outcome depends on the rows alone.
TEST_P(InitCheckTable, FirstFailingRuleNamesItsRow)
{
    const CheckCase &c = GetParam();
    ItemInitDoc doc;
    doc.DOCDATE = QDate(2025, 1, 31);
    doc.rows = c.rows;
    QStringList warnings;
    const std::optional<store::Refusal> r = ItemInitStore(companyDb()).check(doc, &warnings);
    // In Qt a null QString compares equal to an empty one, so a check that passes matches the ""
    // of its case.
    EXPECT_EQ(r ? r->message : QString(), QString::fromUtf8(c.failure));
    EXPECT_EQ(r ? r->row : -1, c.row);
    EXPECT_TRUE(warnings.isEmpty());
}

// Works on its own copy, so the row passed in keeps its state. The positive id makes it look like
// a row that was stored before; check() is the only call made with it, so no such row has to
// exist.
ItemInitRow deleted(ItemInitRow r)
{
    r.state = RowToDelete;
    r.id = 99;
    return r;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores. "Passes" also marks the limits of the rules: KAUP twice is no double row
// when the departments differ, and a sum of 12.5 is accepted with a null quantity though it is
// refused with a quantity of 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, InitCheckTable,
    ::testing::Values(
        CheckCase{
            "Passes", {row("KAUP", "", 0.0, 0.0), row("KAUP", "MYYK", QVariant(), 12.5), row("RAAMAT", "", 3.0, 10.0)}, "", -1},
        CheckCase{"NoItem", {row("KAUP", "", 1.0, 1.0), row("", "", 1.0, 1.0)}, "Artikli rida peab olema täidetud", 1},
        CheckCase{"ValueWithoutQuantity", {row("KAUP", "", 0.0, 12.5)}, "Summa ilma koguseta", 0},
        CheckCase{"NoSuchItem", {row("KAUP", "", 1.0, 1.0), row("PUUDUB", "", 1.0, 1.0)}, "Ei leia sellist artiklit", 1},
        CheckCase{"NotGoods", {row("TEENUS", "", 1.0, 1.0)}, "Pole kaubaartikkel", 0},
        CheckCase{"Twice",
                  {row("KAUP", "MYYK", 1.0, 1.0), row("RAAMAT", "", 1.0, 1.0), row("KAUP", "MYYK", 2.0, 2.0)},
                  "Topelt rida",
                  2},
        // A pair found at the earlier row comes before a fault of a row between.
        CheckCase{"TwiceBeforeALaterFault",
                  {row("KAUP", "", 1.0, 1.0), row("", "", 1.0, 1.0), row("KAUP", "", 1.0, 1.0)},
                  "Topelt rida",
                  2},
        // Rows removed but not yet saved still take part.
        CheckCase{"TwiceWithARemovedRow", {deleted(row("KAUP", "", 1.0, 1.0)), row("KAUP", "", 1.0, 1.0)}, "Topelt rida", 1},
        CheckCase{"RemovedRowNotGoods", {deleted(row("TEENUS", "", 1.0, 1.0))}, "Pole kaubaartikkel", 0}),
    [](const ::testing::TestParamInfo<CheckCase> &p) { return std::string(p.param.name); });

TEST_F(StockCompanyTest, DateRulesComeFirstAndALaterDocumentOnlyWarns)
{
    ItemInitStore inits(companyDb());
    ItemInitDoc doc;
    // The row without an item stays in the document as a probe: its message appears only once the
    // date rules have let the check through to the rows.
    doc.rows = {row("", "", 1.0, 1.0)};
    EXPECT_EQ(inits.check(doc)->message, QStringLiteral("Kuupäev peab olema täidetud"));

    // Both stored documents have no rows; only their dates matter here.
    const qint64 jan = opening(QDate(2025, 1, 31), {});
    opening(QDate(2025, 3, 31), {});
    doc.DOCDATE = QDate(2025, 1, 31);
    const QStringList later{QStringLiteral("Hilisema seisuga saldod on olemas")};
    QStringList warnings;
    // The document is still new, so January's balance blocks it. March's is later and would warn,
    // but the refusal comes first and the warnings stay empty.
    std::optional<store::Refusal> r = inits.check(doc, &warnings);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, QStringLiteral("Selle kuupäevaga saldod on juba olemas"));
    EXPECT_TRUE(warnings.isEmpty());

    // The document itself is not in its own way; the later one warns, then
    // the rows are checked.
    doc.id = jan;
    r = inits.check(doc, &warnings);
    EXPECT_EQ(warnings, later);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, QStringLiteral("Artikli rida peab olema täidetud"));
    doc.rows.clear();
    // Emptied before the next call so that the comparison sees only what that call reports.
    warnings.clear();
    r = inits.check(doc, &warnings);
    EXPECT_EQ(warnings, later);
    EXPECT_FALSE(r.has_value());
    // 1 April is after both stored dates, so there is neither a clash nor a later balance to warn
    // of, although the document still carries January's id.
    doc.DOCDATE = QDate(2025, 4, 1);
    warnings.clear();
    EXPECT_FALSE(inits.check(doc, &warnings).has_value());
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(StockCompanyTest, SavedByRowStateAndReadBack)
{
    ItemInitStore inits(companyDb());
    ItemInitDoc doc;
    doc.DOCDATE = QDate(2024, 12, 31);
    QString error;
    // Without rows: the header alone.
    ASSERT_TRUE(inits.save(doc, &error)) << error.toStdString();
    // The save puts the new id into the document, and the saves below go to that same header.
    ASSERT_GT(doc.id, 0);
    EXPECT_EQ(value(QStringLiteral("select DOCDATE from ITEMINITLIST where ID = %1").arg(doc.id)).toString(),
              QStringLiteral("2024-12-31"));

    doc.rows = {row("KAUP", "", 3.0, 10.0), row("KAUP", "MYYK", QVariant(), 12.5), row("RAAMAT", "YLD", 0.0, QVariant())};
    ASSERT_TRUE(inits.save(doc, &error)) << error.toStdString();
    // After a save the rows in memory match the stored ones: each has its own id and counts as
    // loaded, no longer as new.
    for (const ItemInitRow &r : doc.rows) {
        EXPECT_EQ(r.state, RowLoaded);
        EXPECT_GT(r.id, 0);
    }
    std::optional<ItemInitDoc> back = inits.load(doc.id, &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_EQ(back->rows.size(), 3u);
    // An empty department comes back as null, not as an empty text.
    EXPECT_TRUE(back->rows[0].DEPARTMENTID.isNull());
    EXPECT_TRUE(back->rows[1].AMOUNT.isNull()); // stored as entered: no quantity
    EXPECT_EQ(back->rows[1].SUM.toDouble(), 12.5);
    EXPECT_TRUE(back->rows[2].SUM.isNull());
    // A price is shown, never stored.
    EXPECT_DOUBLE_EQ(itemInitPrice(back->rows[0].AMOUNT, back->rows[0].SUM), 10.0 / 3.0);
    // With no quantity there is nothing to divide by, and the price comes out as 0.
    EXPECT_EQ(itemInitPrice(back->rows[1].AMOUNT, back->rows[1].SUM), 0.0);

    // Changed, removed and added rows, and a new date.
    back->DOCDATE = QDate(2025, 1, 31);
    // Setting a field does not touch the state, so the test marks the row as changed itself. The
    // third row is left as loaded and has to survive the save untouched.
    back->rows[0].AMOUNT = 4.0;
    back->rows[0].state = RowChanged;
    back->rows[1].state = RowToDelete;
    back->rows.push_back(row("RAAMAT", "", 1.0, 2.0));
    ASSERT_TRUE(inits.save(*back, &error)) << error.toStdString();
    // Three loaded, less one removed, plus one added: the save also takes the removed row out of
    // the document in memory.
    EXPECT_EQ(back->rows.size(), 3u);
    // Ordered by ID, the changed row shows that it was updated in place: it still comes first, and
    // the added row comes last. A null quantity would show as '-'.
    EXPECT_EQ(value(QStringLiteral("select group_concat(ITEMID || '/' || ifnull(DEPARTMENTID, '') || '/' || "
                                   "ifnull(AMOUNT, '-'), ' ') from (select * from ITEMINITDATA where DOCID = %1 order by ID)")
                        .arg(doc.id))
                  .toString(),
              QStringLiteral("KAUP//4.0 RAAMAT/YLD/0.0 RAAMAT//1.0"));
    EXPECT_EQ(value(QStringLiteral("select DOCDATE from ITEMINITLIST where ID = %1").arg(doc.id)).toString(),
              QStringLiteral("2025-01-31"));

    ASSERT_TRUE(inits.remove(doc.id, &error)) << error.toStdString();
    // Counting the whole table is enough, as this test stores a single document; its rows must go
    // together with the header.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ITEMINITDATA")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ITEMINITLIST")).toInt(), 0);
    EXPECT_FALSE(inits.load(doc.id));
}

TEST_F(StockCompanyTest, AFailedSaveOrDeleteWritesNothing)
{
    ItemInitStore inits(companyDb());
    // The first trigger stops the save at the header. The second lets the header and the KAUP row
    // in and stops at RAAMAT, so the dump can only match if the writes already made are rolled
    // back.
    const char *triggers[] = {
        "create trigger t_fail before insert on ITEMINITLIST begin select raise(abort, 'päis keelatud'); end",
        "create trigger t_fail before insert on ITEMINITDATA when new.ITEMID = 'RAAMAT' begin select raise(abort, 'rida "
        "keelatud'); end",
    };
    for (const char *t : triggers) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(company->exec(QString::fromUtf8(t)));
        // Taken after the trigger is created, so the trigger itself makes no difference between
        // the two dumps.
        const QString before = company->dump();
        ItemInitDoc doc;
        doc.DOCDATE = QDate(2025, 1, 31);
        doc.rows = {row("KAUP", "", 1.0, 1.0), row("RAAMAT", "", 1.0, 1.0)};
        QString error;
        EXPECT_FALSE(inits.save(doc, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("keelatud"))) << error.toStdString();
        EXPECT_EQ(doc.id, -1); // still new: a second save inserts it afresh
        EXPECT_EQ(doc.rows[0].state, RowNew);
        EXPECT_EQ(company->dump(), before);
        // The next trigger has the same name and could not be created while this one exists.
        ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    }

    // The document has a row, so a delete that removed the rows but failed at the header would
    // show in the dump.
    const qint64 id = opening(QDate(2025, 1, 31), {{"KAUP", "", 1.0, 1.0}});
    ASSERT_TRUE(company->exec(QStringLiteral(
        "create trigger t_fail before delete on ITEMINITLIST begin select raise(abort, 'kustutamine keelatud'); end")));
    const QString before = company->dump();
    QString error;
    EXPECT_FALSE(inits.remove(id, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("keelatud")));
    EXPECT_EQ(company->dump(), before);

    // A document deleted meanwhile is not written to.
    ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    std::optional<ItemInitDoc> doc = inits.load(id);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(company->exec(QStringLiteral("delete from ITEMINITLIST")));
    // The document still holds the id of the header just deleted. The added row gives the save
    // something to insert, which must not end up stored without a header.
    doc->rows.push_back(row("RAAMAT", "", 1.0, 1.0));
    const QString gone = company->dump();
    EXPECT_FALSE(inits.save(*doc, &error));
    EXPECT_EQ(company->dump(), gone);
}

} // namespace
