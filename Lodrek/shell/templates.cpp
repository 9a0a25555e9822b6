/*
 * Reads the list of database templates from XML into name and file pairs, with an error text
 * beside them.
 */
#include "shell/templates.h"

#include "shell/companylist.h"

#include <QFile>

TemplateListRead parseTemplateList(const QByteArray &bytes)
{
    const XmlListRead read = parseXmlList(bytes, QStringLiteral("TemplateList"), QStringLiteral("DbTemplate"),
                                          {QStringLiteral("Name"), QStringLiteral("File")});
    TemplateListRead out;
    out.error = read.error;
    // Each row holds its fields in the order asked for above: Name, then File.
    for (const QStringList &row : read.rows)
        out.templates.append({row.at(0), row.at(1)});
    return out;
}

TemplateListRead readTemplateList(const QString &path)
{
    QFile file(path);
    // A missing file is an empty list without an error; only a file that exists but cannot be
    // opened is reported.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        TemplateListRead out;
        out.error = QStringLiteral("Faili ei õnnestunud avada") + path;
        return out;
    }
    return parseTemplateList(file.readAll());
}
