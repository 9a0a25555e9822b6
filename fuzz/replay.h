#pragma once

// Replays the corpus of a fuzz target in the test build: every kept case
// goes through the target's own check, which must find nothing.

#include <QDirIterator>
#include <QFile>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace fuzzinput {

// Runs check on every file of fuzz/corpus/<target>; returns how many ran.
inline int replayCorpus(const char *target, const std::function<QString(QByteArrayView)> &check)
{
    const QString dir = QStringLiteral(LODREK_SOURCE_DIR "/fuzz/corpus/") + QString::fromLatin1(target);
    EXPECT_TRUE(QFileInfo(dir).isDir()) << qPrintable(dir);
    int files = 0;
    QDirIterator it(dir, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << qPrintable(f.fileName());
            continue;
        }
        const QByteArray bytes = f.readAll();
        const QString fault = check(bytes);
        EXPECT_TRUE(fault.isEmpty()) << qPrintable(f.fileName()) << ": " << qPrintable(fault);
        ++files;
    }
    return files;
}

} // namespace fuzzinput
