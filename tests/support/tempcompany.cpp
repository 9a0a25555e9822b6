/*
 * Makes SQLite company files for tests, runs statements and queries on them, and brings them into
 * states that ordinary SQL would not produce. The SQL given a file path goes through
 * withConnection, which picks the connection and hands it to a lambda, so a call leaves no
 * connection of its own open behind it. The constructors set the path and a success flag that the
 * other methods do not check. Two helpers rewrite the schema, one through sqlite_master and one by
 * building the table again, while the page damage finds its target by SQL and then writes the
 * file's bytes directly.
 */
#include "support/tempcompany.h"

#include "data/globals.h"
#include "data/schema.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QSqlDriver>
#include <sqlite3.h>

namespace {

// Runs f on a short-lived private connection to path; on the open company's
// own connection when that holds path, since the program keeps its open
// books to itself (a second connection would wait on its lock and fail).
template <typename F>
auto withConnection(const QString &path, F f)
{
    if (QSqlDatabase held = companyDbHolding(path); held.isValid())
        return f(held);
    const QString name = QStringLiteral("tempcompany-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Value-initialised, so when the file does not open f never runs and the caller gets false, an
    // empty list or an invalid variant, according to what f returns.
    decltype(f(std::declval<QSqlDatabase &>())) result{};
    {
        // The inner block ends the life of db before removeDatabase runs; Qt warns that a
        // connection is still in use when a handle to it is left.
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

// Turns each index into a partial one whose condition no row meets, inserts the row, then puts the
// first declarations back. SQLite updates a partial index only for rows that meet its condition,
// so the insert reaches the table alone, and restoring the text does not build the index again.
bool insertPastIndexes(const QString &file, const QString &table, const QString &insert)
{
    // Each step on a connection of its own, which reads the schema as the
    // step before left it; on the open company's own connection (the
    // program holds the books) the schema's version is moved on, so that it
    // reads the schema again.
    const auto run = [&](const QStringList &statements) {
        return withConnection(file, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            for (const QString &s : statements)
                if (!q.exec(s)) {
                    ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
                    return false;
                }
            return true;
        });
    };
    const QList<std::pair<QString, QString>> indexes = withConnection(file, [&](QSqlDatabase &db) {
        QList<std::pair<QString, QString>> out;
        QSqlQuery q(db);
        // Indexes that SQLite makes itself for a unique or primary key constraint have null sql,
        // so they are left out here and still receive the row.
        q.prepare(
            QStringLiteral("select name, sql from sqlite_master where type = 'index' and tbl_name = ? and sql is not null"));
        q.addBindValue(table);
        if (q.exec())
            while (q.next())
                out.append({q.value(0).toString(), q.value(1).toString()});
        return out;
    });
    if (indexes.isEmpty()) {
        ADD_FAILURE() << "no index on " << table.toStdString();
        return false;
    }
    // The suffix is always added to the text read at the start, not to what the schema holds now,
    // so an empty suffix restores the declaration. With schema version 7 before the first call,
    // that call writes 8 and the second 9.
    const auto withIndexSql = [&](const QString &suffix) {
        const qint64 version = withConnection(file, [](QSqlDatabase &db) {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("pragma schema_version")) && q.next() ? q.value(0).toLongLong() : qint64(-1);
        });
        QStringList statements{QStringLiteral("pragma writable_schema = on")};
        for (const auto &[name, sql] : indexes)
            statements << QStringLiteral("update sqlite_master set sql = '%1' where name = '%2'").arg(sql + suffix, name);
        statements << QStringLiteral("pragma schema_version = %1").arg(version + 1)
                   << QStringLiteral("pragma writable_schema = off");
        return version >= 0 && run(statements);
    };
    // The order matters: the insert has to run between the two rewrites, on a connection that has
    // read the "where 0" declarations.
    return withIndexSql(QStringLiteral(" where 0")) && run({insert}) && withIndexSql(QString());
}

bool redeclareId(const QString &file, const QString &table, const QString &id, const QString &options)
{
    return withConnection(file, [&](QSqlDatabase &db) { return redeclareId(db, table, id, options); });
}

bool redeclareId(const QSqlDatabase &db, const QString &table, const QString &id, const QString &options)
{
    QSqlQuery q(db);
    QStringList indexes;
    QString create;
    // The table and its indexes share tbl_name, so one query gives both. They are read before the
    // drop, which removes the indexes together with the table.
    q.prepare(QStringLiteral("select type, sql from sqlite_master where tbl_name = ? and sql is not null"));
    q.addBindValue(table);
    if (q.exec())
        while (q.next()) {
            if (q.value(0).toString() == u"table")
                create = q.value(1).toString();
            else
                indexes << q.value(1).toString();
        }
    const QString declared = QStringLiteral("ID integer primary key");
    if (!create.contains(declared, Qt::CaseInsensitive)) {
        ADD_FAILURE() << "no " << declared.toStdString() << " in " << create.toStdString();
        return false;
    }
    // Only the declaration's text changes: with id "ID int primary key", "create table T (ID
    // integer primary key, ..." becomes "create table T_UUS (ID int primary key, ...". The columns
    // keep their order, which the "select *" copy below relies on.
    create.replace(declared, id, Qt::CaseInsensitive);
    create.replace(QStringLiteral("create table %1 ").arg(table), QStringLiteral("create table %1_UUS ").arg(table),
                   Qt::CaseInsensitive);
    create += u' ' + options;
    QStringList statements{QStringLiteral("begin"), create, QStringLiteral("insert into %1_UUS select * from %1").arg(table),
                           QStringLiteral("drop table %1").arg(table),
                           QStringLiteral("alter table %1_UUS rename to %1").arg(table)};
    // The indexes come last because their names are free only after the old table is dropped, and
    // their sql names the table as it is called after the rename.
    statements << indexes << QStringLiteral("commit");
    for (const QString &s : std::as_const(statements))
        if (!q.exec(s)) {
            ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
            return false;
        }
    return true;
}

TempCompany::TempCompany()
{
    m_path = m_dir.filePath(QStringLiteral("company.db"));
    m_ok = m_dir.isValid() && execAll(schema::creationStatements());
}

TempCompany::TempCompany(const QString &templateFile)
{
    m_path = m_dir.filePath(QStringLiteral("company.db"));
    m_ok = m_dir.isValid() && QFile::copy(templateFile, m_path);
    // QFile::copy carries over the template's permissions, so a copy of a read-only template could
    // not be written without this.
    if (m_ok)
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

bool TempCompany::exec(const QString &sql) const { return execAll({sql}); }

// Stops at the first statement that fails. Those before it stay in effect unless the list opened a
// transaction of its own.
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

QList<QVariantList> TempCompany::rows(const QString &sql) const
{
    return withConnection(m_path, [&](QSqlDatabase &db) {
        QList<QVariantList> out;
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            qWarning("fixture query failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return out;
        }
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    });
}

QString TempCompany::dump() const
{
    return withConnection(m_path, [&](QSqlDatabase &db) {
        QString out;
        QSqlQuery q(db);
        for (const TableDef &t : schema::tables()) {
            // The name is written before the query, so a table that cannot be queried still shows
            // in the dump, as a name with no rows.
            out += t.name.toString() + u'\n';
            if (!q.exec(QStringLiteral("select * from %1 order by ID").arg(t.name.toString())))
                continue;
            // The record, once: made again for every value, it copies the whole row each time.
            const int columns = q.record().count();
            while (q.next()) {
                QStringList vals;
                // Null is spelled out to keep it apart from empty text: the values 1, empty and
                // null give "1||NULL".
                for (int i = 0; i < columns; ++i)
                    vals << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                out += vals.join(u'|') + u'\n';
            }
            // next() returns false both at the end of the rows and on a read error; only lastError
            // tells the two apart.
            if (q.lastError().isValid())
                out += QStringLiteral("(rows unreadable: %1)\n").arg(q.lastError().text());
        }
        return out;
    });
}

bool TempCompany::damageTablePage(const QString &table, double share) const
{
    struct Pages {
        int size = 0;
        QList<qint64> leaves; // in row order
    };
    const Pages pages = withConnection(m_path, [&](QSqlDatabase &db) {
        Pages p;
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("pragma page_size")) && q.next())
            p.size = q.value(0).toInt();
        // Ordering by path walks the b-tree from left to right, which is key order. If dbstat
        // cannot be queried the list stays empty and the check below reports it.
        q.prepare(QStringLiteral("select pageno from dbstat where name = ? and pagetype = 'leaf' order by path"));
        q.addBindValue(table);
        if (q.exec())
            while (q.next())
                p.leaves << q.value(0).toLongLong();
        return p;
    });
    if (pages.size <= 0 || pages.leaves.size() < 2) {
        ADD_FAILURE() << "table " << table.toStdString() << " has " << pages.leaves.size() << " pages of rows";
        return false;
    }
    const qsizetype last = pages.leaves.size() - 1;
    // Rounds to the nearest leaf, counted from 0, and keeps off the first. With 11 leaves last is
    // 10: a share of 0.9 gives 9.5, cut to 9, and a share of 0 gives 0, raised to 1.
    const qsizetype at = std::clamp(qsizetype(share * double(last) + 0.5), qsizetype(1), last);
    QFile file(m_path);
    // SQLite numbers pages from 1, so with pages of 4096 bytes page 3 starts at byte 8192.
    if (!file.open(QIODevice::ReadWrite) || !file.seek((pages.leaves[at] - 1) * pages.size)
        || file.write(QByteArray(pages.size, '\0')) != pages.size) {
        ADD_FAILURE() << "cannot write " << m_path.toStdString();
        return false;
    }
    // A new file change counter (and its copy that vouches for the page count)
    // makes every open connection drop the pages it holds in memory.
    file.seek(24);
    QByteArray counter = file.read(4);
    // The header keeps its numbers big-endian whatever the machine. The unsigned sum wraps from
    // the largest value to 0, which still differs from the old counter.
    const quint32 next = qFromBigEndian<quint32>(counter.constData()) + 1;
    qToBigEndian(next, counter.data());
    const bool ok = file.seek(24) && file.write(counter) == 4 && file.seek(92) && file.write(counter) == 4 && file.flush();
    if (!ok)
        ADD_FAILURE() << "cannot write " << m_path.toStdString();
    // A connection in exclusive locking mode (the open company's) never reads
    // the counter again: its unused pages are let go, so that it reads the
    // damaged page from the disk as a reopened one would.
    file.close();
    // The driver's handle is a QVariant holding a sqlite3 pointer, so constData points to that
    // pointer and has to be dereferenced once more.
    if (QSqlDatabase held = companyDbHolding(m_path); held.isValid())
        if (auto *handle = *static_cast<sqlite3 *const *>(held.driver()->handle().constData()))
            sqlite3_db_release_memory(handle);
    return ok;
}

// Reads the file without SQLite, so a comparison also covers what dump does not show, such as the
// header and free pages.
QByteArray TempCompany::bytes() const
{
    QFile f(m_path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
