#include "companies/booksmark.h"
#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companies/importdb.h"
#include "companies/archiveshared.h"
#include "companies/restore.h"
#include "companies/stagedbooks.h"
#include "companies/templates.h"
#include "companyfiles.h"
#include "waysin.h"
#include "data/savefile.h"
#include "../../fuzz/archive_input.h"

// The files the program keeps for itself in its folder of books are no
// company's: no list or archive puts books in their place, nor is one read,
// copied or removed as a company's books.

using namespace companytest;

namespace {

using fuzzinput::Told;

// Names of the program's own files and of what is named after them, as a
// list or an archive brought from elsewhere may spell them: in another case,
// with a trailing dot (one file on a disk that folds them), with a letter
// whose case folds to ASCII (KELVIN SIGN), a side file, a kept copy, a
// writer's temporary file and a task's staging folder.
QStringList programNames()
{
    return {kSettingsFile,
            QStringLiteral("lodrek.CFG"),
            QStringLiteral("Lodrek.cfg."),
            QStringLiteral("Lodrek.cfg-wal"),
            kFolderLockFile,
            QStringLiteral("Lodrek.loc\u212A"),
            kBooksMarkFile,
            kTemplateListFile,
            QStringLiteral("LODREK_DBLIST.XML"),
            QStringLiteral("Lodrek_dblist.xml-journal"),
            QStringLiteral("Lodrek_dblist.xml.vigane-20261217-101010"),
            QStringLiteral(".Lodrek.cfg.lodrek-tmp-Ab12Cd"),
            QStringLiteral(".Lodrek0001.db.lodrek-tmp-Ab12Cd"),
            QStringLiteral(".Lodrek-import-Ab12Cd"),
            QStringLiteral("tyhi.db"),
            QStringLiteral("TYHI.DB"),
            QStringLiteral("tyhi.db "),
            QStringLiteral("tyhi.db-journal"),
            QStringLiteral("t\u00fchi.db"),
            QStringLiteral("Tu\u0308hi.DB")};
}

// Those an archive carries: its names are of the code page the archive
// keeps, which holds no KELVIN SIGN.
QStringList archivedNames()
{
    QStringList names = programNames();
    names.removeAll(QStringLiteral("Lodrek.loc\u212A"));
    names.removeAll(QStringLiteral("Tu\u0308hi.DB"));
    return names;
}

// A file the program's writers take for what a crash left of a write, and
// remove from the folder as they write there: none is made for a test.
bool leftoverName(const QString &name) { return isTemporaryFileName(name); }

// What an import says of an archive that holds an entry name: a journal of
// the company list refuses the archive whole, which would play it into the
// list.
QString refusalOfEntry(const QString &name)
{
    return sideFileOwner(name) == kCompanyListFile ? archivetext::unsafeEntry(name) : QString();
}

// The folder holds the templates a new company is made from, named by the
// template list; one more template lies in a folder of its own, whose name
// is free for books here.
class ProgramFiles : public InFolder {
protected:
    void SetUp() override
    {
        InFolder::SetUp();
        writeTemplateList();
    }
    // Made again by each case: one case writes over the list or removes it.
    static void writeTemplateList()
    {
        ASSERT_TRUE(writeBytes(kTemplateListFile,
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TemplateList>"
                               "<DbTemplate><Name>T\xc3\xbchi ettev\xc3\xb5te</Name><File>tyhi.db</File></DbTemplate>"
                               "<DbTemplate><Name>T\xc3\xbchi 2</Name><File>./t\xc3\xbchi.db</File></DbTemplate>"
                               "<DbTemplate><Name>Mujal</Name><File>mallid/muu.db</File></DbTemplate>"
                               "</TemplateList>\n"));
    }
};
class ProgramFileNames : public ProgramFiles {};

} // namespace

