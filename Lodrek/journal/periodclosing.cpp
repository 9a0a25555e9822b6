#include "journal/periodclosing.h"

#include "data/centsums.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/sqlfunctions.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/numbering.h"
#include "journal/storehelpers.h"
#include "reports/entryslices.h"

#include <vector>

using journal::failWith;

namespace {

// A group's turnover: the exact sums of its entries, as the reports add them.
struct Group {
    QVariant account;
    EntrySums sums;
    QVariant department;
    QVariant project;
    QVariant client;
    bool debitSide = false;
};

// Amounts whose decimals add up to the sum exactly, each a double that
// stands for its shortest decimal as the sums read it: one amount as a rule
// (a sum of up to fifteen digits), more only for a sum of more digits than
// a double holds, each holding what the ones before it left.
std::vector<double> exactAmounts(const MoneySum &sum)
{
    std::vector<double> out{sum.value()};
    MoneySum left = sum - MoneySum(out.back());
    // A sum beyond what a double holds to the unit (no money) stops there.
    for (int more = 0; more < 3 && left.value() != 0; ++more) {
        out.push_back(left.value());
        left -= MoneySum(out.back());
    }
    return out;
}

} // namespace

PeriodClosing::PeriodClosing(const QSqlDatabase &db) : m_db(db) {}

std::optional<QString> PeriodClosing::summaryAccount(QString *error) const
{
    sql::Query q(m_db);
    // The first value of the lowest-coded account meeting cond; nullopt for none or a failed read.
    const auto first = [&](const SqlId &column, const sql::Expr &cond) -> std::optional<QString> {
        const sql::FirstRow row =
            q.scalar(sql::Select({column}).from(col::ACCOUNTS).where(cond).orderBy({col::ACCOUNT}).limit(1));
        if (row.failed())
            failWith(error, q.error());
        if (!row.hasRow())
            return std::nullopt;
        return row.value().toString();
    };
    const std::optional<QString> row = first(col::BALANCEROW, sql::notNull(col::PROFITROW) && sql::notNull(col::BALANCEROW));
    if (!row)
        return std::nullopt;
    const std::optional<QString> account = first(col::ACCOUNT, sql::Expr(col::BALANCEROW) == *row && sql::isNull(col::PROFITROW));
    if (!account || account->isEmpty())
        return std::nullopt;
    return account;
}

QString PeriodClosing::checkPeriod(const QDate &start, const QDate &end)
{
    if (!start.isValid())
        return QStringLiteral("Perioodi algus sisestamata");
    if (!end.isValid())
        return QStringLiteral("Perioodi lõpp sisestamata");
    if (SqlDateText(end) < SqlDateText(start))
        return QStringLiteral("Alguskuupäev on lõpukuupäevast suurem");
    return {};
}

std::optional<PeriodClosing::Existing> PeriodClosing::existing(const QDate &start, const QDate &end, QString *error) const
{
    const QString s = SqlDateText(start);
    const QString e = SqlDateText(end);
    const sql::Expr closing = sql::Expr(col::DOCTYPE) == QStringLiteral("J");
    sql::Query q(m_db);
    const sql::FirstRow touching = q.scalar(sql::Select({sql::countAll()})
                                                .from(col::DOCHEADER)
                                                .where(closing
                                                       && ((sql::Expr(col::DOCDATE) >= s && sql::Expr(col::DOCDATE) <= e)
                                                           || (sql::Expr(col::TRDATE) >= s && sql::Expr(col::TRDATE) <= e)
                                                           || (sql::Expr(col::DOCDATE) <= s && sql::Expr(col::TRDATE) >= e))));
    if (touching.failed()) {
        failWith(error, q.error());
        return std::nullopt;
    }
    Existing found;
    found.touches = touching.value().toLongLong() > 0;
    const sql::FirstRow exact = q.scalar(sql::Select({col::ID})
                                             .from(col::DOCHEADER)
                                             .where(closing && sql::Expr(col::DOCDATE) == s && sql::Expr(col::TRDATE) == e)
                                             .orderBy({col::ID})
                                             .limit(1));
    if (exact.failed()) {
        failWith(error, q.error());
        return std::nullopt;
    }
    if (exact.hasRow())
        found.exactId = exact.value().toLongLong();
    return found;
}

