// Books written by another tool (converted, restored, imported, or by an
// older version of the program) hold what the program never writes itself:
// an empty text where it leaves NULL, letters stored decomposed (a base
// letter and its mark), noncharacters (U+FFFE, U+FFFF) in names, codes and
// row texts. Every store loads such a document, saves a change of its header
// alone, then a change of one row; both saves are taken, and what the user
// did not change is stored byte for byte as it was: an empty text stays an
// empty text, a letter keeps its form, a noncharacter stays.

#include "foreignbooks.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class ForeignBooksTest : public ForeignBooks<std::tuple<size_t, Kind>> {};

// The header changed alone, then one row: each save taken, and only the
// changed column differs afterwards, byte for byte. (The save was refused,
// "Dokumenti on vahepeal muudetud, ava see uuesti", the row found by the
// values as the program writes them: `DEPARTMENTID is NULL` where the file
// holds '', a noncharacter as the driver reads it back; a save that was
// taken wrote NULL over '' in every column.)
TEST_P(ForeignBooksTest, ADocumentSavesWhatItWasStoredWithAndChangesOnlyWhatWasChanged)
{
    const Store &s = kStores[std::get<0>(GetParam())];
    const QSqlDatabase db = companyDb();
    const qint64 id = s.write(db, foreign(std::get<1>(GetParam())));
    ASSERT_GE(id, 0);
    const QString headerTable = QString::fromLatin1(s.headerTable);
    const QString rowTable = QString::fromLatin1(s.rowTable);
    const QString header = QStringLiteral("ID = %1").arg(id);
    const QString rows = QString::fromLatin1(s.rowsOf).arg(id);
    const std::vector<StoredRow> headerBefore = storedRows(db, headerTable, header);
    const std::vector<StoredRow> rowsBefore = storedRows(db, rowTable, rows);
    ASSERT_EQ(headerBefore.size(), 1u);
    ASSERT_FALSE(rowsBefore.empty());

    EXPECT_EQ(s.editHeader(db, id)(), QString());
    const std::vector<StoredRow> headerAfter = storedRows(db, headerTable, header);
    EXPECT_EQ(differences(QStringLiteral("header"), headerBefore, headerAfter),
              QStringList{QStringLiteral("header ") + QString::fromLatin1(s.headerColumn)});
    EXPECT_EQ(differences(QStringLiteral("row"), rowsBefore, storedRows(db, rowTable, rows)), QStringList());

    EXPECT_EQ(s.editRow(db, id)(), QString());
    EXPECT_EQ(differences(QStringLiteral("header"), headerAfter, storedRows(db, headerTable, header)), QStringList());
    EXPECT_EQ(differences(QStringLiteral("row"), rowsBefore, storedRows(db, rowTable, rows)),
              QStringList{QStringLiteral("row 0 ") + QString::fromLatin1(s.rowColumn)});
}

// What another writer does to the document's last row between the load and
// the save (%1 the table, %2 the row's ID, %3 its columns but the ID).
struct Meanwhile {
    const char *name;
    const char *statement;
};

const Meanwhile kMeanwhile[] = {
    {"RowChanged", "update %1 set DEPARTMENTID = 'YLD' where ID = %2"},
    {"RowDeleted", "delete from %1 where ID = %2"},
    {"RowAdded", "insert into %1 (%3) select %3 from %1 where ID = %2"},
};

class ForeignBooksMeanwhileTest : public ForeignBooks<std::tuple<size_t, Kind, size_t>> {};

