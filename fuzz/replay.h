#pragma once

// Replays the corpus of a fuzz target in the test build: every kept case
// goes through the target's own check, which must find nothing.

#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace fuzzinput {

// The files of fuzz/corpus/<target>, by name.
inline QStringList corpusFiles(const char *target)
{
    const QString dir = QStringLiteral(LODREK_SOURCE_DIR "/fuzz/corpus/") + QString::fromLatin1(target);
    EXPECT_TRUE(QFileInfo(dir).isDir()) << qPrintable(dir);
    QStringList files;
    QDirIterator it(dir, QDir::Files);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// Runs check on every file of fuzz/corpus/<target>, or on every shards-th
// file from the shard-th on (a large corpus replayed in parts, each a test
// of its own); returns how many ran.
inline int replayCorpus(const char *target, const std::function<QString(QByteArrayView)> &check, int shard = 0, int shards = 1)
{
    const QStringList files = corpusFiles(target);
    int ran = 0;
    for (qsizetype i = shard; i < files.size(); i += shards) {
        QFile f(files.at(i));
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << qPrintable(f.fileName());
            continue;
        }
        const QByteArray bytes = f.readAll();
        const QString fault = check(bytes);
        EXPECT_TRUE(fault.isEmpty()) << qPrintable(f.fileName()) << ": " << qPrintable(fault);
        ++ran;
    }
    return ran;
}

} // namespace fuzzinput
