#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Text of a PDF as poppler's pdftotext reads it (physical layout), page by
// page separated by form feeds; empty when the tool fails.
inline QString pdfText(const QString &path, bool layout = true)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << path << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdfinfo's "Page size" line of the first page, e.g. "595.2 x 841.8 pts".
inline QString pdfPageSize(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(60000))
        return {};
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).trimmed().section(QLatin1String(" ("), 0, 0);
    return {};
}

// A body that fills exactly `pages` A4 pages without a header: rows of a
// borderless table, each row one line of size-2 text.
inline QString rowsBody(int rows)
{
    QString body = QStringLiteral("[2 {{1:1~ ");
    for (int i = 0; i < rows; ++i)
        body += QStringLiteral("Rida %1:: [> %2,00]").arg(i + 1).arg(i) + (i + 1 < rows ? QStringLiteral(":: ") : QString());
    body += QStringLiteral("}}]");
    return body;
}
