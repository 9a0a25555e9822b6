#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QUuid>

// A private connection to a company file for one test, removed with the
// object; options are the driver's connect options.
class DataConnection {
public:
    explicit DataConnection(const QString &path, const QString &options = QString())
        : m_name(QStringLiteral("datatest-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(options);
        m_db.open();
    }
    ~DataConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    DataConnection(const DataConnection &) = delete;
    DataConnection &operator=(const DataConnection &) = delete;

    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};
