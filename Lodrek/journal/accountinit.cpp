#include "journal/accountinit.h"

#include "data/centsums.h"
#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/storecheck.h"
#include "core/convert.h"
#include "journal/storehelpers.h"

#include <map>
#include <tuple>

using journal::codeText;
using journal::failWith;
using journal::written;

double accountInitTotal(const std::vector<AccountInitRow> &rows)
{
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
    doc.date = IsNullValue(date.value()) ? QDate() : ReadDateText(date.value().toString().trimmed()).date();
    QString readError;
    if (!readLedgerRows(m_db, col::ACCOUNTINITDATA, id, doc.rows, &readError))
        return failed(readError);
    return doc;
}

std::vector<AccountInitMessage> AccountInitStore::check(const AccountInitDocument &doc) const
{
    std::vector<AccountInitMessage> out;
    auto refuse = [&](const QString &text, int row) {
        out.push_back({text, row, true});
        return out;
    };
    // A cell holding its error comes first, as the editor reports it.
    for (int i = 0; i < int(doc.rows.size()); ++i) {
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
    AccountInitDocument stored;
    QString refused;
    if (!store::readStored(
            doc.id, [&](qint64 id, QString *why) { return load(id, why); }, stored, &refused))
        return refuse(refused, -1);
    const store::StoredRows<AccountInitRow> storedRows(stored.rows, [](const AccountInitRow &r) { return r.id.toLongLong(); });
    store::EditorCodes codes(m_db);
    sql::Query q(m_db);
    // The earliest date of the other documents not before this one.
    const sql::FirstRow next = q.scalar(sql::Select({sql::min(col::DOCDATE)})
                                            .from(col::ACCOUNTINITLIST)
                                            .where(sql::Expr(col::ID) != doc.id && sql::Expr(col::DOCDATE) >= date));
    if (next.failed())
        return refuse(QStringLiteral("[* ") + q.error() + QStringLiteral("]"), -1);
    const QString nextDate = next.value().toString();
    if (!nextDate.isEmpty() && nextDate == date)
        return refuse(QStringLiteral("Selle kuupäevaga saldod on juba olemas"), -1);
    if (!nextDate.isEmpty() && nextDate > date)
        out.push_back({QStringLiteral("Hilisema seisuga saldod on olemas"), -1, false});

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
            return refuse(QStringLiteral("[* ") + q.error() + QStringLiteral("]"), i);
        if (!account.hasRow())
            return refuse(QStringLiteral("Ei leia sellist kontot"), i);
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
        const auto key = [](const AccountInitRow &x) {
            return std::make_tuple(codeText(x.ACCOUNT), codeText(x.DEPARTMENTID), codeText(x.PROJECTID), codeText(x.CLIENTID));
        };
        for (int j = i + 1; j < int(doc.rows.size()); ++j) {
            const AccountInitRow &later = doc.rows[size_t(j)];
            if (later.isLive() && key(later) == key(r))
                return refuse(QStringLiteral("Topelt rida"), j);
        }
    }
    if (accountInitTotal(doc.rows) != 0.0)
        out.push_back({QStringLiteral("Deebet ja kreeditsummad on erinevad"), -1, false});
    return out;
}

bool AccountInitStore::save(AccountInitDocument &doc, QString *error)
{
    AccountInitDocument work = doc;
    const QString date = SqlDateText(work.date);
    // A document the check refuses is not written; its warnings are the
    // editor's to show.
    const auto refusal = [&] {
        for (const AccountInitMessage &m : check(doc))
            if (m.refuses)
                return m.text;
        return QString();
    };
    std::vector<AccountInitRow> kept;
    const bool ok = store::saveChecked(
        m_db, col::ACCOUNTINITLIST, work.id, refusal,
        [&]() -> bool {
            sql::Query q(m_db);
            if (work.isNew()) {
                if (!q.exec(sql::Insert(col::ACCOUNTINITLIST).set(col::DOCDATE, date)))
                    return store::failWith(q.error());
                work.id = q.lastInsertId();
                if (work.id < 0)
                    return store::failWith(QStringLiteral("Dokumendi id puudub"));
            } else {
                if (!q.exec(sql::Update(col::ACCOUNTINITLIST).set(col::DOCDATE, date).where(col::ID == work.id)))
                    return store::failWith(q.error());
            }
            const auto shape = [](auto builder) {
                return builder.set(col::DOCID, 0)
                    .set(col::ACCOUNT, 0)
                    .set(col::DSUM, 0)
                    .set(col::CSUM, 0)
                    .set(col::DEPARTMENTID, 0)
                    .set(col::PROJECTID, 0)
                    .set(col::CLIENTID, 0);
            };
            const auto values = [&](const AccountInitRow &r) {
                return QVariantList{work.id,
                                    written(r.ACCOUNT),
                                    written(r.DSUM),
                                    written(r.CSUM),
                                    written(r.DEPARTMENTID),
                                    written(r.PROJECTID),
                                    written(r.CLIENTID)};
            };
            journal::Repeated insert(m_db, shape(sql::Insert(col::ACCOUNTINITDATA)));
            journal::Repeated update(m_db, shape(sql::Update(col::ACCOUNTINITDATA)).where(col::ID == 0));
            journal::Repeated erase(m_db, sql::Delete(col::ACCOUNTINITDATA).where(col::ID == 0));
            for (AccountInitRow &r : work.rows) {
                const bool stored = !IsNullValue(r.id);
                if (r.state == RowToDelete) {
                    if (stored && !erase.run({r.id}))
                        return store::failWith(erase.error());
                    continue;
                }
                if (!stored || r.state == RowNew) {
                    if (!insert.run(values(r)))
                        return store::failWith(insert.error());
                    r.id = insert.lastInsertId();
                } else if (r.state == RowChanged) {
                    QVariantList v = values(r);
                    v << r.id;
                    if (!update.run(v))
                        return store::failWith(update.error());
                    if (update.rowsAffected() != 1)
                        return store::failWith(QStringLiteral("Rida %1 puudub").arg(r.id.toLongLong()));
                }
                r.state = RowLoaded;
                kept.push_back(r);
            }
            return true;
        },
        error);
    if (!ok)
        return false;
    work.rows = std::move(kept);
    doc = std::move(work);
    return true;
}