bool PeriodClosing::run(const QDate &start, const QDate &end, const QString &summaryAccount, qint64 rebuildId, Result &result,
                        QString *error)
{
    result = Result{};
    const QString s = SqlDateText(start);
    const QString e = SqlDateText(end);
    const bool rebuild = rebuildId >= 0;

    if (!sql::registerCentFunctions(m_db, error) || !sql::registerReadFunctions(m_db, error))
        return false;
    Transaction t(m_db);
    if (!t.isOpen())
        return failWith(error, t.error());
    sql::Query q(m_db);

    std::vector<qint64> reusable;
    // Every row carries its header's entry number and document number.
    QVariant entryNo;
    QVariant docNo;
    if (rebuild) {
        const sql::FirstRow header =
            q.firstRow(sql::Select({col::ENTRYNO, col::DOCNO}).from(col::DOCHEADER).where(col::ID == rebuildId));
        if (header.failed())
            return failWith(error, q.error());
        if (!header.hasRow())
            return failWith(error, QStringLiteral("Dokument %1 puudub").arg(rebuildId));
        entryNo = q.value(0);
        docNo = q.value(1);
        if (!q.forEachRow(sql::Select({col::ID}).from(col::ENTRIES).where(col::DOCID == rebuildId).orderBy({col::ID}),
                          [&] { reusable.push_back(q.value(0).toLongLong()); }))
            return failWith(error, q.error());
    }

    std::vector<Group> groups;
    QString unread;
    if (!ReadSums(
            m_db,
            sql::Select({sql::Expr(col::ENTRIES, col::ACCOUNT), sql::moneySum(sql::Expr(col::ENTRIES, col::DSUM)),
                         sql::moneySum(sql::Expr(col::ENTRIES, col::CSUM)), sql::Expr(col::ENTRIES, col::DEPARTMENTID),
                         sql::Expr(col::ENTRIES, col::PROJECTID), sql::Expr(col::ENTRIES, col::CLIENTID),
                         sql::Expr(col::ACCOUNTS, col::DC)})
                .from(col::ENTRIES)
                .innerJoin(col::ACCOUNTS, sql::Expr(col::ACCOUNTS, col::ACCOUNT) == sql::Expr(col::ENTRIES, col::ACCOUNT))
                .where(sql::coalesce(sql::Expr(col::ENTRIES, col::DOCTYPE), QStringLiteral("-")) != QStringLiteral("J")
                       && sql::Expr(col::ENTRIES, col::TRDATE) >= s && sql::Expr(col::ENTRIES, col::TRDATE) <= e
                       && sql::notNull(sql::Expr(col::ACCOUNTS, col::PROFITROW)))
                .groupBy({sql::Expr(col::ENTRIES, col::ACCOUNT), sql::Expr(col::ENTRIES, col::DEPARTMENTID),
                          sql::Expr(col::ENTRIES, col::PROJECTID), sql::Expr(col::ENTRIES, col::CLIENTID)})
                .orderBy({sql::Expr(col::ENTRIES, col::ACCOUNT), sql::Expr(col::ENTRIES, col::DEPARTMENTID),
                          sql::Expr(col::ENTRIES, col::PROJECTID), sql::Expr(col::ENTRIES, col::CLIENTID)}),
            [&](sql::Query &r) {
                Group g;
                g.account = r.value(0);
                if (IsNullValue(g.account))
                    return true;
                if (!g.sums.add(r.value(1), r.value(2)))
                    return false;
                g.department = r.value(3);
                g.project = r.value(4);
                g.client = r.value(5);
                g.debitSide = r.value(6).toString() == QLatin1String("D");
                groups.push_back(std::move(g));
                return true;
            },
            &unread))
        return failWith(error, unread);

    qint64 docId = rebuildId;
    if (!rebuild) {
        if (groups.empty())
            return t.commit() || failWith(error, t.error()); // nothing to close: no header, no number
        const std::optional<qint64> taken = takeEntryNo(q);
        if (!taken)
            return failWith(error, q.error());
        entryNo = *taken;
        if (!q.exec(sql::Insert(col::DOCHEADER)
                        .set(col::ENTRYNO, entryNo)
                        .set(col::DOCTYPE, QStringLiteral("J"))
                        .set(col::DOCDATE, s)
                        .set(col::TRDATE, e)
                        .set(col::ACCOUNT, summaryAccount)
                        .set(col::INFO, QStringLiteral("Perioodi sulgemine"))))
            return failWith(error, q.error());
        docId = q.lastInsertId();
        if (docId < 0)
            return failWith(error, QStringLiteral("Dokumendi id puudub"));
        result.created = true;
    }

    journal::LedgerRowWriter rows(m_db, col::ENTRIES,
                                  {col::DOCID, col::ENTRYNO, col::DOCTYPE, col::DOCNO, col::TRDATE, col::ACCOUNT, col::DSUM,
                                   col::CSUM, col::DEPARTMENTID, col::PROJECTID, col::CLIENTID});
    // A rebuild reuses the stored rows in ID order, then adds to them.
    size_t nextReusable = 0;
    const auto writeRow = [&](const QVariantList &values) -> bool {
        const bool written = nextReusable < reusable.size() ? rows.update(reusable[nextReusable++], values) : rows.insert(values);
        return written || failWith(error, rows.error());
    };

    MoneySum debits;  // written on the debit side
    MoneySum credits; // and on the credit side
    MoneySum income;  // the credit-side accounts' closing debits
    // Rows of the amounts that add up to `amount` exactly, on one side.
    const auto writeAmounts = [&](const MoneySum &amount, bool debit, const QVariant &account, const QVariant &department,
                                  const QVariant &project, const QVariant &client) {
        for (const double part : exactAmounts(amount)) {
            const QVariant written = part;
            if (!writeRow({docId, entryNo, QStringLiteral("J"), docNo, e, account, debit ? written : QVariant(),
                           debit ? QVariant() : written, department, project, client}))
                return false;
        }
        return true;
    };
    // Each group of an account (its department, project and client) is
    // closed by its exact sum, with every decimal the books hold, so that
    // nothing is left on a result account, on any of its parts.
    for (const Group &g : groups) {
        const EntrySums &sums = g.sums;
        const MoneySum net = g.debitSide ? sums.debit - sums.credit : sums.credit - sums.debit;
        if (g.debitSide) {
            credits += net;
        } else {
            debits += net;
            income += net;
        }
        if (!writeAmounts(net, !g.debitSide, g.account, g.department, g.project, g.client))
            return false;
    }
    // The result, exact: the income statement's profit before it is rounded.
    const MoneySum balancing = debits - credits;
    if (balancing.value() != 0) {
        if (!writeAmounts(balancing, false, summaryAccount, QVariant(), QVariant(), QVariant()))
            return false;
    }
    for (size_t i = nextReusable; i < reusable.size(); ++i)
        if (!rows.erase(reusable[i]))
            return failWith(error, rows.error());
    if (income.value() != 0) {
        if (!q.exec(sql::Update(col::DOCHEADER).set(col::TOTALSUM, income.value()).where(col::ID == docId)))
            return failWith(error, q.error());
    }
    if (!t.commit())
        return failWith(error, t.error());
    result.docId = docId;
    return true;
}
