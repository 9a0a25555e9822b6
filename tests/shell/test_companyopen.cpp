#include "companies/booksmark.h"
#include "data/companycheck.h"
#include "data/globals.h"
#include "data/schema.h"
#include "shell/companyopen.h"
#include "shellfixture.h"
#include "support/anotherprogram.h"
#include "support/tempcompany.h"
#include "ui/lookups.h"
#include "ui/messages.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

// Opening a file as the company: a file that is not a company database is
// refused and left as it was; company data that do not read leave no company open.

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs statements on a plain SQLite file of its own connection.
bool execOn(const QString &path, const QStringList &statements)
{
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString &s : statements)
            ok = ok && QSqlQuery(db).exec(s);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

class CompanyOpenTest : public ShellTest {
protected:
    void TearDown() override
    {
        CloseCompany();
        ShellTest::TearDown();
    }
    // Opens path and checks that it was refused with exactly message, that no
    // company is open and that the file kept every byte.
    void expectRefused(const QString &path, const QString &message, const char *what)
    {
        const QByteArray before = bytesOf(path);
        ScriptedDialogs boxes;
        EXPECT_FALSE(OpenCompany(path, QStringLiteral("Firma"))) << what;
        EXPECT_EQ(boxes.texts(), QStringList{message}) << what;
        EXPECT_TRUE(companyDbPath().isEmpty()) << what;
        EXPECT_TRUE(companyName().isEmpty()) << what;
        EXPECT_FALSE(companyDb().isOpen()) << what;
        EXPECT_EQ(companyTitle(), programTitle()) << what;
        EXPECT_EQ(bytesOf(path), before) << what;
    }
};

} // namespace

TEST_F(CompanyOpenTest, CompanyWhoseClientTableIsRenamedDoesNotOpen)
{
    TempCompany c;
    ASSERT_TRUE(c.exec("alter table CLIENT rename to CLIENT_VANA"));
    expectRefused(c.path(), notCompanyDatabaseText(c.path(), QStringLiteral("puudub tabel CLIENT")), "renamed");
}

TEST_F(CompanyOpenTest, FilesThatAreNoCompanyDatabaseAreRefusedAndLeftByteForByte)
{
    TempCompany dir;
    const QString foreign = dir.dir() + QStringLiteral("/muu.db");
    ASSERT_TRUE(execOn(foreign,
                       {QStringLiteral("create table NOTES (ID integer primary key, TEXT text)"),
                        QStringLiteral("insert into NOTES (TEXT) values ('teise programmi andmed')")}));
    const QString empty = dir.dir() + QStringLiteral("/tyhi.db");
    ASSERT_TRUE(writeFile(empty, QByteArray()));
    TempCompany shortColumns;
    ASSERT_TRUE(shortColumns.exec("alter table ITEMS drop column SACCOUNT"));
    const QString text = dir.dir() + QStringLiteral("/tekst.db");
    ASSERT_TRUE(writeFile(text, "see ei ole andmebaas, vaid tekst mitme reaga\n"));

    expectRefused(foreign, notCompanyDatabaseText(foreign, QStringLiteral("puudub tabel VERSION")), "foreign");
    expectRefused(empty, notCompanyDatabaseText(empty, QStringLiteral("puudub tabel VERSION")), "zero bytes");
    expectRefused(shortColumns.path(),
                  notCompanyDatabaseText(shortColumns.path(), QStringLiteral("tabelis ITEMS puudub veerg SACCOUNT")),
                  "column missing");
    expectRefused(text, companyOpenFailedText() + QStringLiteral("\nFaili %1 ei saanud lugeda: see ei ole andmebaas").arg(text),
                  "not SQLite");
    EXPECT_EQ(QFile(empty).size(), 0);
}

TEST_F(CompanyOpenTest, TablesThatDoNotReadShowTheDatabaseErrorAndOpenNoCompany)
{
    // CLIENT is a view whose table is gone: its columns cannot be read.
    TempCompany c;
    ASSERT_TRUE(c.execAll({"alter table CLIENT rename to CLIENT_VANA", "create view CLIENT as select * from CLIENT_VANA",
                           "drop table CLIENT_VANA"}));
    const QByteArray before = bytesOf(c.path());
    ScriptedDialogs boxes;
    EXPECT_FALSE(OpenCompany(c.path(), QStringLiteral("Firma")));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("[* "))) << boxes.texts().at(0).toStdString();
    EXPECT_TRUE(boxes.texts().at(0).contains(QStringLiteral("CLIENT_VANA"))) << boxes.texts().at(0).toStdString();
    EXPECT_TRUE(companyDbPath().isEmpty());
    EXPECT_FALSE(companyDb().isOpen());
    EXPECT_EQ(bytesOf(c.path()), before);
}

