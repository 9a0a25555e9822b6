#pragma once

#include <QList>
#include <QString>

// The template list "Lodrek_dbtlist.xml": the template databases a new
// company can be made from, in the order offered. The program only reads it.

inline const QString kTemplateListFile = QStringLiteral("Lodrek_dbtlist.xml");

struct DbTemplate {
    QString name; // shown to the user
    QString file; // copied byte for byte as the new company's database
    bool operator==(const DbTemplate &) const = default;
};

struct TemplateListRead {
    QList<DbTemplate> templates;
    QString error; // the parse error; the templates read before it stay
    bool ok() const { return error.isEmpty(); }
};

TemplateListRead parseTemplateList(const QByteArray &bytes);
// A missing file gives no template and no error.
TemplateListRead readTemplateList(const QString &path = kTemplateListFile);
