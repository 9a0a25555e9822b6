#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

// The program's sources, and the tests', as tests that read them for a rule
// see them: each file with its code alone.

// The source with its comments and its string and character literals blanked
// out (line breaks kept, so line numbers stay), leaving only code to match.
inline QString codeOnly(const QString &source)
{
    QString out = source;
    const qsizetype n = source.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < n; ++i)
            if (out[i] != u'\n')
                out[i] = u' ';
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            const qsizetype end = source.indexOf(u'\n', i);
            blank(i, end < 0 ? n : end);
            i = end < 0 ? n : end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? n : end + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'R' && next == u'"' && (i == 0 || !(source[i - 1].isLetterOrNumber() || source[i - 1] == u'_'))) {
            // R"delim( ... )delim"
            const qsizetype open = source.indexOf(u'(', i + 2);
            const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = open < 0 ? -1 : source.indexOf(close, open);
            const qsizetype stop = end < 0 ? n : end + close.size();
            blank(i, stop);
            i = stop;
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && source[i - 1].isDigit()))) {
            qsizetype j = i + 1;
            while (j < n && source[j] != c && source[j] != u'\n')
                j += source[j] == u'\\' ? 2 : 1;
            blank(i, j + 1);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

struct ProgramSource {
    QString file; // relative to its tree's folder (Lodrek/, tests/)
    QString code; // codeOnly of its text
};

// Every .cpp and .h under folder of the source tree ("Lodrek", "tests"); a
// file that does not read fails the test.
inline QList<ProgramSource> sourcesUnder(const QString &folder)
{
    QList<ProgramSource> sources;
    const QDir root(QStringLiteral(LODREK_SOURCE_DIR "/") + folder);
    EXPECT_TRUE(root.exists()) << root.path().toStdString();
    QDirIterator it(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        sources.append({root.relativeFilePath(path), codeOnly(QString::fromUtf8(f.readAll()))});
    }
    return sources;
}

// Every .cpp and .h under Lodrek/.
inline QList<ProgramSource> programSources() { return sourcesUnder(QStringLiteral("Lodrek")); }
