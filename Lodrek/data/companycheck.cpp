#include "data/companycheck.h"

#include "data/schema.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

CompanyCheck checkCompanySchema(const QSqlDatabase &db)
{
    CompanyCheck out;
    for (const TableDef &table : schema::tables()) {
        const QString name = table.name.toString();
        QSqlQuery q(db);
        // Names are the schema's own, never typed text; SQLite folds their case.
        if (!q.exec(QStringLiteral("pragma table_info(\"%1\")").arg(name))) {
            out.error = q.lastError().text();
            return out;
        }
        QSet<QString> present;
        while (q.next())
            present.insert(q.value(1).toString().toUpper());
        if (q.lastError().isValid()) {
            out.error = q.lastError().text();
            return out;
        }
        if (present.isEmpty()) {
            out.missing = QStringLiteral("puudub tabel ") + name;
            return out;
        }
        for (const ColumnDef &column : table.columns) {
            const QString c = column.name.toString();
            if (!present.contains(c.toUpper())) {
                out.missing = QStringLiteral("tabelis %1 puudub veerg %2").arg(name, c);
                return out;
            }
        }
    }
    return out;
}