bool AccountInitStore::remove(qint64 id, QString *error)
{
    Transaction t(m_db);
    if (!t.isOpen())
        return failWith(error, t.error());
    sql::Query q(m_db);
    if (!q.exec(sql::Delete(col::ACCOUNTINITDATA).where(col::DOCID == id)))
        return failWith(error, q.error());
    if (!q.exec(sql::Delete(col::ACCOUNTINITLIST).where(col::ID == id)))
        return failWith(error, q.error());
    return t.commit() || failWith(error, t.error());
}

InitBalanceGenerator::InitBalanceGenerator(const QSqlDatabase &db) : m_db(db) {}

std::optional<QString> InitBalanceGenerator::nextDate(const QDate &date, QString *error) const
{
    sql::Query q(m_db);
    const sql::FirstRow next = q.scalar(
        sql::Select({sql::min(col::DOCDATE)}).from(col::ACCOUNTINITLIST).where(sql::Expr(col::DOCDATE) >= SqlDateText(date)));
    if (next.failed()) {
        failWith(error, q.error());
        return std::nullopt;
    }
    return next.value().toString();
}

std::optional<std::vector<InitBalanceGenerator::Balance>> InitBalanceGenerator::compute(const QDate &date, bool *hadBase,
                                                                                        QString *error) const
{
    const QString chosen = SqlDateText(date);
    if (!sql::registerCentFunctions(m_db, error))
        return std::nullopt;
    sql::Query q(m_db);
    struct Account {
        bool debitSide = false;
        bool dims[3] = {false, false, false};
    };
    std::map<QString, Account> accounts; // the detail accounts
    if (!q.forEachRow(sql::Select({col::ACCOUNT, col::DC, col::DEPARTMENTCHECK, col::PROJECTCHECK, col::CLIENTCHECK})
                          .from(col::ACCOUNTS)
                          .where(sql::Expr(col::ROWTYPE) == QStringLiteral("A")),
                      [&] {
                          Account a;
                          a.debitSide = q.value(1).toString() == QLatin1String("D");
                          for (int k = 0; k < 3; ++k)
                              a.dims[k] = q.value(2 + k).toString() == QLatin1String("1");
                          accounts[q.value(0).toString()] = a;
                      })) {
        failWith(error, q.error());
        return std::nullopt;
    }

    // (account, department, project, client), an empty dimension "" and first.
    using Key = std::tuple<QString, QString, QString, QString>;
    // In whole cents: every amount rounded to cents, then added exactly.
    struct Sums {
        qint64 d = 0;
        qint64 c = 0;
    };
    std::map<Key, Sums> sums;

    const sql::FirstRow base =
        q.scalar(sql::Select({sql::max(col::DOCDATE)}).from(col::ACCOUNTINITLIST).where(sql::Expr(col::DOCDATE) < chosen));
    if (base.failed()) {
        failWith(error, q.error());
        return std::nullopt;
    }
    const QString baseDate = base.value().toString();
    if (hadBase)
        *hadBase = !baseDate.isEmpty();
    if (!baseDate.isEmpty()) {
        // Of two documents on the base date, the one entered first.
        const sql::FirstRow baseId =
            q.scalar(sql::Select({sql::min(col::ID)}).from(col::ACCOUNTINITLIST).where(sql::Expr(col::DOCDATE) == baseDate));
        if (baseId.failed()) {
            failWith(error, q.error());
            return std::nullopt;
        }
        if (!q.forEachRow(
                sql::Select({col::ACCOUNT, col::DSUM, col::CSUM, col::DEPARTMENTID, col::PROJECTID, col::CLIENTID})
                    .from(col::ACCOUNTINITDATA)
                    .where(col::DOCID == baseId.value().toLongLong()),
                [&] {
                    // Base rows keep their dimensions as stored.
                    Sums &s = sums[Key{codeText(q.value(0)), codeText(q.value(3)), codeText(q.value(4)), codeText(q.value(5))}];
                    s.d += CentsOf(ValueToDouble(q.value(1)));
                    s.c += CentsOf(ValueToDouble(q.value(2)));
                })) {
            failWith(error, q.error());
            return std::nullopt;
        }
    }

    // The turnover per account and stored dimensions, read in one pass; each
    // group then falls into the group of the dimensions its account keeps
    // (a dimension the account does not ask for is dropped), and each kept
    // group is netted to its account's side and rounded once. Entries on
    // codes that are no detail account drop out.
    sql::Expr where = sql::Expr(col::TRDATE) <= chosen;
    if (!baseDate.isEmpty())
        where = where && sql::Expr(col::TRDATE) > baseDate;
    std::map<Key, Sums> turnover;
    const bool turnoverRead = q.forEachRow(
        sql::Select({col::ACCOUNT, sql::sum(sql::cents(col::DSUM)), sql::sum(sql::cents(col::CSUM)), col::DEPARTMENTID,
                     col::PROJECTID, col::CLIENTID})
            .from(col::ENTRIES)
            .where(where)
            .groupBy({col::ACCOUNT, col::DEPARTMENTID, col::PROJECTID, col::CLIENTID}),
        [&] {
            const QString account = codeText(q.value(0));
            const auto found = accounts.find(account);
            if (account.isEmpty() || found == accounts.end())
                return;
            const bool *keeps = found->second.dims;
            Sums &t = turnover[Key{account, keeps[0] ? codeText(q.value(3)) : QString(),
                                   keeps[1] ? codeText(q.value(4)) : QString(), keeps[2] ? codeText(q.value(5)) : QString()}];
            t.d += q.value(1).toLongLong();
            t.c += q.value(2).toLongLong();
        });
    if (!turnoverRead) {
        failWith(error, q.error());
        return std::nullopt;
    }
    for (const auto &[key, t] : turnover) {
        Sums &s = sums[key];
        if (accounts[std::get<0>(key)].debitSide)
            s.d += t.d - t.c;
        else
            s.c += t.c - t.d;
    }

    std::vector<Balance> out;
    const auto value = [](const QString &code) { return code.isEmpty() ? QVariant() : QVariant(code); };
    for (const auto &[key, s] : sums) {
        const auto found = accounts.find(std::get<0>(key));
        if (std::get<0>(key).isEmpty() || found == accounts.end())
            continue; // no longer a detail account
        Balance b;
        b.ACCOUNT = std::get<0>(key);
        b.DEPARTMENTID = value(std::get<1>(key));
        b.PROJECTID = value(std::get<2>(key));
        b.CLIENTID = value(std::get<3>(key));
        if (found->second.debitSide)
            b.DSUM = CentsMoney(s.d - s.c);
        else
            b.CSUM = CentsMoney(s.c - s.d);
        if (b.DSUM == 0.0 && b.CSUM == 0.0)
            continue;
        out.push_back(std::move(b));
    }
    return out;
}

