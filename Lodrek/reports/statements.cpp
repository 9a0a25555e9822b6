#include "reports/statements.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "reports/openingbalance.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <vector>

sql::Expr UnindexedColumn(const SqlId &column)
{
    // Unary plus leaves any value as it is, but no index matches it.
    return sql::Expr::fromParts(QStringLiteral("+") + sql::Expr(column).text(), {});
}

bool ReadRows(const QSqlDatabase &db, const sql::Statement &statement, const std::function<void(sql::Query &)> &row,
              QString *error)
{
    sql::Query q(db);
    if (q.forEachRow(statement, [&] { row(q); }))
        return true;
    if (error)
        *error = q.error();
    return false;
}

sql::Expr PeriodSide(const QVariant &from, const sql::Expr &more)
{
    const sql::Expr date(col::TRDATE);
    // A comparison is itself 0 or 1, and NULL for an undated row: one
    // comparison of a row's date where nothing more is asked.
    if (more.isEmpty())
        return date >= from;
    return sql::caseWhen(date < from, sql::Expr::value(0),
                         sql::caseWhen((date >= from) && more, sql::Expr::value(1), sql::Expr::null()));
}

EntrySliceReader::EntrySliceReader(const QSqlDatabase &db, const EntrySlicing &slicing) : m_db(db), m_slicing(slicing) {}

ReportOutcome EntrySliceReader::begin(QString *error)
{
    // The sums of the slices are read as sql::moneySum gives them.
    return sql::registerCentFunctions(m_db, error) && registerAccountSums(m_db, error) && readBooksVersion(m_db, m_books, error)
        ? ReportOutcome::Done
        : ReportOutcome::Failed;
}

void EntrySliceReader::open(const Rows &rows)
{
    m_rest = rows.rest;
    m_byDates = rows.codes.empty();
    m_byId = false;
    m_failed = false;
    m_choose = m_byDates && (rows.anyOrder || rows.scanWhenMost);
    m_scanWhenMost = rows.scanWhenMost;
    m_dates = rows.dates;
    if (m_byDates) {
        m_slices = std::make_unique<IndexSlices>(m_db, col::TRDATE, m_slicing.sliceRows, IndexSlices::CutValues,
                                                 IndexSlices::AnyValues, rows.dates);
        return;
    }
    const std::pair<SqlId, QString> &narrowest = rows.codes.front();
    for (size_t i = 1; i < rows.codes.size(); ++i)
        m_rest = m_rest && sql::unindexed(sql::Expr(rows.codes[i].first)) == QVariant(rows.codes[i].second);
    m_rest = m_rest && rows.dates.terms(sql::unindexed(sql::Expr(col::TRDATE)));
    m_slices = IndexSlices::ofValue(m_db, narrowest.first, scatteredSliceRows(m_slicing.sliceRows), narrowest.second);
}

namespace {

// Whether the dates from low to high take in at least half the days from the
// books' earliest to their latest date: as a guess of their share of the
// rows, beyond which a row found through the date index costs more than the
// rows passed over when every row is read. No when a date does not read.
bool mostOfTheDays(const SliceRange &dates, const QVariant &earliest, const QVariant &latest)
{
    const auto day = [](const QVariant &text) {
        return text.typeId() == QMetaType::QString ? QDate::fromString(text.toString(), Qt::ISODate) : QDate();
    };
    const QDate first = day(earliest), last = day(latest);
    const QDate low = dates.low.isNull() ? first : day(dates.low);
    const QDate high = dates.high.isNull() ? last : day(dates.high);
    if (!first.isValid() || !last.isValid() || !low.isValid() || !high.isValid())
        return false;
    return 2 * std::max(first, low).daysTo(std::min(last, high)) >= first.daysTo(last);
}

} // namespace

