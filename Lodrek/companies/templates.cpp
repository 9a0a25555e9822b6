/*
 * Reads the list of template databases with the shared XML list code and turns each row into a
 * DbTemplate.
 */
#include "companies/templates.h"

#include "companies/companylist.h"

TemplateListRead parseTemplateList(const QByteArray &bytes)
{
    const XmlListRead read = parseXmlList(bytes, QStringLiteral("TemplateList"), QStringLiteral("DbTemplate"),
                                          {QStringLiteral("Name"), QStringLiteral("File")});
    TemplateListRead out;
    out.error = read.error;
    // Fields stand in the order asked for above: 0 is Name, 1 is File.
    for (const QStringList &row : read.rows)
        out.templates.append({row.at(0), row.at(1)});
    return out;
}

TemplateListRead readTemplateList(const QString &path)
{
    QByteArray bytes;
    TemplateListRead out;
    if (readListFile(path, bytes, out.error))
        return parseTemplateList(bytes);
    return out;
}