bool InitBalanceGenerator::run(const QDate &date, Result &result, QString *error)
{
    result = Result{};
    Transaction t(m_db);
    if (!t.isOpen())
        return failWith(error, t.error());
    bool hadBase = false;
    const std::optional<std::vector<Balance>> rows = compute(date, &hadBase, error);
    if (!rows)
        return false;
    result.hadBase = hadBase;
    if (rows->empty())
        return t.commit() || failWith(error, t.error());
    sql::Query q(m_db);
    if (!q.exec(sql::Insert(col::ACCOUNTINITLIST).set(col::DOCDATE, SqlDateText(date))))
        return failWith(error, q.error());
    const qint64 docId = q.lastInsertId();
    if (docId < 0)
        return failWith(error, QStringLiteral("Dokumendi id puudub"));
    journal::Repeated insert(m_db,
                             sql::Insert(col::ACCOUNTINITDATA)
                                 .set(col::DOCID, 0)
                                 .set(col::ACCOUNT, 0)
                                 .set(col::DSUM, 0)
                                 .set(col::CSUM, 0)
                                 .set(col::DEPARTMENTID, 0)
                                 .set(col::PROJECTID, 0)
                                 .set(col::CLIENTID, 0));
    for (const Balance &b : *rows) {
        // Both amounts are numbers: the side without a balance holds 0.
        if (!insert.run({docId, b.ACCOUNT, b.DSUM, b.CSUM, b.DEPARTMENTID, b.PROJECTID, b.CLIENTID}))
            return failWith(error, insert.error());
    }
    if (!t.commit())
        return failWith(error, t.error());
    result.docId = docId;
    result.rows = int(rows->size());
    return true;
}
