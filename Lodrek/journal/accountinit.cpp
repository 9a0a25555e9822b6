/*
 * Loads, checks, saves and deletes opening-balance documents, each a dated header row with its
 * account rows. save() hands over check() and write() as its two steps, so the rules sit in one
 * place, checkAccountInit, which compares the document with its stored form and with the other
 * documents. Checking stops at the first refusal, while warnings are collected and stop nothing. A
 * refusal's row is an index into doc.rows, counting rows that are not live as well.
 */
#include "journal/accountinit.h"

#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/storecheck.h"
#include "documents/storewriters.h"
#include "core/convert.h"
#include "journal/storehelpers.h"

#include <tuple>

using journal::codeText;
using journal::failWith;
using journal::written;

// write() builds its value lists by position, so a column added or moved here needs the same
// change there, or values land in the wrong columns.
journal::LedgerRowWriter accountInitRows(const QSqlDatabase &db)
{
    return journal::LedgerRowWriter(
        db, col::ACCOUNTINITDATA,
        {col::DOCID, col::ACCOUNT, col::DSUM, col::CSUM, col::DEPARTMENTID, col::PROJECTID, col::CLIENTID});
}

double accountInitTotal(const std::vector<AccountInitRow> &rows)
{
    // Rounding each cell before adding keeps the sum exact: debits of 0.10 and 0.20 against a
    // credit of 0.30 give 30 - 10 - 20 = 0, where adding doubles would leave a tiny rest. An empty
    // cell counts as 0.
    const auto cents = [](const QVariant &cell) { return hasNoValue(cell) ? qint64(0) : CentsOf(ValueToDouble(cell)); };
    qint64 total = 0;
    for (const AccountInitRow &r : rows)
        if (r.isLive())
            total += cents(r.CSUM) - cents(r.DSUM);
    return CentsMoney(total);
}

AccountInitStore::AccountInitStore(const QSqlDatabase &db) : m_db(db) {}

std::optional<AccountInitDocument> AccountInitStore::load(qint64 id, QString *error) const
{
    const QString missing = store::missingDocument(id);
    // An empty reason stands for a document that does not exist, so one helper serves both a
    // database error and a missing row.
    auto failed = [&](const QString &why) -> std::optional<AccountInitDocument> {
        if (error)
            *error = why.isEmpty() ? missing : why;
        return std::nullopt;
    };
    sql::Query q(m_db);
    const sql::FirstRow date = q.scalar(sql::Select({col::DOCDATE}).from(col::ACCOUNTINITLIST).where(col::ID == id));
    if (!date.hasRow())
        return failed(q.error()); // no error: no such document
    AccountInitDocument doc;
    doc.id = id;
    // A null date loads as an invalid QDate instead of failing, so the document can still be
    // opened; the check refuses it until a date is given.
    doc.date = IsNullValue(date.value()) ? QDate() : ReadDateText(date.value().toString().trimmed()).date();
    QString readError;
    if (!readLedgerRows(m_db, col::ACCOUNTINITDATA, id, doc.rows, &readError))
        return failed(readError);
    return doc;
}