bool EntrySliceReader::chooseOrder(const SliceRange &dates, QString *error)
{
    sql::Query q(m_db);
    // Each bound alone, so that the index gives it at once.
    auto first = [&](const sql::Expr &value, QVariant &out) {
        const sql::FirstRow row = q.scalar(sql::Select({value}).from(col::ENTRIES));
        if (row.failed()) {
            if (error)
                *error = q.error();
            return false;
        }
        out = row.value();
        return true;
    };
    QVariant earliest, latest, firstId, lastId;
    if (!first(sql::min(col::TRDATE), earliest) || !first(sql::max(col::TRDATE), latest) || !first(sql::min(col::ID), firstId)
        || !first(sql::max(col::ID), lastId))
        return false;
    const bool fromFirst = dates.low.isNull() || earliest.isNull()
        || (dates.lowOpen ? compareAsDatabase(dates.low, earliest) < 0 : compareAsDatabase(dates.low, earliest) <= 0);
    const bool toLast = dates.high.isNull() || latest.isNull()
        || (dates.highOpen ? compareAsDatabase(latest, dates.high) < 0 : compareAsDatabase(latest, dates.high) <= 0);
    if ((!fromFirst || !toLast) && !(m_scanWhenMost && mostOfTheDays(dates, earliest, latest)))
        return true; // a part of the books: their dates through the index
    m_byId = true;
    if (!fromFirst || !toLast)
        // Most of the books, not all: each row's date tested as it is read.
        m_rest = m_rest && dates.terms(sql::unindexed(sql::Expr(col::TRDATE)));
    else if (!dates.low.isNull() || !dates.high.isNull())
        // Every dated row lies within the bounds (the books' first and last
        // dates do, in the database's order): of the dates' terms only what
        // they do to the undated rows is left, which a bound leaves out, a
        // test of the row's date for NULL in place of two comparisons of its
        // text.
        m_rest = m_rest && sql::notNull(sql::unindexed(sql::Expr(col::TRDATE)));
    m_idsLeft = !firstId.isNull() && !lastId.isNull();
    m_nextId = firstId.toLongLong();
    m_lastId = lastId.toLongLong();
    return true;
}

bool EntrySliceReader::next(sql::Expr &cond, QString *error)
{
    if (m_choose) {
        m_choose = false;
        if (!chooseOrder(m_dates, error)) {
            m_failed = true;
            return false;
        }
    }
    if (m_byId) {
        // Slices of the IDs in turn: the rows as they are kept.
        if (!m_idsLeft)
            return false;
        const qint64 size = std::max<qint64>(1, m_slicing.sliceRows);
        qint64 span = 0;
        m_idsLeft = __builtin_sub_overflow(m_lastId, m_nextId, &span) || span >= size;
        const qint64 high = m_idsLeft ? m_nextId + size - 1 : m_lastId;
        cond = (sql::Expr(col::ID) >= QVariant(m_nextId)) && (sql::Expr(col::ID) <= QVariant(high)) && m_rest;
        if (m_idsLeft)
            m_nextId = high + 1;
        return true;
    }
    sql::Expr slice;
    if (m_slices && m_slices->next(slice)) {
        cond = slice && m_rest;
        return true;
    }
    if (error && m_slices && !m_slices->error().isEmpty())
        *error = m_slices->error();
    return false;
}

ReportOutcome EntrySliceReader::read(const Rows &rows, const std::function<bool(const sql::Expr &)> &readSlice, QString *error)
{
    open(rows);
    for (sql::Expr cond; next(cond, error);) {
        if (!readSlice(cond))
            return ReportOutcome::Failed;
        if (m_slicing.poll && !m_slicing.poll())
            return ReportOutcome::Canceled;
    }
    return m_slices->error().isEmpty() && !m_failed ? ReportOutcome::Done : ReportOutcome::Failed;
}

ReportOutcome EntrySliceReader::end(QString *error)
{
    sql::Query versions(m_db);
    return booksAsMarked(versions, m_books, error) ? ReportOutcome::Done : ReportOutcome::Failed;
}

