#pragma once

// What the PDF tools (poppler's and qpdf) read of a PDF file.

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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

// The words of a PDF with their boxes in points, as pdftotext -bbox reads
// them, in reading order.
struct PdfWord {
    QString text;
    double left = 0, top = 0, bottom = 0;
};
inline QList<PdfWord> pdfWords(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QList<PdfWord> words;
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (const auto &m : word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())))
        words.append(PdfWord{m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    return words;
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

// qpdf's verdict on a PDF's structure: "" when `qpdf --check` finds no
// fault, else what it says (its errors and warnings, or that it is missing).
inline QString qpdfCheck(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
        return QStringLiteral("qpdf is missing (scripts/install-deps.sh installs it)");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    if (!p.waitForFinished(60000))
        return QStringLiteral("qpdf did not finish");
    const QString said = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : said;
}
