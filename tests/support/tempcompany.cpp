#include "support/tempcompany.h"

#include "data/schema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

// Runs f on a short-lived private connection to path.
template <typename F>
auto withConnection(const QString &path, F f)
{
    const QString name = QStringLiteral("tempcompany-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    decltype(f(std::declval<QSqlDatabase &>())) result{};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open())
            result = f(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

TempCompany::TempCompany()
{
    m_path = m_dir.filePath(QStringLiteral("company.db"));
    m_ok = m_dir.isValid() && execAll(schema::creationStatements());
}

TempCompany::TempCompany(const QString &templateFile)
{
    m_path = m_dir.filePath(QStringLiteral("company.db"));
    m_ok = m_dir.isValid() && QFile::copy(templateFile, m_path);
    if (m_ok)
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

bool TempCompany::exec(const QString &sql) const { return execAll({sql}); }

bool TempCompany::execAll(const QStringList &sql) const
{
    return withConnection(m_path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        for (const QString &s : sql) {
            if (!q.exec(s)) {
                qWarning("fixture statement failed: %s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                return false;
            }
        }
        return true;
    });
}

QVariant TempCompany::scalar(const QString &sql) const
{
    return withConnection(m_path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            return q.value(0);
        return QVariant();
    });
}

QString TempCompany::dump() const
{
    return withConnection(m_path, [&](QSqlDatabase &db) {
        QString out;
        QSqlQuery q(db);
        for (const TableDef &t : schema::tables()) {
            out += t.name.toString() + u'\n';
            if (!q.exec(QStringLiteral("select * from %1 order by ID").arg(t.name.toString())))
                continue;
            while (q.next()) {
                QStringList vals;
                for (int i = 0; i < q.record().count(); ++i)
                    vals << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                out += vals.join(u'|') + u'\n';
            }
        }
        return out;
    });
}
