/*
 * Guards a document's save: one transaction confirms the stored header still exists, runs the
 * caller's check and only then its write. The rest serves such checks, looking up codes with a
 * cache per EditorCodes object and passing values through the editors' own converters, so that a
 * check refuses what a field would refuse.
 */
#include "documents/storecheck.h"

#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/sqlfunctions.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/storevalues.h"

namespace store {

QString missingDocument(qint64 id) { return QStringLiteral("Dokument %1 puudub").arg(id); }

bool saveChecked(const QSqlDatabase &db, const SqlId &headerTable, qint64 id,
                 const std::function<std::optional<Refusal>()> &check, const std::function<bool()> &write, QString *error)
{
    // The writers find a stored row as it was read through lodrek_as_read.
    if (!sql::registerReadFunctions(db, error))
        return false;
    return runInTransaction(
        db,
        [&]() -> bool {
            if (id >= 0) {
                // Written under a header that is gone, the rows and entries
                // would belong to no document and the stock or the register
                // would move with nothing behind it.
                sql::Query q(db);
                // A new document has a negative id and skips this look-up.
                const sql::FirstRow header = q.scalar(sql::Select({col::ID}).from(headerTable).where(col::ID == id));
                if (header.failed())
                    return false;
                if (!header.hasRow())
                    return failWith(missingDocument(id));
            }
            // Only the message travels on as the error; the refusal's row and field are dropped
            // here.
            if (const std::optional<Refusal> refused = check())
                return failWith(refused->message);
            return write();
        },
        error);
}

// Compares the text itself, so the load must report a missing document through missingDocument for
// it to stay unformatted.
QString storedReadRefusal(qint64 id, const QString &why) { return why == missingDocument(id) ? why : dbErrorMarkup(why); }

EditorCodes::EditorCodes(const QSqlDatabase &db) : m_db(db) {}

std::optional<bool> EditorCodes::takes(LookupKind kind, const QVariant &code, const QVariant &stored)
{
    if (IsNull(code) || SameValue(code, stored))
        return true;
    // The zero character parts kind from code: kind 1 with "23" and kind 12 with "3" would
    // otherwise share the key "123".
    const QString key = QString::number(int(kind)) + QChar(0) + code.toString();
    const auto known = m_listed.constFind(key);
    if (known != m_listed.cend())
        return *known;
    // Only an answer is cached; after a failed read the next call asks the database again.
    const std::optional<bool> listed = isLookupCode(m_db, kind, code.toString(), &m_error);
    if (listed)
        m_listed.insert(key, *listed);
    return listed;
}

QString EditorCodes::error() const { return dbErrorMarkup(m_error); }

const Converter &amountField()
{
    // Built on first use and kept for the program's life, so the returned reference stays valid.
    static const MoneyConvert field;
    return field;
}

const Converter &entryNoField()
{
    static const ConvertInt64 field;
    return field;
}

QVariant asTyped(const Converter &field, const QVariant &v)
{
    if (IsError(v))
        return v;
    return field.Scan(v);
}

QString amountRefusal(std::initializer_list<const QVariant *> values)
{
    // Stops at the first error, so the order of the arguments decides which message is shown.
    for (const QVariant *v : values)
        if (const QVariant typed = asTyped(amountField(), *v); IsError(typed))
            return ErrorText(typed);
    return QString();
}

} // namespace store