namespace {

// The row code each account feeds, by the account's code.
class AccountRows {
public:
    // Reads the accounts' codes in column, for the accounts that have one.
    bool read(const QSqlDatabase &db, const SqlId &column, QString *error)
    {
        return ReadRows(
            db, sql::Select({col::ACCOUNT, sql::Expr(column)}).from(col::ACCOUNTS).where(sql::notNull(sql::Expr(column))),
            [&](sql::Query &q) {
                if (!IsNullValue(q.value(0)))
                    m_rows.insert(q.value(0).toString(), q.value(1).toString());
            },
            error);
    }
    // The row code of account as an entry names it; null when none.
    QString of(const QString &account) const { return m_rows.value(account); }

private:
    QHash<QString, QString> m_rows;
};

QVariant dateValue(const QDate &d) { return QVariant(SqlDateText(d)); }

// The entry rows after low (from it when not lowOpen; no bound when null)
// up to the end date.
EntrySliceReader::Rows periodRows(const QVariant &low, bool lowOpen, const QDate &to)
{
    EntrySliceReader::Rows rows;
    // Sums per account, whatever the order of the rows.
    rows.anyOrder = true;
    rows.dates.low = low;
    rows.dates.lowOpen = lowOpen;
    if (to.isValid())
        rows.dates.high = dateValue(to);
    return rows;
}

// The scheme of report and the row code each account feeds through column.
ReportOutcome readSchemeAndRows(const QSqlDatabase &db, const QString &report, const SqlId &column, const ReportStep &step,
                                QList<SchemeRow> &scheme, AccountRows &rowOf, QString *error)
{
    if (!ReadScheme(db, report, scheme, error))
        return ReportOutcome::Failed;
    if (!step())
        return ReportOutcome::Canceled;
    if (!rowOf.read(db, column, error))
        return ReportOutcome::Failed;
    return ReportOutcome::Done;
}

// Debit and credit sums of the entry rows per account, slice by slice (an
// account comes once from each slice that has rows of it), added exactly;
// then handed to row account by account in the order of one read grouped by
// account, so that the figures are those of one read whatever the slices.
// With a side (ReadAccountSums), the sums of the rows of side 0 and those of
// side 1 of each account, read in one pass; else those of every row, as side
// 0.
ReportOutcome readAccountSums(EntrySliceReader &reader, const QSqlDatabase &db, const EntrySliceReader::Rows &rows,
                              const sql::Expr &side,
                              const std::function<void(const QString &account, const EntrySums &, const EntrySums &)> &row,
                              QString *error)
{
    struct Sides {
        EntrySums sums[2];
    };
    AccountSums<Sides> read;
    if (const ReportOutcome o = reader.read(
            rows,
            [&](const sql::Expr &cond) {
                return ReadAccountSums(
                    db, cond, {sql::Expr(col::DSUM), sql::Expr(col::CSUM)},
                    [&](const QString &account, const MoneySum *s) {
                        Sides &kept = read[account];
                        kept.sums[0] += EntrySums{s[0], s[1]};
                        if (!side.isEmpty())
                            kept.sums[1] += EntrySums{s[2], s[3]};
                        return true;
                    },
                    error, side);
            },
            error);
        o != ReportOutcome::Done)
        return o;
    for (const auto &[account, sides] : read)
        row(account, sides.sums[0], sides.sums[1]);
    return ReportOutcome::Done;
}

ReportOutcome readAccountSums(EntrySliceReader &reader, const QSqlDatabase &db, const EntrySliceReader::Rows &rows,
                              const std::function<void(const QString &account, const EntrySums &sums)> &row, QString *error)
{
    return readAccountSums(
        reader, db, rows, {}, [&](const QString &account, const EntrySums &sums, const EntrySums &) { row(account, sums); },
        error);
}

// The last steps of every statement: the roll-up and the walk.
ReportOutcome walk(StatementKind kind, const QList<SchemeRow> &scheme, CodeRollup<StatementSums> &sums, const ReportStep &step,
                   StatementResult &result)
{
    sums.finish();
    result = WalkScheme(kind, scheme, sums);
    return step() ? ReportOutcome::Done : ReportOutcome::Canceled;
}

} // namespace