// The same documents are refused exactly when another writer changed,
// deleted or added a row since they were loaded: the header's edit and the
// edit of another row alike, the file as the other writer left it. (A code
// stored with a noncharacter is the look-ups' to find once its row no longer
// holds it; here only the texts hold them.)
TEST_P(ForeignBooksMeanwhileTest, ADocumentAnotherWriterChangedMeanwhileIsRefused)
{
    const Store &s = kStores[std::get<0>(GetParam())];
    const Meanwhile &m = kMeanwhile[std::get<2>(GetParam())];
    const QSqlDatabase db = companyDb();
    const qint64 id = s.write(db, foreign(std::get<1>(GetParam())));
    ASSERT_GE(id, 0);
    const QString rowTable = QString::fromLatin1(s.rowTable);
    const Save header = s.editHeader(db, id);
    const Save row = s.editRow(db, id);

    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select max(ID) from %1 where %2").arg(rowTable, QString::fromLatin1(s.rowsOf).arg(id))));
    ASSERT_TRUE(q.next());
    const qint64 last = q.value(0).toLongLong();
    ASSERT_TRUE(q.exec(QStringLiteral("pragma table_info(%1)").arg(rowTable)));
    QStringList columns;
    while (q.next())
        if (q.value(1).toString() != QLatin1String("ID"))
            columns << q.value(1).toString();
    ASSERT_TRUE(run(db, QString::fromLatin1(m.statement).arg(rowTable).arg(last).arg(columns.join(QStringLiteral(", ")))));
    const QString stored = company.dump();

    EXPECT_EQ(header(), QStringLiteral("Dokumenti on vahepeal muudetud, ava see uuesti"));
    EXPECT_EQ(row(), QStringLiteral("Dokumenti on vahepeal muudetud, ava see uuesti"));
    EXPECT_EQ(company.dump(), stored);
}

INSTANTIATE_TEST_SUITE_P(EveryStore, ForeignBooksMeanwhileTest,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kStores)),
                                            ::testing::Values(Kind::EmptyText, Kind::Decomposed, Kind::NoncharacterTexts),
                                            ::testing::Range(size_t(0), std::size(kMeanwhile))),
                         [](const ::testing::TestParamInfo<ForeignBooksMeanwhileTest::ParamType> &param) {
                             return std::string(kStores[std::get<0>(param.param)].name) + "_" + kindName(std::get<1>(param.param))
                                 + "_" + kMeanwhile[std::get<2>(param.param)].name;
                         });

class VoucherPastTheCent : public ForeignBooks<std::tuple<size_t, Kind>> {};

// A voucher another tool stored past the cent (75.035 on either side): a
// save of its header alone leaves every amount and the total as stored; a
// save that changes a row writes every amount in the cents its balance is
// checked in, so the rows stored balance as checked (a row left past the
// cent beside rows in cents need not).
TEST_P(VoucherPastTheCent, AHeaderSaveKeepsItsAmountsARowSaveWritesThemAllInCents)
{
    const Store &s = kStores[std::get<0>(GetParam())];
    ASSERT_STREQ(s.name, "Voucher");
    const QSqlDatabase db = companyDb();
    const qint64 id = s.write(db, foreign(std::get<1>(GetParam())));
    ASSERT_GE(id, 0);
    const QString rows = QString::fromLatin1(s.rowsOf).arg(id);
    const std::vector<StoredRow> rowsBefore = storedRows(db, QStringLiteral("ENTRIES"), rows);
    const auto amounts = [&] {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("select quote(DSUM), quote(CSUM) from ENTRIES where DOCID = %1 union all "
                                          "select quote(TOTALSUM), '' from DOCHEADER where ID = %1")
                               .arg(id)));
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + u'/' + q.value(1).toString();
        return out.join(u' ');
    };
    EXPECT_EQ(amounts(), QStringLiteral("75.035/NULL NULL/75.035 75.035/"));

    EXPECT_EQ(s.editHeader(db, id)(), QString());
    EXPECT_EQ(differences(QStringLiteral("row"), rowsBefore, storedRows(db, QStringLiteral("ENTRIES"), rows)), QStringList());
    EXPECT_EQ(amounts(), QStringLiteral("75.035/NULL NULL/75.035 75.035/"));

    EXPECT_EQ(s.editRow(db, id)(), QString());
    EXPECT_EQ(amounts(), QStringLiteral("75.04/NULL NULL/75.04 75.04/"));
}

INSTANTIATE_TEST_SUITE_P(Voucher, VoucherPastTheCent, ::testing::Values(std::make_tuple(size_t(4), Kind::ThreeDecimals)));

INSTANTIATE_TEST_SUITE_P(EveryStore, ForeignBooksTest,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kStores)),
                                            ::testing::Values(Kind::EmptyText, Kind::Decomposed, Kind::Noncharacter)),
                         [](const ::testing::TestParamInfo<ForeignBooksTest::ParamType> &param) {
                             return std::string(kStores[std::get<0>(param.param)].name) + "_"
                                 + kindName(std::get<1>(param.param));
                         });

} // namespace
