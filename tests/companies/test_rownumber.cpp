#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companyfiles.h"
#include "support/tempcompany.h"
#include "waysin.h"

// Books another tool made whose table keeps its ID in a column of its own,
// not as SQLite's row number: the program finds and tells apart its rows by
// that number, so a new row there would have no ID or take another's. No
// way in takes them; each names the table and leaves the books as they were.

using namespace companytest;

namespace {

struct Declaration {
    const char *table;
    const char *id;
    const char *options;
    bool rowNumber; // the ID is the row number all the same
};

const Declaration kDeclarations[] = {
    {"ITEMS", "ID integer", "", false},
    {"ITEMS", "ID int primary key", "", false},
    {"ITEMS", "ID integer primary key desc", "", false},
    {"ITEMS", "ID integer primary key", "without rowid", false},
    {"CLIENT", "ID integer", "", false},
    {"ITEMS", "ID INTEGER PRIMARY KEY", "", true},
    {"ITEMS", "ID integer primary key asc", "", true},
    {"ITEMS", "ID integer primary key autoincrement", "", true},
};

std::string what(const Declaration &d) { return std::string(d.table) + ": " + d.id + " " + d.options; }

// The bytes of a company's books whose table is declared so by another tool.
QByteArray declaredBooks(const Declaration &d)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("muu.db"));
    EXPECT_TRUE(seedBooks(file));
    EXPECT_TRUE(execSql(file, QStringLiteral("insert into ITEMS (ITEMID, NAME) values ('KAUP', 'Kaup')")));
    EXPECT_TRUE(redeclareId(file, QString::fromLatin1(d.table), QString::fromLatin1(d.id), QString::fromLatin1(d.options)));
    return readBytes(file);
}

QString lackText(const Declaration &d)
{
    return QStringLiteral("tabeli %1 veerg ID ei ole rea number (integer primary key)").arg(QString::fromLatin1(d.table));
}

class RowNumber : public InFolder {};

} // namespace

// Every way that takes books from elsewhere: an import, a restore of all
// companies ("Kõik") and of the one ("Praegune"), a copy ("Koopia") and a
// new company from a template ("Lisa").
TEST_F(RowNumber, BooksWhoseIdIsNoRowNumberAreRefusedByEveryWayIn)
{
    const QByteArray own = companyBooks(QStringLiteral("Oma"));
    for (const Declaration &d : kDeclarations) {
        SCOPED_TRACE(what(d));
        const QByteArray foreign = declaredBooks(d);
        ASSERT_FALSE(foreign.isEmpty());
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), own));
        ASSERT_TRUE(writeBytes(QStringLiteral("muu.db"), foreign));
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")},
                                      {QStringLiteral("0002"), QStringLiteral("Muu"), QStringLiteral("muu.db")}}));
        makeArchive(QStringLiteral("../b.zip"),
                    {{kCompanyListFile,
                      companyListBytes({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")}})},
                     {QStringLiteral("Lodrek0001.db"), foreign}});
        struct Way {
            const char *name;
            std::function<QStringList()> run;
            QString made; // the file the way writes when it takes the books
        };
        const QList<Way> ways{
            {"import", [] { return importSays(QStringLiteral("../b.zip")); }, QStringLiteral("Lodrek0001.db")},
            {"Kõik", [] { return restoreAllSays(QStringLiteral("../b.zip")); }, QStringLiteral("Lodrek0001.db")},
            {"Praegune", [] { return restoreOneSays(QStringLiteral("../b.zip"), QStringLiteral("Lodrek0001.db")); },
             QStringLiteral("Lodrek0001.db")},
            {"Koopia",
             [] {
                 CompanyListEdit list;
                 list.load();
                 list.addCopy(1);
                 return list.save().warnings;
             },
             QStringLiteral("Lodrek0003.db")},
            {"Lisa",
             [] {
                 CompanyListEdit list;
                 list.load();
                 list.addRow(QStringLiteral("muu.db"));
                 return list.save().warnings;
             },
             QStringLiteral("Lodrek0003.db")},
        };
        for (const Way &way : ways) {
            SCOPED_TRACE(way.name);
            const auto before = snapshot(dir());
            const QString said = way.run().join(u'\n');
            if (d.rowNumber) {
                EXPECT_EQ(readBytes(way.made), foreign) << said.toStdString();
            } else {
                EXPECT_TRUE(said.contains(lackText(d))) << said.toStdString();
                EXPECT_EQ(snapshot(dir()), before);
            }
            ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), own));
            ASSERT_TRUE(writeBytes(QStringLiteral("muu.db"), foreign));
            QFile::remove(QStringLiteral("Lodrek0003.db"));
            ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")},
                                          {QStringLiteral("0002"), QStringLiteral("Muu"), QStringLiteral("muu.db")}}));
        }
    }
}
