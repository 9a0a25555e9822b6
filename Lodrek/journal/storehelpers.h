#pragma once

#include "data/sql.h"
#include "data/values.h"
#include "documents/storevalues.h"
#include "documents/tradedocument.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Small shared pieces of the journal's readers and writers.
namespace journal {

// A field's value as written (the document stores' rule).
using store::written;

// A code as text; "" for an empty field.
inline QString codeText(const QVariant &v) { return hasNoValue(v) ? QString() : v.toString(); }

// Sets *error (never to an empty text) and returns false: the writers' way out.
inline bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text.isEmpty() ? QStringLiteral("SQL error") : text;
    return false;
}

// One statement shape run row after row with new values: the same text each
// time, so the query keeps its preparation. The shape's own values only fix
// the number and order of the parameters.
class Repeated {
public:
    Repeated(const QSqlDatabase &db, const sql::Statement &shape) : m_query(db), m_text(shape.text), m_count(shape.values.size())
    {}
    bool run(const QVariantList &values)
    {
        if (values.size() != m_count)
            return failWith(&m_mismatch, QStringLiteral("Vale parameetrite arv"));
        return m_query.exec(sql::Statement{m_text, values});
    }
    QString error() const { return m_mismatch.isEmpty() ? m_query.error() : m_mismatch; }
    int rowsAffected() const { return m_query.rowsAffected(); }
    qint64 lastInsertId() const { return m_query.lastInsertId(); }

private:
    sql::Query m_query;
    QString m_text;
    qsizetype m_count;
    QString m_mismatch;
};

} // namespace journal