TEST_F(CompanyOpenTest, SchemaCheckOfOpenBooksSeesWhatChangedSince)
{
    // The open company's connection read the schema as it opened; a change
    // after, through it, is seen by the check. Another program's change is
    // refused while the program holds the books: the schema stays as read.
    const struct {
        const char *change;
        const char *missing;
    } cases[] = {
        {"insert into CLIENT (CLIENTID, NAME) values ('K1', 'Klient')", ""},
        {"alter table ITEMS drop column SACCOUNT", "tabelis ITEMS puudub veerg SACCOUNT"},
        {"alter table CLIENT rename to CLIENT_VANA", "puudub tabel CLIENT"},
    };
    for (const auto &c : cases) {
        TempCompany books;
        ASSERT_TRUE(OpenCompany(books.path(), QStringLiteral("Firma"))) << c.change;
        {
            AnotherProgram other(books.path());
            EXPECT_EQ(other.run(c.change), SQLITE_BUSY) << c.change;
        }
        CompanyCheck check = checkSchemaOfBooksAsLeft(companyDb());
        EXPECT_EQ(check.missing, QString()) << c.change;
        EXPECT_TRUE(check.error.isEmpty()) << c.change << ": " << check.error.toStdString();
        QSqlQuery q(companyDb());
        ASSERT_TRUE(q.exec(QString::fromLatin1(c.change))) << c.change;
        check = checkSchemaOfBooksAsLeft(companyDb());
        EXPECT_EQ(check.missing, QString::fromLatin1(c.missing)) << c.change;
        EXPECT_TRUE(check.error.isEmpty()) << c.change << ": " << check.error.toStdString();
        CloseCompany();
    }
}

// A generated column in the place of one the program writes takes no write:
// such books are refused as they open, as books lacking the column are,
// whether the program never had them or left them whole before another
// program changed them. Only books as the program left them are asked of
// SQLite's record of the schema, which cannot tell such a column.
TEST_F(CompanyOpenTest, BooksWhoseColumnIsGeneratedAreRefusedHoweverTheyCame)
{
    for (const bool leftBefore : {false, true}) {
        SCOPED_TRACE(leftBefore ? "left whole by the program before" : "never opened by the program");
        TempCompany c;
        if (leftBefore) {
            ASSERT_TRUE(OpenCompany(c.path(), QStringLiteral("Firma")));
            LeaveCompany();
            ASSERT_TRUE(booksAsLeft(c.path()));
        }
        ASSERT_TRUE(c.exec("alter table ITEMS drop column SACCOUNT"));
        ASSERT_TRUE(c.exec("alter table ITEMS add column SACCOUNT text as ('2000')"));
        expectRefused(c.path(), notCompanyDatabaseText(c.path(), QStringLiteral("tabelis ITEMS puudub veerg SACCOUNT")),
                      "generated");
    }
}