namespace {

// The rules of AccountInitStore::check, given the document's stored form.
std::optional<store::Refusal> checkAccountInit(const AccountInitDocument &doc, const AccountInitDocument &stored,
                                               const QSqlDatabase &db, QStringList *warnings)
{
    auto refuse = [](const QString &text, int row) { return store::Refusal{text, row, QString()}; };
    auto warn = [&](const QString &text) {
        if (warnings)
            warnings->append(text);
    };
    // A cell holding its error comes first, as the editor reports it.
    for (int i = 0; i < int(doc.rows.size()); ++i) {
        // This pass covers all rows before the date and the database are looked at, so an error in
        // the last row is reported ahead of a missing date.
        const AccountInitRow &r = doc.rows[size_t(i)];
        if (!r.isLive())
            continue;
        for (const QVariant *cell : {&r.ACCOUNT, &r.DSUM, &r.CSUM, &r.DEPARTMENTID, &r.PROJECTID, &r.CLIENTID})
            if (IsError(*cell))
                return refuse(kComboError, i);
    }
    if (!doc.date.isValid())
        return refuse(QStringLiteral("Kuupäev peab olema täidetud"), -1);
    const QString date = SqlDateText(doc.date);
    // What the stored document held: a code the editor loaded stays in its
    // cell as it was.
    const store::StoredRows<AccountInitRow> storedRows(stored.rows, [](const AccountInitRow &r) { return r.id.toLongLong(); });
    store::EditorCodes codes(db);
    sql::Query q(db);
    // The earliest date of the other documents not before this one.
    const sql::FirstRow next = q.scalar(sql::Select({sql::min(col::DOCDATE)})
                                            .from(col::ACCOUNTINITLIST)
                                            .where(sql::Expr(col::ID) != doc.id && sql::Expr(col::DOCDATE) >= date));
    if (next.failed())
        return refuse(dbErrorMarkup(q.error()), -1);
    // min() returns a row even when nothing matches, holding null, so an empty text means no other
    // document on this date or later. One query serves both tests: with others on the 1st and the
    // 5th, saving the 1st yields the 1st and is refused, saving the 3rd yields the 5th and only
    // warns. The document's own id is left out, or saving it again at its old date would be
    // refused.
    const QString nextDate = next.value().toString();
    if (!nextDate.isEmpty() && nextDate == date)
        return refuse(QStringLiteral("Selle kuupäevaga saldod on juba olemas"), -1);
    if (!nextDate.isEmpty() && nextDate > date)
        warn(store::kLaterBalancesExist);

    for (int i = 0; i < int(doc.rows.size()); ++i) {
        const AccountInitRow &r = doc.rows[size_t(i)];
        if (!r.isLive())
            continue;
        if (hasNoValue(r.ACCOUNT))
            return refuse(QStringLiteral("Artikli rida peab olema täidetud"), i);
        const sql::FirstRow account = q.firstRow(sql::Select({col::DEPARTMENTCHECK, col::PROJECTCHECK, col::CLIENTCHECK})
                                                     .from(col::ACCOUNTS)
                                                     .where(sql::Expr(col::ACCOUNT) == r.ACCOUNT.toString()));
        if (account.failed())
            return refuse(dbErrorMarkup(q.error()), i);
        if (!account.hasRow())
            return refuse(QStringLiteral("Ei leia sellist kontot"), i);
        // Copied out here because q runs another query for the next row. Only the text 1 turns a
        // flag on; with anything else the account must not have that dimension.
        const bool flags[3] = {q.value(0).toString() == QLatin1String("1"), q.value(1).toString() == QLatin1String("1"),
                               q.value(2).toString() == QLatin1String("1")};
        // The cells as their editors take them: codes of their lists (a
        // detail account), amounts that read and stay within the amount limit.
        const QString unlisted = store::codeCellRefusal(codes, r, storedRows.of(r.id),
                                                        {{LookupKind::Accounts, &AccountInitRow::ACCOUNT},
                                                         {LookupKind::Departments, &AccountInitRow::DEPARTMENTID},
                                                         {LookupKind::Projects, &AccountInitRow::PROJECTID},
                                                         {LookupKind::Clients, &AccountInitRow::CLIENTID}});
        if (!unlisted.isEmpty())
            return refuse(unlisted, i);
        if (const QString number = store::amountRefusal({&r.DSUM, &r.CSUM}); !number.isEmpty())
            return refuse(number, i);
        // The entries of dims, flags, need and forbid at the same k belong together: department,
        // project, client. With flags 1, 0, 0 a row needs a department and is refused when it has
        // a project or a client.
        const QVariant *dims[3] = {&r.DEPARTMENTID, &r.PROJECTID, &r.CLIENTID};
        static const char *const need[3] = {"Kontol peab olema osakond", "Kontol peab olema projekt", "Kontol peab olema klient"};
        static const char *const forbid[3] = {"Kontol ei tohi olla osakonda", "Kontol ei tohi olla projekti",
                                              "Kontol ei tohi olla klienti"};
        for (int k = 0; k < 3; ++k) {
            const bool has = !hasNoValue(*dims[k]);
            if (flags[k] && !has)
                return refuse(QString::fromUtf8(need[k]), i);
            if (!flags[k] && has)
                return refuse(QString::fromUtf8(forbid[k]), i);
        }
        // A row is identified by its account and dimensions, not its amounts, so one account may
        // occur several times with different departments.
        const auto key = [](const AccountInitRow &x) {
            return std::make_tuple(codeText(x.ACCOUNT), codeText(x.DEPARTMENTID), codeText(x.PROJECTID), codeText(x.CLIENTID));
        };
        // Looking ahead is enough, as earlier pairs were compared in earlier rounds. The later row
        // is the one refused: if rows 0 and 3 match, index 3 is returned, before row 3's own
        // account is looked up.
        for (int j = i + 1; j < int(doc.rows.size()); ++j) {
            const AccountInitRow &later = doc.rows[size_t(j)];
            if (later.isLive() && key(later) == key(r))
                return refuse(QStringLiteral("Topelt rida"), j);
        }
    }
    // The exact comparison with 0.0 works because the total comes from whole cents. It is reached
    // only when no row was refused.
    if (accountInitTotal(doc.rows) != 0.0)
        warn(QStringLiteral("Deebet ja kreeditsummad on erinevad"));
    return std::nullopt;
}

} // namespace