bool ReadScheme(const QSqlDatabase &db, const QString &report, QList<SchemeRow> &rows, QString *error)
{
    rows.clear();
    return ReadRows(
        db,
        sql::Select({col::ROWNO, col::NAME, col::ROWTYPE, col::SIGN})
            .from(col::ACCTYPE)
            .where(col::REPORT == QVariant(report))
            .orderBy({col::ROWNO}),
        [&](sql::Query &q) {
            SchemeRow r;
            r.rowNo = IsNullValue(q.value(0)) ? QString() : q.value(0).toString();
            r.name = q.value(1).toString();
            r.rowType = q.value(2).toString();
            r.sign = q.value(3).toString();
            rows << r;
        },
        error);
}

namespace {

// A row's exact amount with its sign: as summed for "+", else negated.
MoneySum withSign(const SchemeRow &row, const MoneySum &amount) { return row.signFactor() > 0 ? amount : -amount; }

} // namespace

StatementResult WalkScheme(StatementKind kind, const QList<SchemeRow> &scheme, const CodeRollup<StatementSums> &sums)
{
    StatementResult out;
    struct Group {
        const SchemeRow *row;
        StatementSums total;
    };
    std::vector<Group> open;
    // Which amounts a printed detail row covers: the profit counts each once.
    std::vector<char> covered(sums.entries().size(), 0);

    auto totalLine = [&](const Group &g) {
        StatementLine l;
        l.kind = StatementLine::Total;
        l.rowNo = g.row->rowNo;
        l.name = g.row->name;
        const StatementSums &t = g.total;
        switch (kind) {
        case StatementKind::Balance:
            l.amount = withSign(*g.row, t.a + t.b + t.c).rounded();
            l.start = withSign(*g.row, t.a + t.b).rounded();
            break;
        case StatementKind::Profit:
            l.amount = withSign(*g.row, t.a).rounded();
            break;
        case StatementKind::CashFlow:
            l.amount = t.a.rounded();
            break;
        }
        out.lines << l;
    };

    for (const SchemeRow &row : scheme) {
        const auto [first, last] = sums.range(row.rowNo);
        StatementSums t;
        for (auto it = first; it != last; ++it)
            t += it->second;

        if (kind == StatementKind::Balance) {
            if ((t.a + t.b).rounded() == 0 && (t.a + t.b + t.c).rounded() == 0)
                continue;
        } else if (t.a.value() == 0) {
            continue;
        }

        while (!open.empty() && !row.rowNo.startsWith(open.back().row->rowNo)) {
            totalLine(open.back());
            open.pop_back();
        }

        StatementLine l;
        l.rowNo = row.rowNo;
        l.name = row.name;
        if (row.isSum()) {
            open.push_back({&row, t});
            l.kind = StatementLine::Heading;
            out.lines << l;
            continue;
        }
        l.kind = StatementLine::Detail;
        switch (kind) {
        case StatementKind::Balance: {
            const double m = row.signFactor();
            l.amount = RoundCents(m * (t.a + t.b + t.c).rounded());
            l.start = RoundCents(m * (t.a + t.b).rounded());
            break;
        }
        case StatementKind::Profit:
            l.amount = withSign(row, t.a).rounded();
            for (auto it = first; it != last; ++it)
                covered[size_t(it - sums.entries().begin())] = 1;
            break;
        case StatementKind::CashFlow:
            l.amount = t.a.rounded();
            break;
        }
        out.lines << l;
    }
    while (!open.empty()) {
        totalLine(open.back());
        open.pop_back();
    }
    if (kind == StatementKind::Profit) {
        MoneySum profit;
        for (size_t i = 0; i < covered.size(); ++i)
            if (covered[i])
                profit += sums.entries()[i].second.a;
        out.profit = profit.rounded();
    }
    return out;
}

