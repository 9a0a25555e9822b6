#pragma once

// One input of the list fuzzer, shared by the fuzz target and the test that
// replays its corpus: the bytes read as the company list "Lodrek_dblist.xml"
// and as the template list "Lodrek_dbtlist.xml". The check gives the broken
// promise as text (empty when all held).

#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companies/templates.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace fuzzinput {

// What the list writer keeps of a text: XML cannot carry control characters
// other than tab.
inline QString writableText(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == u'\t')
            out += c;
    return out;
}

// folder: an empty folder the company list may be written into; it is made
// the current directory only while the numbering is checked.
inline QString listFaults(QByteArrayView bytes, const QString &folder)
{
    QStringList faults;
    const QByteArray data = bytes.toByteArray();

    // Every company read is written back and reads again unchanged (a list
    // the program writes must read, or saving it would lose companies).
    const CompanyListRead read = parseCompanyList(data);
    QList<CompanyEntry> kept;
    for (const CompanyEntry &e : read.entries)
        kept.append({writableText(e.id), writableText(e.name), writableText(e.file)});
    const QByteArray written = companyListBytes(read.entries);
    const CompanyListRead back = parseCompanyList(written);
    if (!back.ok())
        faults << QStringLiteral("written list does not read: ") + back.error;
    else if (back.entries != kept)
        faults << QStringLiteral("written list reads back other companies");
    else if (companyListBytes(back.entries) != written)
        faults << QStringLiteral("written list changes on a second round");

    // The template list reads no more rows than it holds elements.
    const TemplateListRead templates = parseTemplateList(data);
    if (templates.templates.size() > data.count("<"))
        faults << QStringLiteral("more templates than elements");

    // Saved unchanged, the list keeps its companies; a new company added to
    // it gets a plain file name no row names and no file on disk has.
    const QString previous = QDir::currentPath();
    if (QDir::setCurrent(folder)) {
        QFile list(kCompanyListFile);
        if (list.open(QIODevice::WriteOnly) && list.write(data) == data.size()) {
            list.close();
            CompanyListEdit edit;
            // A list that read saves back with every company it named.
            if (edit.load().isEmpty()) {
                const CompanyListEdit::SaveResult saved = edit.save();
                if (!saved.listWritten || !saved.warnings.isEmpty())
                    faults << QStringLiteral("unchanged list does not save: ") + saved.warnings.join(u',');
                else if (readCompanyList().entries != kept)
                    faults << QStringLiteral("saving the unchanged list lost or changed companies");
            }
            const int rows = edit.count();
            const int row = edit.addRow(QString());
            const QString file = edit.rows().at(row).file;
            if (!isPlainFileName(file) || QFile::exists(file))
                faults << QStringLiteral("new company file is not free: ") + file;
            for (int i = 0; i < rows; ++i)
                if (edit.rows().at(i).file == file)
                    faults << QStringLiteral("new company file is named by a row: ") + file;
        }
        list.remove();
        QDir::setCurrent(previous);
    }
    return faults.join(QLatin1String("; "));
}

} // namespace fuzzinput