std::optional<store::Refusal> AccountInitStore::check(const AccountInitDocument &doc, QStringList *warnings) const
{
    return store::checkWithStored(
        doc, [this](qint64 id, QString *why) { return load(id, why); },
        [&](const AccountInitDocument &stored) { return checkAccountInit(doc, stored, m_db, warnings); });
}

bool AccountInitStore::save(AccountInitDocument &doc, QString *error)
{
    // A document the check refuses is not written; its warnings are the
    // editor's to show.
    return store::saveDocument(
        m_db, col::ACCOUNTINITLIST, doc, [this](const AccountInitDocument &d) { return check(d); },
        [this](AccountInitDocument &work) { return write(work); }, error);
}

bool AccountInitStore::write(AccountInitDocument &work) const
{
    sql::Query q(m_db);
    // The header goes first because the rows carry work.id, and a new document has no id of its
    // own before its header is stored. values reads work.id only when it is called, after this
    // step.
    if (!store::writeHeader(q, col::ACCOUNTINITLIST, work.id, [&](auto &b) { b.set(col::DOCDATE, SqlDateText(work.date)); }))
        return false;
    journal::LedgerRowWriter rows = accountInitRows(m_db);
    const auto values = [&](const AccountInitRow &r) {
        return QVariantList{work.id,
                            written(r.ACCOUNT),
                            written(r.DSUM),
                            written(r.CSUM),
                            written(r.DEPARTMENTID),
                            written(r.PROJECTID),
                            written(r.CLIENTID)};
    };
    return rows.write(work.rows, values, work.id);
}

bool AccountInitStore::remove(qint64 id, QString *error)
{
    Transaction t(m_db);
    if (!t.isOpen())
        return failWith(error, t.error());
    sql::Query q(m_db);
    // Account rows go first, so that no step leaves rows whose header is gone. An id with no
    // document deletes nothing and still succeeds.
    if (!q.exec(sql::Delete(col::ACCOUNTINITDATA).where(col::DOCID == id)))
        return failWith(error, q.error());
    if (!q.exec(sql::Delete(col::ACCOUNTINITLIST).where(col::ID == id)))
        return failWith(error, q.error());
    return t.commit() || failWith(error, t.error());
}