TEST_F(ProgramFileNames, AreNoCompanysFileWhateverTheirSpelling)
{
    for (const QString &name : programNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(isProgramFileName(name));
        EXPECT_FALSE(isPlainFileName(name));
        EXPECT_FALSE(isCompanyFileName(name));
    }
    // The company list is a plain name, taken as the list, never as books.
    EXPECT_TRUE(isProgramFileName(kCompanyListFile));
    EXPECT_TRUE(isPlainFileName(kCompanyListFile));
    EXPECT_FALSE(isCompanyFileName(kCompanyListFile));
    for (const char *name :
         {"Lodrek0001.db", "Lodrek.db", "Firma Lodrek.cfg.db", "Lodrek0001.db-varu", "Lodrek_muu.xml", "muu.db", "mallid.db"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isProgramFileName(QString::fromUtf8(name)));
        EXPECT_TRUE(isCompanyFileName(QString::fromUtf8(name)));
    }
}

// A task reads the template list once, as it begins: what it refuses holds
// for the whole task, and the next task refuses what the list names then.
TEST_F(ProgramFileNames, EachTaskRefusesTheTemplatesTheListNamesAsItBegins)
{
    const QString uus = QStringLiteral("uus.db");
    const QString tyhi = QStringLiteral("tyhi.db");
    const QByteArray changed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TemplateList>"
                               "<DbTemplate><Name>Uus</Name><File>uus.db</File></DbTemplate></TemplateList>\n";
    {
        const TaskFileNames task;
        EXPECT_TRUE(isProgramFileName(tyhi));
        ASSERT_TRUE(writeBytes(kTemplateListFile, changed));
        EXPECT_TRUE(isProgramFileName(tyhi));
        EXPECT_FALSE(isProgramFileName(uus));
        {
            const TaskFileNames inner; // a task's step that is a task of its own
            EXPECT_TRUE(isProgramFileName(tyhi));
            EXPECT_FALSE(isCompanyFileName(tyhi));
        }
        ASSERT_TRUE(QFile::remove(kTemplateListFile));
        EXPECT_TRUE(isProgramFileName(tyhi));
        ASSERT_TRUE(writeBytes(kTemplateListFile, changed));
    }
    // Outside a task every call reads the list.
    EXPECT_FALSE(isProgramFileName(tyhi));
    EXPECT_TRUE(isProgramFileName(uus));
    {
        const TaskFileNames next;
        EXPECT_FALSE(isProgramFileName(tyhi));
        EXPECT_TRUE(isProgramFileName(uus));
        EXPECT_FALSE(isCompanyFileName(uus));
    }
    writeTemplateList();
    EXPECT_TRUE(isProgramFileName(tyhi));
    EXPECT_FALSE(isProgramFileName(uus));
}

// An archive whose list names one of them as a company's file is refused,
// naming it, with nothing imported.
TEST_F(ProgramFiles, ImportOfAnArchiveListingOneAsBooksChangesNothing)
{
    ASSERT_TRUE(seedBooks(QStringLiteral("Lodrek0001.db")));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")}}));
    ASSERT_TRUE(writeBytes(kSettingsFile, "seaded"));
    const QByteArray books = companyBooks(QStringLiteral("Võõras"));
    for (const QString &name : archivedNames() + QStringList{kCompanyListFile}) {
        SCOPED_TRACE(name.toStdString());
        writeTemplateList();
        const QByteArray list =
            companyListBytes({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")},
                              {QStringLiteral("0002"), QStringLiteral("Kaks"), name}});
        QList<std::pair<QString, QByteArray>> entries{{kCompanyListFile, list},
                                                      {QStringLiteral("Lodrek0001.db"), companyBooks(QStringLiteral("Üks"))}};
        if (name != kCompanyListFile) {
            entries.append({name, books});
        }
        makeArchive(QStringLiteral("../b.zip"), entries);
        const auto before = snapshot(dir());
        Told told;
        EXPECT_EQ(ImportFromArchive(QStringLiteral("../b.zip"), told.io()), ImportResult::Unchanged);
        const QString said = refusalOfEntry(name).isEmpty() ? companytext::unsafeName(name) : refusalOfEntry(name);
        EXPECT_TRUE(told.texts().contains(said)) << told.texts().join(u'|').toStdString();
        EXPECT_EQ(snapshot(dir()), before);
    }
}

