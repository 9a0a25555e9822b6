#include "journal/initbalances.h"

#include "data/centsums.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "journal/accountinit.h"
#include "journal/roundedparts.h"
#include "journal/storehelpers.h"
#include "reports/entryslices.h"

#include <map>
#include <tuple>

using journal::codeText;
using journal::failWith;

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
    // The exact sums, as the reports add them: each balance is rounded once.
    std::map<Key, EntrySums> sums;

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
                    EntrySums &s =
                        sums[Key{codeText(q.value(0)), codeText(q.value(3)), codeText(q.value(4)), codeText(q.value(5))}];
                    s.debit.add(ValueToDouble(q.value(1)));
                    s.credit.add(ValueToDouble(q.value(2)));
                })) {
            failWith(error, q.error());
            return std::nullopt;
        }
    }

    // The turnover per account and stored dimensions, read in one pass; each
    // group then falls into the group of the dimensions its account keeps
    // (a dimension the account does not ask for is dropped), and each kept
    // group is rounded once. Entries on codes that are no detail account drop
    // out.
    sql::Expr where = sql::Expr(col::TRDATE) <= chosen;
    if (!baseDate.isEmpty())
        where = where && sql::Expr(col::TRDATE) > baseDate;
    QString unread;
    const bool turnoverRead = ReadSums(
        m_db,
        sql::Select(
            {col::ACCOUNT, sql::moneySum(col::DSUM), sql::moneySum(col::CSUM), col::DEPARTMENTID, col::PROJECTID, col::CLIENTID})
            .from(col::ENTRIES)
            .where(where)
            .groupBy({col::ACCOUNT, col::DEPARTMENTID, col::PROJECTID, col::CLIENTID}),
        [&](sql::Query &r) {
            const QString account = codeText(r.value(0));
            const auto found = accounts.find(account);
            if (account.isEmpty() || found == accounts.end())
                return true;
            const bool *keeps = found->second.dims;
            return sums[Key{account, keeps[0] ? codeText(r.value(3)) : QString(), keeps[1] ? codeText(r.value(4)) : QString(),
                            keeps[2] ? codeText(r.value(5)) : QString()}]
                .add(r.value(1), r.value(2));
        },
        &unread);
    if (!turnoverRead) {
        failWith(error, unread);
        return std::nullopt;
    }

    // An account's parts, the sums of the dimensions it keeps, each on the
    // account's side.
    struct Carried {
        QString account;
        bool debitSide = false;
        std::map<Key, EntrySums>::const_iterator first, end;
        std::vector<MoneySum> parts;
    };
    std::vector<Carried> carried;
    std::vector<MoneySum> debitLessCredit; // each account's exact sum, debit less credit
    std::vector<bool> creditSide;          // and whether it is kept as credit less debit
    for (auto first = sums.cbegin(); first != sums.cend();) {
        Carried c;
        c.account = std::get<0>(first->first);
        c.first = first;
        c.end = first;
        const auto found = accounts.find(c.account);
        c.debitSide = found != accounts.end() && found->second.debitSide;
        MoneySum whole;
        for (; c.end != sums.cend() && std::get<0>(c.end->first) == c.account; ++c.end) {
            const EntrySums &s = c.end->second;
            c.parts.push_back(c.debitSide ? s.debit - s.credit : s.credit - s.debit);
            whole += s.debit - s.credit;
        }
        first = c.end;
        if (c.account.isEmpty() || found == accounts.end())
            continue; // no longer a detail account
        debitLessCredit.push_back(whole);
        creditSide.push_back(!c.debitSide);
        carried.push_back(std::move(c));
    }

    // The opening balances: its accounts' figures are the parts of its total,
    // each within a cent of the account's exact sum; an account's rows by the
    // dimensions it keeps are the parts of its figure, each on its side.
    const std::vector<qint64> figures = OpeningFigures(debitLessCredit, creditSide);
    std::vector<Balance> out;
    const auto value = [](const QString &code) { return code.isEmpty() ? QVariant() : QVariant(code); };
    for (size_t a = 0; a < carried.size(); ++a) {
        const Carried &c = carried[a];
        const std::vector<qint64> cents = RoundedParts(c.parts, c.debitSide ? figures[a] : -figures[a]);
        size_t part = 0;
        for (auto it = c.first; it != c.end; ++it, ++part) {
            if (cents[part] == 0)
                continue;
            const Key &key = it->first;
            Balance b;
            b.ACCOUNT = c.account;
            b.DEPARTMENTID = value(std::get<1>(key));
            b.PROJECTID = value(std::get<2>(key));
            b.CLIENTID = value(std::get<3>(key));
            (c.debitSide ? b.DSUM : b.CSUM) = CentsMoney(cents[part]);
            out.push_back(std::move(b));
        }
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
    journal::LedgerRowWriter insert = accountInitRows(m_db);
    for (const Balance &b : *rows) {
        // Both amounts are numbers: the side without a balance holds 0.
        if (!insert.insert({docId, b.ACCOUNT, b.DSUM, b.CSUM, b.DEPARTMENTID, b.PROJECTID, b.CLIENTID}))
            return failWith(error, insert.error());
    }
    if (!t.commit())
        return failWith(error, t.error());
    result.docId = docId;
    result.rows = int(rows->size());
    return true;
}