// Books another tool made whose table keeps its ID in a column of its own,
// not as SQLite's row number (a new row there would have no ID, or take
// another's), are refused as they open, naming the table, whether the
// program never had them, left them whole before another tool made the
// table again, or noted them as left while they were so (an earlier
// version's note, which the cheaper check of books as left reads).
TEST_F(CompanyOpenTest, BooksWhoseIdIsNoRowNumberAreRefusedHoweverTheyCame)
{
    const struct {
        const char *table;
        const char *id;
        const char *options;
    } declarations[] = {
        {"ITEMS", "ID integer", ""},
        {"ITEMS", "ID int primary key", ""},
        {"ITEMS", "ID integer primary key desc", ""},
        {"ITEMS", "ID integer primary key", "without rowid"},
        {"DOCHEADER", "ID integer", ""},
    };
    enum class Came { Never, LeftBefore, NotedSo };
    for (const auto &d : declarations) {
        const QString lack =
            QStringLiteral("tabeli %1 veerg ID ei ole rea number (integer primary key)").arg(QString::fromLatin1(d.table));
        for (const Came came : {Came::Never, Came::LeftBefore, Came::NotedSo}) {
            SCOPED_TRACE(std::string(d.table) + ": " + d.id + " " + d.options + ", " + std::to_string(int(came)));
            TempCompany c;
            if (came == Came::LeftBefore) {
                ASSERT_TRUE(OpenCompany(c.path(), QStringLiteral("Firma")));
                LeaveCompany();
                ASSERT_TRUE(booksAsLeft(c.path()));
            }
            ASSERT_TRUE(
                redeclareId(c.path(), QString::fromLatin1(d.table), QString::fromLatin1(d.id), QString::fromLatin1(d.options)));
            if (came == Came::NotedSo) {
                markBooksLeft(c.path());
                ASSERT_TRUE(booksAsLeft(c.path()));
            }
            expectRefused(c.path(), notCompanyDatabaseText(c.path(), lack), d.id);
        }
        // The open books' connection read the schema as they opened; the
        // table is made again after, through that connection (the program
        // holds its books: no other connection writes them meanwhile).
        TempCompany open;
        ASSERT_TRUE(OpenCompany(open.path(), QStringLiteral("Firma")));
        ASSERT_TRUE(
            redeclareId(companyDb(), QString::fromLatin1(d.table), QString::fromLatin1(d.id), QString::fromLatin1(d.options)));
        EXPECT_EQ(checkSchemaOfBooksAsLeft(companyDb()).missing, lack);
        CloseCompany();
    }
}

// Declared otherwise, an ID that is the row number all the same opens.
TEST_F(CompanyOpenTest, BooksWhoseIdIsTheRowNumberHoweverDeclaredOpen)
{
    for (const char *id : {"ID INTEGER PRIMARY KEY", "ID integer primary key asc", "ID integer primary key autoincrement"}) {
        SCOPED_TRACE(id);
        TempCompany c;
        ASSERT_TRUE(redeclareId(c.path(), QStringLiteral("ITEMS"), QString::fromLatin1(id)));
        for (const bool noted : {false, true}) {
            if (noted) {
                markBooksLeft(c.path());
            }
            ScriptedDialogs boxes;
            EXPECT_TRUE(OpenCompany(c.path(), QStringLiteral("Firma"))) << boxes.texts().join(u'|').toStdString();
            EXPECT_TRUE(checkCompanySchema(companyDb()).ok());
            EXPECT_TRUE(checkSchemaOfBooksAsLeft(companyDb()).ok());
            CloseCompany();
        }
    }
}

TEST(CompanySchema, NoColumnIsNamedAsSQLitesRowNumber)
{
    // SQLite finds these names in every table that has a row number, declared
    // or not: the schema check could not tell such a column missing.
    const QSet<QString> rowNumber{QStringLiteral("ROWID"), QStringLiteral("OID"), QStringLiteral("_ROWID_")};
    for (const TableDef &table : schema::tables())
        for (const ColumnDef &column : table.columns)
            EXPECT_FALSE(rowNumber.contains(column.name.toString().toUpper())) << table.name.toString().toStdString();
}

TEST_F(CompanyOpenTest, LookupThatDoesNotReadKeepsItsRowsAndSaysWhy)
{
    TempCompany c;
    ASSERT_TRUE(c.exec("insert into CLIENT (CLIENTID, NAME) values ('K1', 'Klient')"));
    ASSERT_TRUE(OpenCompany(c.path(), QStringLiteral("Firma")));
    ASSERT_EQ(clientLookup().GetCount(), 2);
    ASSERT_TRUE(QSqlQuery(companyDb()).exec(QStringLiteral("drop table CLIENT")));
    QString error;
    EXPECT_FALSE(refillLookup(LookupKind::Clients, companyDb(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("CLIENT"))) << error.toStdString();
    EXPECT_EQ(clientLookup().GetCount(), 2);
}

TEST_F(CompanyOpenTest, CompanyOpensWithTheEmptyClientRowFirst)
{
    TempCompany c;
    ASSERT_TRUE(c.exec("insert into CLIENT (CLIENTID, NAME) values ('K1', 'Klient')"));
    ScriptedDialogs boxes;
    ASSERT_TRUE(OpenCompany(c.path(), QStringLiteral("Firma")));
    EXPECT_TRUE(boxes.texts().isEmpty());
    ASSERT_EQ(clientLookup().GetCount(), 2);
    EXPECT_TRUE(clientLookup().Get(0, 0).toString().isEmpty());
    EXPECT_EQ(clientLookup().Get(1, 0).toString(), QStringLiteral("K1"));
}
