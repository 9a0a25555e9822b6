#include "data/companycheck.h"

#include "data/schema.h"
#include "data/sql.h"

#include <QSet>

CompanyCheck checkCompanySchema(const QSqlDatabase &db)
{
    CompanyCheck out;
    for (const TableDef &table : schema::tables()) {
        const QString name = table.name.toString();
        sql::Query q(db);
        QSet<QString> present;
        // Names are the schema's own, never typed text; SQLite folds their case.
        if (!q.forEachRow({QStringLiteral("pragma table_info(\"%1\")").arg(name), {}},
                          [&] { present.insert(q.value(1).toString().toUpper()); })) {
            out.error = q.error();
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
