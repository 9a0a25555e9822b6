#include "reports/trialbalance.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "core/formtext.h"
#include "reports/openingbalance.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <tuple>

namespace {

// The accounts under the typed filter: an exact prefix; "*" and "?" are the
// user's wildcards (any run of characters, any one character). Nothing else
// in the text is special: no "%" or "_", and letters keep their case.
sql::Expr accountFilter(const sql::Expr &e, const QString &typed)
{
    if (typed.isEmpty())
        return sql::Expr();
    if (!typed.contains(u'*') && !typed.contains(u'?'))
        return sql::startsWith(e, typed);
    QString pattern = typed;
    pattern.replace(QStringLiteral("["), QStringLiteral("[[]")); // the one other GLOB mark
    pattern += u'*';
    QVariantList values = e.values();
    values << pattern;
    return sql::Expr::fromParts(QStringLiteral("(") + e.text() + QStringLiteral(" glob ?)"), values);
}

const SqlId *turnoverKey(TbSpecify s)
{
    switch (s) {
    case TbSpecify::None:
        return nullptr;
    case TbSpecify::Date:
        return &col::TRDATE;
    case TbSpecify::Invoice:
        return &col::IDOCNO;
    case TbSpecify::Client:
        return &col::CLIENTID;
    case TbSpecify::Department:
        return &col::DEPARTMENTID;
    case TbSpecify::Project:
        return &col::PROJECTID;
    }
    return nullptr;
}

// The opening from entries has no date key; the opening document's lines
// are itemised only by client, department and project.
const SqlId *openingKey(TbSpecify s) { return s == TbSpecify::Date ? nullptr : turnoverKey(s); }
const SqlId *documentKey(TbSpecify s) { return s == TbSpecify::Date || s == TbSpecify::Invoice ? nullptr : turnoverKey(s); }

QList<sql::Expr> columnsWithKey(const SqlId *key, QList<sql::Expr> sums)
{
    QList<sql::Expr> cols{sql::Expr(col::ACCOUNT)};
    cols << (key ? sql::Expr(*key) : sql::Expr::null());
    cols += sums;
    return cols;
}

QList<sql::Expr> groupWithKey(const SqlId *key)
{
    QList<sql::Expr> g{UnindexedColumn(col::ACCOUNT)};
    if (key)
        g << sql::Expr(*key);
    return g;
}

// Each amount summed by the database, exactly.
QList<sql::Expr> moneySums(const QList<sql::Expr> &amounts)
{
    QList<sql::Expr> sums;
    for (const sql::Expr &a : amounts)
        sums << sql::moneySum(a);
    return sums;
}

// A row's itemisation key as the lines carry it: "" for none.
QString keyText(const QVariant &key) { return IsNullValue(key) ? QString() : key.toString(); }

// A date key whose place among the keys is the same in the database's order
// and in a text's: one of plain ASCII characters.
bool isPlainKey(const QString &key)
{
    for (const QChar c : key)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The line of an account's key from its sums added up over the account's
// branch; false when it has nothing to show (left out, its balance still
// carried through the dates).
bool makeLine(const TbAccount &acc, TbSpecify specify, const std::function<QString(const QString &)> &clientName,
              const QString &key, const TbSums &s, bool &firstKey, MoneySum &carried, TbLine &l)
{
    const bool debitSide = acc.dc == QLatin1String("D");
    MoneySum open = debitSide ? s.openD - s.openC : s.openC - s.openD;
    if (specify == TbSpecify::Date && !firstKey)
        open = carried; // a running balance through the dates
    // The closing balance of the exact sums, rounded once: not of the
    // printed columns.
    const MoneySum close = debitSide ? open + s.turnD - s.turnC : open + s.turnC - s.turnD;
    carried = close;
    firstKey = false;

    l.account = acc.code;
    l.accountCell = TbAccountCell(acc);
    l.key = key;
    if (specify == TbSpecify::Date) {
        l.keyCell = IsoToLocalDateText(key);
    } else if (specify == TbSpecify::Client) {
        const QString name = clientName && !key.isEmpty() ? clientName(key) : QString();
        l.keyCell = name.isEmpty() ? key : name;
    } else {
        l.keyCell = key;
    }
    l.openD = debitSide ? open.rounded() : 0;
    l.openC = debitSide ? 0 : open.rounded();
    l.turnD = s.turnD.rounded();
    l.turnC = s.turnC.rounded();
    l.closeD = debitSide ? close.rounded() : 0;
    l.closeC = debitSide ? 0 : close.rounded();
    return l.openD != 0 || l.openC != 0 || l.turnD != 0 || l.turnC != 0;
}

} // namespace

QString TbSpecifyTitle(TbSpecify specify)
{
    switch (specify) {
    case TbSpecify::None:
        return QString();
    case TbSpecify::Date:
        return form::text("Kuupäev");
    case TbSpecify::Invoice:
        return form::text("Dok nr");
    case TbSpecify::Client:
        return form::text("Klient");
    case TbSpecify::Department:
        return form::text("Osakond");
    case TbSpecify::Project:
        return form::text("Projekt");
    }
    return QString();
}

QString TbAccountCell(const TbAccount &account)
{
    return account.name.isEmpty() ? QString() : account.code + u' ' + account.name;
}

// One part of the read: its entry rows, the key they are grouped by, and
// what their sums are: the opening, the turnover, or both at once (the rows
// before the start and those of the period in one pass).
struct TrialBalanceReading::Part {
    enum Kind { Opening, Turnover, Both };
    // Whose sums it adds: every account's, or only those of the first
    // account's branch (the accounts whose codes begin with its code), or
    // only the others'.
    enum Accounts { All, Branch, NotBranch };
    EntrySliceReader::Rows rows;
    const SqlId *key = nullptr;
    Kind kind = Turnover;
    QList<sql::Expr> amounts; // summed: debit and credit
    // Both: 0 for a row of the opening, 1 for one of the period, NULL for
    // neither; the sums are the opening's, then the period's.
    sql::Expr side;
    Accounts accounts = All;
    qsizetype sums() const { return side.isEmpty() ? amounts.size() : 2 * amounts.size(); }
    // Each sum as the database groups it.
    QList<sql::Expr> groupedSums() const
    {
        if (side.isEmpty())
            return moneySums(amounts);
        QList<sql::Expr> out;
        for (const int s : {0, 1})
            for (const sql::Expr &a : amounts)
                out << sql::moneySum(sql::caseWhen(side == QVariant(s), a, sql::Expr::null()));
        return out;
    }
};

TrialBalanceReading::TrialBalanceReading(const QSqlDatabase &db, const TrialBalanceOptions &options, const EntrySlicing &slicing,
                                         ClientName clientName)
    : m_db(db), m_clientName(std::move(clientName)), m_reader(db, slicing)
{
    m_data.options = options;
}

TrialBalanceReading::~TrialBalanceReading() = default;

ReportOutcome TrialBalanceReading::begin(QString *error)
{
    const TrialBalanceOptions &options = m_data.options;
    if (const ReportOutcome o = m_reader.begin(error); o != ReportOutcome::Done)
        return o;
    if (!ReadRows(
            m_db,
            sql::Select({col::ACCOUNT, col::NAME, col::DC, col::ROWTYPE})
                .from(col::ACCOUNTS)
                .where(sql::notNull(sql::Expr(col::ACCOUNT)) && accountFilter(sql::Expr(col::ACCOUNT), options.account))
                .orderBy({col::ACCOUNT}),
            [&](sql::Query &q) {
                TbAccount a;
                a.code = q.value(0).toString();
                a.name = IsNullValue(q.value(1)) ? QString() : q.value(1).toString();
                a.dc = q.value(2).toString();
                a.rowType = q.value(3).toString();
                m_data.accounts << a;
            },
            error))
        return ReportOutcome::Failed;
    // Itemised by date, the first account's lines come as the rows are read
    // in the date index's order, which is theirs up to a date text as the
    // end: with none, a value ordered after every text (a blob) may come last.
    m_leading = options.specify == TbSpecify::Date && options.to.isValid() && !m_data.accounts.isEmpty();

    // The filters of every part: the account prefix and the exact codes;
    // of the entry rows, the codes' and dates' terms go to the slices.
    sql::Expr base = accountFilter(sql::Expr(col::ACCOUNT), options.account);
    EntrySliceReader::Rows rows;
    rows.rest = accountFilter(sql::unindexed(sql::Expr(col::ACCOUNT)), options.account);
    // Only the lines by date follow the order of the rows.
    rows.anyOrder = options.specify != TbSpecify::Date;
    for (const auto &[column, code] : {std::pair{col::CLIENTID, options.client}, std::pair{col::DEPARTMENTID, options.department},
                                       std::pair{col::PROJECTID, options.project}})
        if (!code.isEmpty()) {
            base = base && (sql::Expr(column) == QVariant(code));
            rows.codes.push_back({column, code});
        }
    // The entry rows from low (after it when lowOpen; no bound when null)
    // up to the end, with more terms.
    auto entryRows = [&](const QVariant &low, bool lowOpen, const QVariant &high, bool highOpen, const sql::Expr &more) {
        EntrySliceReader::Rows r = rows;
        r.dates = {low, high, lowOpen, highOpen};
        r.rest = r.rest && more;
        return r;
    };
    const QList<sql::Expr> plainSums{sql::Expr(col::DSUM), sql::Expr(col::CSUM)};

    sql::Expr turnover; // what the turnover takes beyond its dates
    if (options.noClosingEntries)
        turnover = sql::unindexed(sql::Expr(col::DOCTYPE)) != QVariant(QStringLiteral("J"));
    const QVariant end = options.to.isValid() ? QVariant(SqlDateText(options.to)) : QVariant();
    const SqlId *tKey = turnoverKey(options.specify);
    if (!options.from.isValid()) {
        // No start: no opening balance; the turnover is every entry up to the end.
        m_parts.push_back({entryRows({}, false, end, false, turnover), tKey, Part::Turnover, plainSums, {}});
        return ReportOutcome::Done;
    }
    const QVariant from = QVariant(SqlDateText(options.from));
    OpeningDocument doc;
    if (!FindOpeningDocument(m_db, options.from, doc, error))
        return ReportOutcome::Failed;
    if (doc.found) {
        const SqlId *dKey = documentKey(options.specify);
        if (!ReadSums(
                m_db,
                sql::Select(columnsWithKey(dKey, moneySums(plainSums)))
                    .from(col::ACCOUNTINITDATA)
                    .where((col::DOCID == doc.id) && base)
                    .groupBy(groupWithKey(dKey)),
                [&](sql::Query &q) {
                    return addRow({{}, dKey, Part::Opening, plainSums, {}}, q);
                },
                error))
            return ReportOutcome::Failed;
    }
    const QVariant openingFrom = doc.found ? QVariant(doc.date) : QVariant();
    const SqlId *oKey = openingKey(options.specify);
    if (oKey == tKey) {
        // Opening and turnover share their key: one pass over the entries.
        m_parts.push_back(
            {entryRows(openingFrom, true, end, false, {}), tKey, Part::Both, plainSums, PeriodSide(from, turnover)});
    } else {
        // The rows before the start are summed by account alone, in any order.
        EntrySliceReader::Rows earlier = entryRows(openingFrom, true, from, true, {});
        earlier.anyOrder = true;
        earlier.scanWhenMost = true;
        const EntrySliceReader::Rows period = entryRows(from, false, end, false, turnover);
        const QString first = m_data.accounts.isEmpty() ? QString() : m_data.accounts.constFirst().code;
        if (m_leading && rows.codes.empty() && !first.isEmpty() && isPlainKey(first) && first.back() != QChar(0x7f)) {
            // The first account's lines need only its branch's opening: that
            // first, the period's lines leading, the other accounts' opening
            // after them. Of a plain code, the texts that begin with it are
            // those from it up to it with its last letter the next (a
            // comparison, cheaper on each row than cutting its code); a code
            // that is a number or a blob is asked of its text as read.
            const sql::Expr code = sql::unindexed(sql::Expr(col::ACCOUNT));
            QString next = first;
            next.back() = QChar(next.back().unicode() + 1);
            const sql::Expr beginsWith = code >= QVariant(first) && code < QVariant(next);
            EntrySliceReader::Rows branch = earlier, others = earlier;
            branch.rest = branch.rest
                && (beginsWith || code < sql::Expr::emptyText() || code >= sql::Expr::fromParts(QStringLiteral("x''"), {}));
            others.rest = others.rest && !beginsWith;
            m_branch = first;
            m_parts.push_back({branch, oKey, Part::Opening, plainSums, {}, Part::Branch});
            m_parts.push_back({period, tKey, Part::Turnover, plainSums, {}});
            m_parts.push_back({others, oKey, Part::Opening, plainSums, {}, Part::NotBranch});
        } else {
            m_parts.push_back({earlier, oKey, Part::Opening, plainSums, {}});
            m_parts.push_back({period, tKey, Part::Turnover, plainSums, {}});
        }
    }
    return ReportOutcome::Done;
}

bool TrialBalanceReading::addRow(const Part &part, sql::Query &q)
{
    if (IsNullValue(q.value(0)))
        return true;
    MoneySum sums[kMostAccountAmounts];
    for (qsizetype i = 0; i < part.sums(); ++i)
        if (!MoneySum::fromValue(q.value(2 + int(i)), sums[i]))
            return false;
    return addSums(part, q.value(0).toString(), q.value(1), sums);
}

bool TrialBalanceReading::addSums(const Part &part, const QString &account, const QVariant &key, const MoneySum *sums)
{
    // A group whose sums are all NULL writes nothing.
    if (std::all_of(sums, sums + part.sums(), [](const MoneySum &s) { return s.isEmpty(); }))
        return true;
    const auto add = [&](TbSums &s) {
        switch (part.kind) {
        case Part::Opening:
            s.openD += sums[0];
            s.openC += sums[1];
            break;
        case Part::Turnover:
            s.turnD += sums[0];
            s.turnC += sums[1];
            break;
        case Part::Both:
            s.openD += sums[0];
            s.openC += sums[1];
            s.turnD += sums[2];
            s.turnC += sums[3];
            break;
        }
    };
    if (part.accounts != Part::All && account.startsWith(m_branch) != (part.accounts == Part::Branch))
        return true;
    add(m_sums[account][keyText(key)]);
    if (!m_leading || !account.startsWith(m_data.accounts.constFirst().code))
        return true;
    if (part.kind == Part::Turnover && !key.isNull()) {
        // A date that is no text has no place among the texts the lines
        // follow: the lines wait for every row.
        if (key.typeId() != QMetaType::QString) {
            m_leading = false;
            return true;
        }
        if (m_leadTo < key.toString())
            m_leadTo = key.toString();
    }
    add(m_leadSums[keyText(key)]);
    return true;
}

bool TrialBalanceReading::readPartSlice(const Part &part, const sql::Expr &cond, QString *error)
{
    if (!part.key)
        // Sums by account alone: gathered by the database in C++, no row sorted.
        return ReadAccountSums(
            m_db, cond, part.amounts,
            [&](const QString &account, const MoneySum *sums) { return addSums(part, account, QVariant(), sums); }, error,
            part.side);
    return ReadSums(
        m_db,
        sql::Select(columnsWithKey(part.key, part.groupedSums())).from(col::ENTRIES).where(cond).groupBy(groupWithKey(part.key)),
        [&](sql::Query &q) { return addRow(part, q); }, error);
}

ReportOutcome TrialBalanceReading::readSlice(QString *error)
{
    if (m_read)
        return ReportOutcome::Done;
    if (m_part < m_parts.size()) {
        const Part &part = m_parts[m_part];
        if (!m_partOpen) {
            m_reader.open(part.rows);
            m_partOpen = true;
            // Dates come in the lines' order only through the date index.
            if (part.kind != Part::Opening && !m_reader.followsDates())
                m_leading = false;
        }
        sql::Expr cond;
        QString failure;
        if (m_reader.next(cond, &failure))
            return readPartSlice(part, cond, error) ? ReportOutcome::Done : ReportOutcome::Failed;
        if (!failure.isEmpty()) {
            if (error)
                *error = failure;
            return ReportOutcome::Failed;
        }
        m_partOpen = false;
        ++m_part;
        ++m_partsRead;
        return ReportOutcome::Done;
    }
    if (const ReportOutcome o = m_reader.end(error); o != ReportOutcome::Done)
        return o;
    // Each account's keys go on as they were read, in the map they were read into.
    for (auto &[account, keys] : m_sums)
        m_data.sums.add(account, TbGroups{std::move(keys)});
    m_sums.clear();
    m_data.sums.finish();
    m_leadSums.clear();
    m_read = true;
    return ReportOutcome::Done;
}

void TrialBalanceReading::leadLines(QList<TbLine> &lines, qsizetype maxLines)
{
    if (!m_leading)
        return;
    auto &keys = m_leadSums;
    // A date's sums are whole once a later date is read: the rows still to
    // come are of that date and later.
    while (lines.size() < maxLines && !keys.empty()) {
        const auto first = keys.begin();
        if (!(first->first < m_leadTo) || !isPlainKey(first->first))
            return;
        TbLine l;
        if (makeLine(m_data.accounts.constFirst(), TbSpecify::Date, m_clientName, first->first, first->second, m_leadFirst,
                     m_leadCarried, l)) {
            lines << l;
            ++m_leadGiven;
        }
        keys.erase(first);
    }
}

ReportOutcome TrialBalanceReading::next(QList<TbLine> &lines, qsizetype maxLines, qsizetype maxSums, QString *error)
{
    lines.clear();
    if (!m_read) {
        leadLines(lines, maxLines);
        if (!lines.isEmpty())
            return ReportOutcome::Done;
        if (const ReportOutcome o = readSlice(error); o != ReportOutcome::Done)
            return o;
        if (!m_read) {
            leadLines(lines, maxLines);
            return ReportOutcome::Done;
        }
    }
    if (!m_cursor) {
        m_cursor = std::make_unique<TrialBalanceCursor>(std::move(m_data), m_clientName);
        m_cursor->skipLines(m_leadGiven);
    }
    lines = m_cursor->next(maxLines, maxSums);
    return ReportOutcome::Done;
}

bool TrialBalanceReading::atEnd() const { return m_cursor && m_cursor->atEnd(); }

TrialBalance TrialBalanceReading::totals() const { return m_cursor ? m_cursor->totals() : TrialBalance(); }

ReportOutcome LoadTrialBalance(const QSqlDatabase &db, const TrialBalanceOptions &options, const ReportStep &step,
                               TrialBalanceData &data, QString *error, const EntrySlicing &slicing)
{
    data = TrialBalanceData();
    data.options = options;
    TrialBalanceReading reading(db, options, slicing);
    if (const ReportOutcome o = reading.begin(error); o != ReportOutcome::Done)
        return o;
    // A step after each part of the read, two in all; one after the sums are gathered.
    int steps = 0;
    while (!reading.isRead()) {
        const int parts = reading.partsRead();
        if (const ReportOutcome o = reading.readSlice(error); o != ReportOutcome::Done)
            return o;
        if (reading.partsRead() != parts) {
            if (!step())
                return ReportOutcome::Canceled;
            ++steps;
        } else if (!reading.isRead() && slicing.poll && !slicing.poll())
            return ReportOutcome::Canceled;
    }
    for (; steps < 2; ++steps)
        if (!step())
            return ReportOutcome::Canceled;
    data = reading.takeData();
    if (!step())
        return ReportOutcome::Canceled;
    return ReportOutcome::Done;
}

TrialBalance ComputeTrialBalance(const TrialBalanceData &data, const std::function<QString(const QString &)> &clientName)
{
    TrialBalanceCursor cursor(data, clientName);
    QList<TbLine> lines;
    constexpr qsizetype kAll = std::numeric_limits<qsizetype>::max();
    while (!cursor.atEnd())
        lines += cursor.next(kAll, kAll);
    TrialBalance out = cursor.totals();
    out.lines = std::move(lines);
    return out;
}

TrialBalanceCursor::TrialBalanceCursor(const TrialBalanceData &data, std::function<QString(const QString &)> clientName)
    : m_data(data), m_clientName(std::move(clientName))
{}

TrialBalanceCursor::TrialBalanceCursor(TrialBalanceData &&data, std::function<QString(const QString &)> clientName)
    : m_owned(std::make_unique<TrialBalanceData>(std::move(data))), m_data(*m_owned), m_clientName(std::move(clientName))
{
    // Each code's sums serve the accounts its code begins with: whole
    // ranges of the roll-up, a few per account.
    const auto begin = m_data.sums.entries().cbegin();
    m_lastUse.assign(m_data.sums.entries().size(), -1);
    for (const auto &[code, groups] : m_data.sums.entries())
        m_sumsHeld += qint64(groups.byKey.size());
    for (qsizetype a = 0; a < m_data.accounts.size(); ++a) {
        const auto [first, last] = m_data.sums.range(m_data.accounts.at(a).code);
        for (auto it = first; it != last; ++it)
            m_lastUse[size_t(it - begin)] = a;
    }
    for (size_t e = 0; e < m_lastUse.size(); ++e)
        if (m_lastUse[e] < 0)
            m_release.push_back(qsizetype(e));
}

TrialBalanceCursor::~TrialBalanceCursor() = default;

bool TrialBalanceCursor::atEnd() const { return m_account >= m_data.accounts.size() && m_release.empty(); }

bool TrialBalanceCursor::comesAfter(const Source &a, const Source &b)
{
    const int c = QString::compare(a.at->first, b.at->first);
    return c > 0 || (c == 0 && a.order > b.order);
}

void TrialBalanceCursor::beginAccount()
{
    const TbAccount &acc = m_data.accounts.at(m_account);
    // The totals take each detail account's own amounts once.
    m_own = nullptr;
    if (acc.rowType == QLatin1String("A") && !m_counted.contains(acc.code)) {
        m_counted.insert(acc.code);
        if (const TbGroups *own = m_data.sums.own(acc.code)) {
            m_own = &own->byKey;
            m_ownAt = m_own->begin();
        }
    }
    // Its lines roll up every code that begins with its own.
    m_sources.clear();
    const auto [first, last] = m_data.sums.range(acc.code);
    for (auto it = first; it != last; ++it)
        if (!it->second.byKey.empty())
            m_sources.push_back({it->second.byKey.begin(), it->second.byKey.end(), qsizetype(it - first)});
    std::make_heap(m_sources.begin(), m_sources.end(), comesAfter);
    m_firstKey = true;
    m_carried = MoneySum();
    m_phase = Phase::Totals;
}

QList<TbLine> TrialBalanceCursor::next(qsizetype maxLines, qsizetype maxSums)
{
    QList<TbLine> lines;
    qsizetype sums = 0;
    const auto room = [&] { return lines.size() < maxLines && sums < maxSums; };
    const TbSpecify specify = m_data.options.specify;
    while (!atEnd() && room()) {
        if (!m_release.empty()) {
            // A key's sums at a time, so that a long map goes in pieces too.
            Keys &keys = m_owned->sums.amount(m_owned->sums.entries().cbegin() + m_release.back()).byKey;
            if (keys.empty())
                m_release.pop_back();
            else {
                keys.erase(keys.begin());
                --m_sumsHeld;
            }
            ++sums;
            continue;
        }
        const TbAccount &acc = m_data.accounts.at(m_account);
        const bool debitSide = acc.dc == QLatin1String("D");
        switch (m_phase) {
        case Phase::Start:
            beginAccount();
            sums += 1 + qsizetype(m_sources.size()); // an account with no sums still takes its look
            break;
        case Phase::Totals:
            for (; m_own && m_ownAt != m_own->end() && room(); ++m_ownAt, ++sums) {
                const TbSums &s = m_ownAt->second;
                if (debitSide) {
                    m_t[0] += s.openD - s.openC;
                    m_t[4] += s.turnD - s.turnC;
                } else {
                    m_t[1] += s.openC - s.openD;
                    m_t[5] += s.turnC - s.turnD;
                }
                m_t[2] += s.turnD;
                m_t[3] += s.turnC;
            }
            if (!m_own || m_ownAt == m_own->end())
                m_phase = Phase::Lines;
            break;
        case Phase::Lines:
            while (!m_sources.empty() && room()) {
                // The key's sums of every code under the account's, added in
                // code order as CodeRollup::total adds them.
                const QString key = m_sources.front().at->first;
                TbSums s;
                while (!m_sources.empty() && m_sources.front().at->first == key) {
                    std::pop_heap(m_sources.begin(), m_sources.end(), comesAfter);
                    Source &from = m_sources.back();
                    s += from.at->second;
                    ++sums;
                    if (++from.at == from.end)
                        m_sources.pop_back();
                    else
                        std::push_heap(m_sources.begin(), m_sources.end(), comesAfter);
                }
                TbLine l;
                if (!makeLine(acc, specify, m_clientName, key, s, m_firstKey, m_carried, l))
                    continue;
                if (m_skip > 0) {
                    --m_skip;
                    continue;
                }
                lines << l;
            }
            if (m_sources.empty()) {
                // The sums no account still to come rolls up go.
                if (m_owned) {
                    const auto [first, last] = m_data.sums.range(acc.code);
                    for (auto it = first; it != last; ++it)
                        if (const qsizetype e = it - m_data.sums.entries().cbegin(); m_lastUse[size_t(e)] == m_account)
                            m_release.push_back(e);
                }
                ++m_account;
                m_phase = Phase::Start;
            }
            break;
        }
    }
    m_sumsRead += sums;
    return lines;
}

TrialBalance TrialBalanceCursor::totals() const
{
    TrialBalance out;
    out.openD = m_t[0].rounded();
    out.openC = m_t[1].rounded();
    out.turnD = m_t[2].rounded();
    out.turnC = m_t[3].rounded();
    out.closeD = (m_t[0] + m_t[4]).rounded();
    out.closeC = (m_t[1] + m_t[5]).rounded();
    return out;
}
