#pragma once

#include <QString>
#include <QTemporaryDir>

// A company database file made from the schema's creation statements in a
// private temporary folder, removed with the object.
class TempCompany {
public:
    TempCompany();
    explicit TempCompany(const QString &templateFile); // byte copy of a built template

    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    bool ok() const { return m_ok; }

    // Runs statements on a private connection (not on companyDb); for fixtures.
    bool exec(const QString &sql) const;
    bool execAll(const QStringList &sql) const;
    // Value of the first column of the first row of a query, or an invalid variant.
    QVariant scalar(const QString &sql) const;
    // A text dump of every table's rows, to compare a file before and after.
    QString dump() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};