// A file of the archive beside the books under one of those names is left
// out with a word: the file the program keeps there stays.
TEST_F(ProgramFiles, ImportLeavesOutAFileBesideTheBooksNamedSo)
{
    ASSERT_TRUE(writeCompanyList({}));
    for (const QString &name : archivedNames()) {
        SCOPED_TRACE(name.toStdString());
        writeTemplateList();
        const QString own = leftoverName(name) ? QString() : QStringLiteral("oma ") + name;
        if (!own.isEmpty()) {
            ASSERT_TRUE(writeBytes(name, own.toUtf8()));
        }
        makeArchive(QStringLiteral("../b.zip"), {{kCompanyListFile, companyListBytes({})}, {name, "arhiivist"}});
        Told told;
        const QString refusal = refusalOfEntry(name);
        EXPECT_EQ(ImportFromArchive(QStringLiteral("../b.zip"), told.io()),
                  refusal.isEmpty() ? ImportResult::Imported : ImportResult::Unchanged);
        const QString said = refusal.isEmpty()
            ? withWriteFailure(QStringLiteral("Faili %1 varukoopiast ei imporditud").arg(name), archivetext::unsafeEntry(name))
            : refusal;
        EXPECT_TRUE(told.texts().contains(said)) << told.texts().join(u'|').toStdString();
        EXPECT_EQ(readBytes(name), own.toUtf8());
        QFile::remove(name);
    }
}

// A list that names one of them as a company's file never has it restored
// over, copied as books or removed as a company's: each way names it.
TEST_F(ProgramFiles, ListNamingOneIsRefusedByEveryWay)
{
    const QByteArray books = companyBooks(QStringLiteral("Arhiivis"));
    for (const QString &name : archivedNames() + QStringList{kCompanyListFile}) {
        SCOPED_TRACE(name.toStdString());
        writeTemplateList();
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("0002"), QStringLiteral("Kaks"), name}}));
        const QByteArray list = readBytes(kCompanyListFile);
        makeArchive(QStringLiteral("../b.zip"), {{kCompanyListFile, list}, {name, books}});
        if (name != kCompanyListFile && !leftoverName(name)) {
            ASSERT_TRUE(writeBytes(name, "oma"));
        }
        const auto before = snapshot(dir());
        const auto kept = [&] { EXPECT_EQ(snapshot(dir()), before); };

        struct Way {
            const char *what;
            std::function<QStringList()> run;
        };
        const QList<Way> ways{
            {"Kõik", [] { return restoreAllSays(QStringLiteral("../b.zip")); }},
            {"Praegune", [&name] { return restoreOneSays(QStringLiteral("../b.zip"), name); }},
            {"Kustuta",
             [] {
                 CompanyListEdit edit;
                 edit.load();
                 edit.markDeleted(0);
                 const CompanyListEdit::SaveResult saved = edit.save();
                 // The row goes; the file stays.
                 EXPECT_TRUE(readCompanyList().entries.isEmpty());
                 return saved.warnings;
             }},
        };
        for (const Way &way : ways) {
            SCOPED_TRACE(way.what);
            EXPECT_TRUE(way.run().contains(companytext::unsafeName(name)));
            if (QString(QLatin1String(way.what)) == QStringLiteral("Kustuta")) {
                if (name != kCompanyListFile) {
                    EXPECT_EQ(readBytes(name), before.value(name));
                }
                ASSERT_TRUE(writeBytes(kCompanyListFile, list));
            } else {
                kept();
            }
        }
        CompanyListEdit copy;
        copy.load();
        EXPECT_EQ(copy.addCopy(0), -1) << "Koopia";
        if (name != kCompanyListFile)
            QFile::remove(name);
    }
}