ReportOutcome ComputeBalanceSheet(const QSqlDatabase &db, const StatementPeriod &period, const ReportStep &step,
                                  StatementResult &result, QString *error, const EntrySlicing &slicing)
{
    result = StatementResult();
    EntrySliceReader reader(db, slicing);
    if (const ReportOutcome o = reader.begin(error); o != ReportOutcome::Done)
        return o;
    QList<SchemeRow> scheme;
    AccountRows rowOf;
    if (const ReportOutcome o = readSchemeAndRows(db, QStringLiteral("B"), col::BALANCEROW, step, scheme, rowOf, error);
        o != ReportOutcome::Done)
        return o;
    if (!step())
        return ReportOutcome::Canceled;

    CodeRollup<StatementSums> sums;
    auto amount = [](const EntrySums &s) { return s.credit - s.debit; };
    if (period.from.isValid()) {
        OpeningDocument doc;
        if (!FindOpeningDocument(db, period.from, doc, error))
            return ReportOutcome::Failed;
        AccountSums<EntrySums> opening;
        if (doc.found
            && !ReadSums(
                db,
                sql::Select({col::ACCOUNT, sql::moneySum(col::DSUM), sql::moneySum(col::CSUM)})
                    .from(col::ACCOUNTINITDATA)
                    .where(col::DOCID == doc.id)
                    .groupBy({col::ACCOUNT}),
                [&](sql::Query &q) { return opening[q.value(0).toString()].add(q.value(1), q.value(2)); }, error))
            return ReportOutcome::Failed;
        for (const auto &[account, s] : opening)
            sums.add(rowOf.of(account), StatementSums{amount(s), {}, {}});
        // One pass over the entries: those before the start (after the
        // document's date) and those of the period.
        if (const ReportOutcome o = readAccountSums(
                reader, db, periodRows(doc.found ? QVariant(doc.date) : QVariant(), true, period.to),
                PeriodSide(dateValue(period.from)),
                [&](const QString &account, const EntrySums &before, const EntrySums &inPeriod) {
                    sums.add(rowOf.of(account), StatementSums{{}, amount(before), amount(inPeriod)});
                },
                error);
            o != ReportOutcome::Done)
            return o;
    } else if (const ReportOutcome o = readAccountSums(
                   reader, db, periodRows({}, false, period.to),
                   [&](const QString &account, const EntrySums &s) {
                       sums.add(rowOf.of(account), StatementSums{{}, {}, amount(s)});
                   },
                   error);
               o != ReportOutcome::Done) {
        return o;
    }
    if (const ReportOutcome o = reader.end(error); o != ReportOutcome::Done)
        return o;
    if (!step())
        return ReportOutcome::Canceled;
    return walk(StatementKind::Balance, scheme, sums, step, result);
}

ReportOutcome ComputeIncomeStatement(const QSqlDatabase &db, const StatementPeriod &period, const QString &department,
                                     const QString &project, const ReportStep &step, StatementResult &result, QString *error,
                                     const EntrySlicing &slicing)
{
    result = StatementResult();
    EntrySliceReader reader(db, slicing);
    if (const ReportOutcome o = reader.begin(error); o != ReportOutcome::Done)
        return o;
    QList<SchemeRow> scheme;
    AccountRows rowOf;
    if (const ReportOutcome o = readSchemeAndRows(db, QStringLiteral("P"), col::PROFITROW, step, scheme, rowOf, error);
        o != ReportOutcome::Done)
        return o;
    // Period closings are left out, so the statement reads the same before
    // and after a period is closed.
    EntrySliceReader::Rows rows = periodRows(period.from.isValid() ? dateValue(period.from) : QVariant(), false, period.to);
    rows.rest = sql::unindexed(sql::Expr(col::DOCTYPE)) != QVariant(QStringLiteral("J"));
    if (!department.isEmpty())
        rows.codes.push_back({col::DEPARTMENTID, department});
    if (!project.isEmpty())
        rows.codes.push_back({col::PROJECTID, project});
    CodeRollup<StatementSums> sums;
    if (const ReportOutcome o = readAccountSums(
            reader, db, rows,
            [&](const QString &account, const EntrySums &s) {
                sums.add(rowOf.of(account), StatementSums{s.credit - s.debit, {}, {}});
            },
            error);
        o != ReportOutcome::Done)
        return o;
    if (const ReportOutcome o = reader.end(error); o != ReportOutcome::Done)
        return o;
    if (!step())
        return ReportOutcome::Canceled;
    return walk(StatementKind::Profit, scheme, sums, step, result);
}

