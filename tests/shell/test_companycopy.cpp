#include "companies/booksmark.h"
#include "companies/companylistedit.h"
#include "companies/templates.h"
#include "shell/archiveprogress.h"
#include "shell/orgselect.h"
#include "shell/templatesdlg.h"
#include "copyway.h"
#include "test_company_support.h"
#include "ui/messages.h"
#include "shell/archiveprogress_fortests.h"

#include <QFileInfo>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

// A new company made in the selection ("Koopia" of a company, "Lisa" from a
// template) checks its source as whole books and copies it: long on large
// books, so it shows its progress in a window the user may cancel, as the
// restore does; a copy cancelled leaves nothing behind. The check reads the
// source alone: books kept in WAL mode keep their folder as it was.

using namespace companytest;

namespace {

const QString kCompany = QStringLiteral("Lodrek0001.db");

// Every name in the working folder, hidden ones too.
QStringList folderNames()
{
    return QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class CompanyCopy : public ShellFolder {};

struct Way {
    const char *what;
    std::function<void(ScriptedDialogs &)> make;
};

std::vector<Way> ways() { return {{"Koopia", copyFirstCompany}, {"Lisa", addFromTemplate}}; }

} // namespace

// The new company's progress shows, named, the bytes of the copy counted to
// the end; the copy is made.
TEST_F(CompanyCopy, EveryNewCompanyShowsItsProgress)
{
    listLargeCompany(kCompany);
    installTemplates();
    for (const Way &way : ways()) {
        SCOPED_TRACE(way.what);
        QStringList texts;
        qint64 lastDone = -1, lastTotal = -1;
        int checked = 0;
        archiveprogress::setTestHook([&](const QString &text, qint64 done, qint64 total) {
            texts << text;
            if (total != QFileInfo(kCompany).size())
                ++checked; // the check's steps, counted in SQLite's steps, not the file's bytes
            lastDone = done;
            lastTotal = total;
            return false;
        });
        const int rowsBefore = int(readCompanyList().entries.size());
        ScriptedDialogs dialogs;
        way.make(dialogs);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
        const QString made = QString::asprintf("Lodrek%04d.db", rowsBefore + 1);
        texts.removeDuplicates();
        EXPECT_EQ(texts, QStringList{QStringLiteral("Loon ettevõtte andmebaasi ") + made});
        EXPECT_GT(lastTotal, 0);
        EXPECT_EQ(lastDone, lastTotal);
        if (QString::fromLatin1(way.what) == QLatin1String("Koopia")) {
            EXPECT_GT(checked, 0); // large books: the check shows its progress too
            EXPECT_EQ(readBytes(made), readBytes(kCompany));
        }
        EXPECT_EQ(readCompanyList().entries.size(), rowsBefore + 1);
    }
}

// Cancelled at its first step (in the check of large books) or at its last
// (the copy written, not yet in place): no file, no row, nothing said.
TEST_F(CompanyCopy, ACancelledCopyLeavesNothingBehind)
{
    listLargeCompany(kCompany);
    installTemplates();
    for (const Way &way : ways()) {
        for (const bool atFirst : {true, false}) {
            SCOPED_TRACE(std::string(way.what) + (atFirst ? ", at the first step" : ", at the last step"));
            const QStringList names = folderNames();
            const QByteArray list = readBytes(kCompanyListFile);
            archiveprogress::setTestHook(
                [atFirst](const QString &, qint64 done, qint64 total) { return atFirst || (total > 0 && done == total); });
            ScriptedDialogs dialogs;
            way.make(dialogs);
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
            EXPECT_EQ(folderNames(), names);
            EXPECT_EQ(readBytes(kCompanyListFile), list);
            OrgSelectDlg again;
            EXPECT_EQ(again.gridCtrl.GetCount(), 1);
        }
    }
}

// Books kept in WAL mode, not open: "Koopia" reads them and leaves their
// folder as it was, no log nor its index made beside them: the copy and the
// list that names it are all that is new.
TEST_F(CompanyCopy, CopyOfBooksInWalModeLeavesTheSourceFolderAsItWas)
{
    ASSERT_TRUE(writeBytes(kCompany, readBytes(templateDb())));
    ASSERT_TRUE(execSql(kCompany, QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Logiga')")));
    ASSERT_EQ(scalarOf(kCompany, QStringLiteral("pragma journal_mode = wal")).toString(), QStringLiteral("wal"));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), kCompany}}));
    const QStringList before = folderNames();
    ASSERT_EQ(before, QStringList({kCompany, kCompanyListFile}));
    const QByteArray bytes = readBytes(kCompany);

    ScriptedDialogs dialogs;
    copyFirstCompany(dialogs);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
    const QString copy = QStringLiteral("Lodrek0002.db");
    // The copy checked whole is noted so.
    EXPECT_EQ(folderNames(), QStringList({kCompany, copy, kCompanyListFile, kBooksMarkFile}));
    EXPECT_EQ(readBytes(kCompany), bytes);
    EXPECT_EQ(readBytes(copy), bytes);
    EXPECT_EQ(readCompanyList().entries.size(), 2);
}
