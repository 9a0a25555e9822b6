/*
 * Checks the state the whole program shares: the titles, the two settings records, the
 * organisation record and the single company connection. The connection tests make a temporary
 * company file, pass it to openCompanyDb and then query through companyDb(). Opening a file
 * replaces the one that was open, and a failed attempt leaves none open. Because the connection
 * outlives a single test, the fixture closes it after each one.
 */
#include "data/globals.h"
#include "data/schema.h"
#include "data/sidefiles.h"
#include "support/tempcompany.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Leaves no company open behind a test, whatever it asserted.
class Globals : public ::testing::Test {
protected:
    // A TempCompany local to the test body is already destroyed when this runs.
    void TearDown() override { closeCompanyDb(); }
};

} // namespace

TEST_F(Globals, StartWithNoCompanyAndEmptySettings)
{
    EXPECT_EQ(programTitle(), QStringLiteral("Lodrek"));
    EXPECT_EQ(companyTitle(), QStringLiteral("Lodrek"));
    EXPECT_TRUE(companyDbPath().isEmpty());
    EXPECT_TRUE(companyName().isEmpty());
    EXPECT_FALSE(autoEntryNumbering());

    // TearDown does not reset the settings records, so the empty slots rely on no earlier test in
    // the same process having filled them.
    ASSERT_EQ(Params().size(), 57);
    ASSERT_EQ(ParamsLocal().size(), 32);
    for (int i = 0; i < Params().size(); ++i)
        EXPECT_TRUE(Params().slot(i).isEmpty()) << "Params slot " << i;
    for (int i = 0; i < ParamsLocal().size(); ++i)
        EXPECT_TRUE(ParamsLocal().slot(i).isEmpty()) << "ParamsLocal slot " << i;

    for (int i = 0; i < OrgRecord::Count; ++i)
        EXPECT_TRUE(OrgData().at(i).isNull()) << "OrgData value " << i;

    // Before any company is opened the connection is already valid and has its driver, but is
    // closed, so code may ask for it at any time.
    QSqlDatabase db = companyDb();
    EXPECT_TRUE(db.isValid());
    EXPECT_EQ(db.driverName(), QStringLiteral("QSQLITE"));
    EXPECT_FALSE(db.isOpen());
}

TEST_F(Globals, OrgDataFollowsTheOrganisationColumns)
{
    // The record holds the ORGANISATION row without its ID, column for column.
    const TableDef *org = schema::findTable(u"ORGANISATION");
    ASSERT_NE(org, nullptr);
    const auto &cols = OrgRecord::columns();
    // The one column more is the ID, which comes first in the table. Hence the shift below:
    // cols[0] is compared with org->columns[1].
    ASSERT_EQ(org->columns.size(), cols.size() + 1);
    for (size_t i = 0; i < cols.size(); ++i)
        EXPECT_EQ(cols[i], org->columns[i + 1].name) << cols[i].name();

    OrgRecord rec;
    rec.setValue(col::MONEY, QStringLiteral("EUR"));
    rec.setValue(col::NAME, QStringLiteral("Näidis OÜ"));
    // Setting a column the record does not have is ignored, and reading it gives a null value, as
    // an index of -1 or Count does.
    rec.setValue(col::ACCOUNT, QStringLiteral("not a column of the record"));
    EXPECT_EQ(rec.value(col::MONEY).toString(), QStringLiteral("EUR"));
    EXPECT_EQ(rec.at(OrgRecord::Count - 1).toString(), QStringLiteral("EUR"));
    EXPECT_EQ(rec.at(0).toString(), QStringLiteral("Näidis OÜ"));
    EXPECT_TRUE(rec.value(col::ACCOUNT).isNull());
    EXPECT_TRUE(rec.at(-1).isNull());
    EXPECT_TRUE(rec.at(OrgRecord::Count).isNull());
    rec.clear();
    for (int i = 0; i < OrgRecord::Count; ++i)
        EXPECT_TRUE(rec.at(i).isNull());
}