namespace {

// Debit and credit of one cash-flow row: each NULL (empty) when no entry
// had one.
using FlowSides = EntrySums;

} // namespace

ReportOutcome ComputeCashFlow(const QSqlDatabase &db, const StatementPeriod &period, const ReportStep &step,
                              StatementResult &result, QString *error, const EntrySlicing &slicing)
{
    result = StatementResult();
    EntrySliceReader reader(db, slicing);
    if (const ReportOutcome o = reader.begin(error); o != ReportOutcome::Done)
        return o;
    QList<SchemeRow> scheme;
    AccountRows paymentRow, receiptRow;
    if (const ReportOutcome o = readSchemeAndRows(db, QStringLiteral("C"), col::CASHFLOWD, step, scheme, paymentRow, error);
        o != ReportOutcome::Done)
        return o;
    if (!receiptRow.read(db, col::CASHFLOWC, error))
        return ReportOutcome::Failed;

    CodeRollup<StatementSums> sums;
    // Payments count negative, receipts positive; a row's amount is its
    // debit sum when any entry has one, else its credit sum. Both kinds of
    // documents are read in one pass, each row's kind its side.
    const QVariantList paymentTypes{QStringLiteral("G"), QStringLiteral("E")};
    const QVariantList receiptTypes{QStringLiteral("H"), QStringLiteral("F")};
    const sql::Expr docType = sql::unindexed(sql::Expr(col::DOCTYPE));
    EntrySliceReader::Rows rows = periodRows(period.from.isValid() ? dateValue(period.from) : QVariant(), false, period.to);
    rows.rest = sql::in(docType, paymentTypes + receiptTypes);
    QHash<QString, FlowSides> payments, receipts;
    // The sums of an account's rows of one kind go to its row of that kind;
    // an account with no row of the kind gives that kind nothing.
    auto addTo = [](QHash<QString, FlowSides> &byRow, const QString &row, const FlowSides &s) {
        if (!row.isNull() && !(s.debit.isEmpty() && s.credit.isEmpty()))
            byRow[row] += s;
    };
    if (const ReportOutcome o = readAccountSums(
            reader, db, rows,
            sql::caseWhen(sql::in(docType, paymentTypes), sql::Expr::value(0),
                          sql::caseWhen(sql::in(docType, receiptTypes), sql::Expr::value(1), sql::Expr::null())),
            [&](const QString &account, const FlowSides &paid, const FlowSides &received) {
                addTo(payments, paymentRow.of(account), paid);
                addTo(receipts, receiptRow.of(account), received);
            },
            error);
        o != ReportOutcome::Done)
        return o;
    for (const auto &[byRow, sign] : {std::pair{&payments, true}, std::pair{&receipts, false}})
        for (auto it = byRow->cbegin(); it != byRow->cend(); ++it) {
            const FlowSides &s = it.value();
            const MoneySum &a = !s.debit.isEmpty() ? s.debit : s.credit;
            sums.add(it.key(), StatementSums{sign ? -a : a, {}, {}});
        }
    if (!step())
        return ReportOutcome::Canceled;
    if (const ReportOutcome o = reader.end(error); o != ReportOutcome::Done)
        return o;
    if (!step())
        return ReportOutcome::Canceled;
    return walk(StatementKind::CashFlow, scheme, sums, step, result);
}
