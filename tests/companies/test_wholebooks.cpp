#include "companies/wholebooks.h"
#include "companyfiles.h"
#include "data/filekind.h"

#include <QDir>
#include <gtest/gtest.h>

// The check of whole books reads the file by itself, by a name SQLite takes
// as a URI: every name a company file may have reads as that file, and
// nothing is made beside it, whatever its journal mode.

using namespace companytest;

namespace {
class WholeBooks : public InFolder {};
} // namespace

TEST_F(WholeBooks, EveryFileNameReadsAsThatFile)
{
    for (const char *name : {"Lodrek0001.db", "a b.db", "kas?.db", "nr#1.db", "100%.db", "äri ÕÜ.db", "file:x.db"}) {
        const QString file = QString::fromUtf8(name);
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeBytes(file, readBytes(templateDb())));
        EXPECT_EQ(booksStatus(file), 0);
        // A file of another name beside it is not what is read.
        ASSERT_TRUE(writeBytes(file, QByteArray(8192, 'x')));
        EXPECT_EQ(booksStatus(file), kNotDatabase);
    }
}

TEST_F(WholeBooks, NothingIsMadeBesideBooksInAnyJournalMode)
{
    for (const char *mode : {"delete", "truncate", "persist", "wal"}) {
        SCOPED_TRACE(mode);
        const QString file = QStringLiteral("Lodrek0001.db");
        ASSERT_TRUE(writeBytes(file, readBytes(templateDb())));
        ASSERT_EQ(scalarOf(file, QStringLiteral("pragma journal_mode = %1").arg(QLatin1String(mode))).toString(),
                  QLatin1String(mode));
        const QStringList names = QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QByteArray bytes = readBytes(file);
        EXPECT_EQ(booksStatus(file), 0);
        EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), names);
        EXPECT_EQ(readBytes(file), bytes);
        for (const QString &n : names)
            QFile::remove(n);
    }
}