TEST_F(Globals, OpensACompanyFileAndClosesIt)
{
    TempCompany company;
    ASSERT_TRUE(company.ok());
    // No ID is given, so the read below, which asks for ID 1, relies on this being the first row
    // of the table.
    ASSERT_TRUE(company.exec(QStringLiteral("insert into SETTINGS (ENTRYNO, AUTOADDNO) values (7, '1')")));

    ASSERT_TRUE(openCompanyDb(company.path()));
    ASSERT_TRUE(companyDb().isOpen());
    {
        // The inner block ends the query before the close, since a QSqlQuery still alive would
        // keep the connection in use.
        QSqlQuery q(companyDb());
        ASSERT_TRUE(q.exec(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 7);
    }
    closeCompanyDb();
    EXPECT_FALSE(companyDb().isOpen());

    // Opening again after a close gives a working connection once more.
    ASSERT_TRUE(openCompanyDb(company.path()));
    QSqlQuery q(companyDb());
    EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from ACCOUNTS")));
}

TEST_F(Globals, OpeningAnotherFileReplacesTheOpenOne)
{
    TempCompany first;
    TempCompany second;
    ASSERT_TRUE(first.ok() && second.ok());
    // Only the second file has this client, so reading B below shows that the queries really go
    // there.
    ASSERT_TRUE(second.exec(QStringLiteral("insert into CLIENT (CLIENTID) values ('B')")));

    ASSERT_TRUE(openCompanyDb(first.path()));
    ASSERT_TRUE(openCompanyDb(second.path()));
    // Canonical paths are compared, so a symbolic link in the temporary folder's path makes no
    // difference.
    EXPECT_EQ(QFileInfo(companyDb().databaseName()).canonicalFilePath(), QFileInfo(second.path()).canonicalFilePath());
    QSqlQuery q(companyDb());
    ASSERT_TRUE(q.exec(QStringLiteral("select CLIENTID from CLIENT")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("B"));
}

TEST_F(Globals, AFileThatDoesNotOpenLeavesNoCompanyOpen)
{
    TempCompany company;
    ASSERT_TRUE(company.ok());
    const QString dir = company.dir();

    const QString missing = QDir(dir).filePath(QStringLiteral("puudub.db"));
    const QString notADatabase = QDir(dir).filePath(QStringLiteral("tekst.db"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("See ei ole andmebaas, vaid lihtsalt tekst, mis on piisavalt pikk.\n").repeated(20));
    }
    const QString folder = QDir(dir).filePath(QStringLiteral("kaust.db"));
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("kaust.db")));
    // The company's own file with its header or its first page overwritten.
    QFile source(company.path());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray books = source.readAll();
    const QString damagedHeader = QDir(dir).filePath(QStringLiteral("paiseta.db"));
    const QString damagedPage = QDir(dir).filePath(QStringLiteral("rikutud.db"));
    // An SQLite file starts with a 100-byte header, the first 16 bytes being its signature.
    // Overwriting bytes 0 to 15 makes the file no database at all. Overwriting 3996 bytes from 100
    // keeps the header and spoils the rest of the first 4096 bytes, so it is recognised but
    // damaged.
    for (const auto &[file, from, length] :
         {std::tuple{damagedHeader, 0, 16}, std::tuple{damagedPage, 100, books.size() > 4096 ? 3996 : 0}}) {
        QByteArray bytes = books;
        // As many bytes go in as come out, so the file keeps its size.
        bytes.replace(from, length, QByteArray(length, '\x5a'));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Both values go into one arg() call, which fills the places in a single pass, so a "%2"
    // inside a file name is left alone.
    const auto unread = [](const QString &file, const char *reason) {
        return QStringLiteral("Faili %1 ei saanud lugeda: %2").arg(file, QString::fromUtf8(reason));
    };

    // Each kind of unreadable file has its own reason in the message; an empty path fails without
    // any message.
    const struct {
        const char *what;
        QString path;
        QString failure;
    } cases[] = {
        {"empty path", QString(), QString()},
        {"missing file", missing, unread(missing, "faili pole olemas")},
        {"not a database", notADatabase, unread(notADatabase, "see ei ole andmebaas")},
        {"a damaged header", damagedHeader, unread(damagedHeader, "see ei ole andmebaas")},
        {"a damaged first page", damagedPage, unread(damagedPage, "andmebaas on rikutud")},
        {"a folder", folder, unread(folder, "see on kaust")},
    };
    // The intact company reads with status 0, so the nonzero statuses below are due to the damage.
    EXPECT_EQ(databaseReadStatus(company.path()), 0);
    for (const auto &c : cases) {
        // A company that was open before is closed by the attempt.
        ASSERT_TRUE(openCompanyDb(company.path())) << c.what;
        QString failure;
        EXPECT_FALSE(openCompanyDb(c.path, &failure)) << c.what;
        EXPECT_EQ(failure, c.failure) << c.what;
        if (!c.path.isEmpty()) {
            EXPECT_NE(databaseReadStatus(c.path), 0) << c.what;
        }
        EXPECT_FALSE(companyDb().isOpen()) << c.what;
        QSqlQuery q(companyDb());
        // A closed connection must also refuse statements, so nothing can still reach the company
        // that was open before.
        EXPECT_FALSE(q.exec(QStringLiteral("select 1 from SETTINGS"))) << c.what;
    }
    // The attempt never makes a file of its own.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(Globals, AFileWithoutTablesOpensAndItsStatementsFailWithTheirError)
{
    // The tables are never checked at opening: a statement on a missing one
    // fails with the database's error text, which its caller reports.
    TempCompany company;
    ASSERT_TRUE(company.ok());
    const QString empty = QDir(company.dir()).filePath(QStringLiteral("tyhi.db"));
    {
        // Opening for writing and closing again leaves a file of zero bytes, which SQLite accepts
        // as a database without tables.
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(openCompanyDb(empty));
    QSqlQuery q(companyDb());
    EXPECT_FALSE(q.exec(QStringLiteral("select AUTOADDNO from SETTINGS where ID = 1")));
    // The error text has to name the missing table, so that a caller's report shows what is wrong.
    EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("SETTINGS")));
}
