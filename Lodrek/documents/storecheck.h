#pragma once

#include "core/convert.h"
#include "data/lookuprows.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class SqlId;

// What every document store's save shares with the others: the rule that
// a document the store's check refuses is not written, run inside the
// save's transaction whoever calls; and the check's reading of code and
// number fields as the document's editor reads them.
namespace store {

// Why a check refuses a document: the message its editor shows, the row to
// put the cursor on (an index into the document's rows; -1 for none) and
// the header field to correct (its DOCHEADER column; empty for none).
struct Refusal {
    explicit Refusal(QString text, int atRow = -1, QString atField = QString())
        : message(std::move(text)), row(atRow), field(std::move(atField))
    {}
    QString message;
    int row = -1;
    QString field;
};

// The warning of an opening balance saved while one of a later date stands.
inline const QString kLaterBalancesExist = QStringLiteral("Hilisema seisuga saldod on olemas");

// "Dokument N puudub": a stored document that is no longer there.
QString missingDocument(qint64 id);

// Runs a document's save in one transaction on db. A stored document (id
// its ID in headerTable, the table of its header row; -1 for a new one)
// whose header row is no longer there, because another instance of the
// program deleted it meanwhile, is missingDocument; then check, the
// store's check, runs: its refusal's message (the editor's) is the error;
// none, write runs (false at the first failure, the database's error or
// the text given to failWith saying why). Committed only when all of them
// passed; on failure nothing is written and *error says why.
bool saveChecked(const QSqlDatabase &db, const SqlId &headerTable, qint64 id,
                 const std::function<std::optional<Refusal>()> &check, const std::function<bool()> &write, QString *error);

// A store's save of doc (a document with an id): the check and the write
// (which writes work, doc's copy, and leaves it as it is now stored) run
// under saveChecked; doc becomes work only when all of it was committed, so
// on failure doc is as it was.
template <class Doc, class Check, class Write>
bool saveDocument(const QSqlDatabase &db, const SqlId &headerTable, Doc &doc, const Check &check, const Write &write,
                  QString *error)
{
    Doc work = doc;
    if (!saveChecked(
            db, headerTable, work.id, [&] { return check(doc); }, [&] { return write(work); }, error))
        return false;
    doc = std::move(work);
    return true;
}

// The codes an editor takes into a field with a look-up list: a code of
// the list (for accounts, a detail account), or the code a stored document
// already held in that place, which the editor loads and keeps as it is,
// whether the list still has it or not. An empty field and a field's error
// value are the rules' business, not the list's. Each code is read once.
class EditorCodes {
public:
    explicit EditorCodes(const QSqlDatabase &db);

    // Whether the editor takes code into a field of kind's list that held
    // `stored` when it was loaded (Null: a new document or row); nullopt
    // when the list did not read (error()).
    std::optional<bool> takes(LookupKind kind, const QVariant &code, const QVariant &stored = QVariant());
    // The database's error of the read that failed, as the check reports it.
    QString error() const;

private:
    QSqlDatabase m_db;
    QHash<QString, bool> m_listed; // by kind and code
    QString m_error;
};

// What a check refuses a document with whose stored form did not read (why,
// the store's load error): missingDocument as it is, a database error in its
// bold form.
QString storedReadRefusal(qint64 id, const QString &why);

// A store's check of doc: its stored form read (read: the store's load,
// (id, QString *error) -> std::optional<Doc>) and handed with doc to check
// ((const Doc &stored) -> std::optional<Refusal>). A new document (id < 0)
// has an empty stored form; one that does not read is refused.
template <class Doc, class Read, class Check>
std::optional<Refusal> checkWithStored(const Doc &doc, const Read &read, const Check &check)
{
    if (doc.id < 0)
        return check(Doc());
    QString why;
    const std::optional<Doc> stored = read(doc.id, &why);
    if (!stored)
        return Refusal{storedReadRefusal(doc.id, why)};
    return check(*stored);
}

// The rows of a stored document by their ID: what a row held when the editor
// loaded it. A row that was not stored (an ID < 0 or Null) held nothing.
template <class Row>
class StoredRows {
public:
    // idOf gives a row's ID as a qint64.
    template <class IdOf>
    StoredRows(const std::vector<Row> &rows, const IdOf &idOf)
    {
        for (const Row &r : rows)
            m_rows.insert(idOf(r), &r);
    }
    const Row &of(qint64 id) const { return id < 0 ? m_none : *m_rows.value(id, &m_none); }
    const Row &of(const QVariant &id) const { return IsNull(id) ? m_none : of(id.toLongLong()); }

private:
    QHash<qint64, const Row *> m_rows;
    Row m_none;
};

// A row's code cells, each with the list its editor takes it from.
template <class Row>
using CodeCells = std::initializer_list<std::pair<LookupKind, QVariant Row::*>>;

// The refusal of the first code cell of row whose code the editor does not
// take (stored: the row as it was loaded): kComboError, or the error of a
// list that did not read; empty when it takes every one.
template <class Row>
QString codeCellRefusal(EditorCodes &codes, const Row &row, const Row &stored, CodeCells<Row> cells)
{
    for (const auto &[kind, cell] : cells) {
        const std::optional<bool> taken = codes.takes(kind, row.*cell, stored.*cell);
        if (!taken)
            return codes.error();
        if (!*taken)
            return kComboError;
    }
    return QString();
}

// The number fields of the editors: amounts and quantities (the money
// field, range kAmountLimit either way) and entry numbers (whole numbers).
const Converter &amountField();
const Converter &entryNoField();

// What field holds when v is put into it as if typed: Null, the value read,
// or an error value whose text is the field's own message ("Vigane
// number"). An error value stays as it is.
QVariant asTyped(const Converter &field, const QVariant &v);

// The message of the first of the amount fields values that the field does
// not take ("Vigane number"); empty when it takes them all.
QString amountRefusal(std::initializer_list<const QVariant *> values);

} // namespace store
