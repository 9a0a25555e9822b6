#include "reports/entryslices.h"

#include "core/formtext.h"
#include "data/dberror.h"
#include "data/packedsums.h"
#include "data/schema.h"
#include "data/sqlfunctions.h"
#include "data/values.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <sqlite3.h>
#include <vector>

bool booksAsMarked(sql::Query &versions, const BooksVersion &mark, QString *error)
{
    BooksVersion now;
    if (!readBooksVersion(versions, now, error))
        return false;
    if (now == mark)
        return true;
    if (error)
        *error = booksChangedText();
    return false;
}

QString booksChangedText() { return form::text("Kanded muutusid aruande koostamise ajal"); }

QString unreadSumText() { return form::text("Summat ei õnnestunud lugeda"); }

bool EntrySums::addTo(MoneySum &debit, MoneySum &credit, const QVariant &d, const QVariant &c, QString *error)
{
    MoneySum sd, sc;
    if (!MoneySum::fromValue(d, sd) || !MoneySum::fromValue(c, sc)) {
        if (error)
            *error = unreadSumText();
        return false;
    }
    debit += sd;
    credit += sc;
    return true;
}

bool ReadSums(const QSqlDatabase &db, const sql::Statement &statement, const std::function<bool(sql::Query &)> &row,
              QString *error)
{
    sql::Query q(db);
    bool unread = false;
    if (q.forEachRow(statement, [&] { return !(unread = !row(q)); }))
        return true;
    if (error)
        *error = unread ? unreadSumText() : q.error();
    return false;
}

namespace {

// An account's sums in a slice, after the kind and bytes of its code as the
// row gave them, which a row of it compares first.
struct AccountGroup {
    std::string key;
    MoneySum sums[kMostAccountAmounts];
    QString account;
};

// A slice's accounts while it is read, found by the kind and bytes of the
// code in a table of their places and hashes (open addressing, never more
// than a quarter full): a row of an account already met costs a hash of its
// few bytes and one comparison, no allocation, and looks at no other
// account's memory.
struct AccountGroups {
    struct Place {
        quint32 hash = 0;
        qint32 group = -1; // -1: free
    };
    std::vector<AccountGroup> groups;
    std::vector<Place> places = std::vector<Place>(256);
    int amounts = 0;

    static quint32 hashOf(int type, const char *code, size_t size)
    {
        if (size <= sizeof(quint64)) {
            // An account's code of a few bytes at once.
            quint64 word = 0;
            std::memcpy(&word, code, size);
            const quint64 h = (word ^ (quint64(type) << 56 | size)) * 0x9E3779B97F4A7C15ULL;
            return quint32(h >> 32);
        }
        quint64 h = 14695981039346656037ULL ^ quint64(type);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ static_cast<unsigned char>(code[i])) * 1099511628211ULL;
        return quint32(h ^ (h >> 32));
    }
    AccountGroup &find(int type, const char *code, size_t size, sqlite3_value *account)
    {
        const quint32 hash = hashOf(type, code, size);
        const size_t mask = places.size() - 1;
        for (size_t at = hash & mask; places[at].group >= 0; at = (at + 1) & mask) {
            if (places[at].hash != hash)
                continue;
            AccountGroup &g = groups[size_t(places[at].group)];
            if (g.key.size() == size + 1 && g.key[0] == char(type) && std::memcmp(g.key.data() + 1, code, size) == 0)
                return g;
        }
        AccountGroup &g = groups.emplace_back();
        g.key.reserve(size + 1);
        g.key.push_back(char(type));
        g.key.append(code, size);
        // Last: the code's text in UTF-16 frees the bytes of its UTF-8.
        g.account = codeAsRead(account);
        if (4 * groups.size() > places.size()) {
            std::vector<Place> old(2 * places.size());
            old.swap(places);
            for (const Place &p : old)
                if (p.group >= 0)
                    place(p);
        }
        place({hash, qint32(groups.size() - 1)});
        return g;
    }

private:
    void place(const Place &p)
    {
        const size_t mask = places.size() - 1;
        size_t at = p.hash & mask;
        while (places[at].group >= 0)
            at = (at + 1) & mask;
        places[at] = p;
    }
    static QString codeAsRead(sqlite3_value *value);
};

// The text a read hands over for a code: a text as the driver reads it
// (SQLite's UTF-16 of it), bytes as UTF-8, a number as its QVariant writes it.
QString AccountGroups::codeAsRead(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_TEXT: {
        const auto *text = static_cast<const QChar *>(sqlite3_value_text16(value));
        return text ? QString(text, sqlite3_value_bytes16(value) / qsizetype(sizeof(QChar))) : QString();
    }
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value))).toString();
    default:
        return QVariant(sqlite3_value_double(value)).toString();
    }
}

// The sums of the row's account (argument 0) in the slice's groups of
// `amounts` sums each; nullptr when the row has no account or memory ran out
// (then the context says so).
AccountGroup *accountOf(sqlite3_context *context, sqlite3_value *account, int amounts)
{
    const int type = sqlite3_value_type(account);
    if (type == SQLITE_NULL)
        return nullptr;
    const void *code = type == SQLITE_BLOB ? sqlite3_value_blob(account) : static_cast<const void *>(sqlite3_value_text(account));
    const int size = sqlite3_value_bytes(account);
    if (size <= 0 || !code)
        return nullptr; // an empty code is none
    auto **groups = static_cast<AccountGroups **>(sqlite3_aggregate_context(context, sizeof(AccountGroups *)));
    if (!groups) {
        sqlite3_result_error_nomem(context);
        return nullptr;
    }
    if (!*groups) {
        *groups = new AccountGroups;
        (*groups)->amounts = amounts;
    }
    return &(*groups)->find(type, static_cast<const char *>(code), size_t(size), account);
}

// Adds the amounts to sums, each as sql::moneySum takes it.
void addAmounts(MoneySum *sums, sqlite3_value **amounts, int count)
{
    for (int i = 0; i < count; ++i)
        if (sqlite3_value_type(amounts[i]) != SQLITE_NULL)
            sums[i].add(sqlite3_value_double(amounts[i]));
}

// lodrek_account_sums(ACCOUNT, amount, ...) of each entry row: adds the
// row's amounts to its account's sums.
void accountSumsStep(sqlite3_context *context, int arguments, sqlite3_value **argv)
{
    if (arguments < 2 || arguments > 1 + kMostAccountAmounts) {
        sqlite3_result_error(context, "lodrek_account_sums: arguments", -1);
        return;
    }
    if (AccountGroup *group = accountOf(context, argv[0], arguments - 1))
        addAmounts(group->sums, argv + 1, arguments - 1);
}

// lodrek_account_sides(ACCOUNT, side, amount, ...) of each entry row: adds
// the row's amounts to its account's sums of side 0 (the first amounts'
// count of sums) or 1 (the next), none when side is neither.
void accountSidesStep(sqlite3_context *context, int arguments, sqlite3_value **argv)
{
    const int amounts = arguments - 2;
    if (amounts < 1 || 2 * amounts > kMostAccountAmounts) {
        sqlite3_result_error(context, "lodrek_account_sides: arguments", -1);
        return;
    }
    AccountGroup *group = accountOf(context, argv[0], 2 * amounts);
    if (!group || sqlite3_value_type(argv[1]) != SQLITE_INTEGER)
        return;
    const sqlite3_int64 side = sqlite3_value_int64(argv[1]);
    if (side == 0 || side == 1)
        addAmounts(group->sums + side * amounts, argv + 2, amounts);
}

QByteArrayView codeBytes(const QString &code)
{
    return QByteArrayView(reinterpret_cast<const char *>(code.utf16()), code.size() * qsizetype(sizeof(char16_t)));
}

// The slice's accounts: the count of amounts, then each account's code (its
// UTF-16) and sums, written once into memory the database takes over.
void accountSumsFinal(sqlite3_context *context)
{
    auto **groups = static_cast<AccountGroups **>(sqlite3_aggregate_context(context, 0));
    if (!groups || !*groups) {
        sqlite3_result_blob64(context, "", 0, SQLITE_STATIC);
        return;
    }
    const AccountGroups &all = **groups;
    qsizetype room = 1;
    for (const AccountGroup &g : all.groups)
        room += packed::partSize(codeBytes(g.account)) + all.amounts * packed::kSumRoom;
    char *bytes = static_cast<char *>(sqlite3_malloc64(sqlite3_uint64(room)));
    char *at = bytes;
    if (bytes) {
        *at++ = char(all.amounts);
        for (const AccountGroup &g : all.groups) {
            at = packed::putPart(at, codeBytes(g.account));
            for (int i = 0; i < all.amounts; ++i)
                at = packed::putSum(at, g.sums[i]);
        }
    }
    delete *groups;
    *groups = nullptr;
    if (!bytes)
        sqlite3_result_error_nomem(context);
    else
        sqlite3_result_blob64(context, bytes, sqlite3_uint64(at - bytes), sqlite3_free);
}

// Hands each account of a slice's bytes to add; false when they do not read
// as sums of `amounts` amounts or add returns false.
bool addAccountSums(QByteArrayView bytes, int amounts,
                    const std::function<bool(const QString &account, const MoneySum *sums)> &add)
{
    if (bytes.isEmpty())
        return true; // no row
    if (bytes[0] != char(amounts))
        return false;
    qsizetype at = 1;
    while (at < bytes.size()) {
        QByteArrayView code;
        MoneySum sums[kMostAccountAmounts];
        if (!packed::takePart(bytes, at, code) || code.size() % qsizetype(sizeof(char16_t)) != 0)
            return false;
        for (int i = 0; i < amounts; ++i)
            if (!packed::takeSum(bytes, at, sums[i]))
                return false;
        QString account(code.size() / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
        std::memcpy(account.data(), code.data(), size_t(code.size()));
        if (!add(account, sums))
            return false;
    }
    return true;
}

} // namespace

bool registerAccountSums(const QSqlDatabase &db, QString *error)
{
    return sql::registerFunctions(db,
                                  {{.name = "lodrek_account_sums",
                                    .probe = "select lodrek_account_sums(null, null)",
                                    .arguments = -1,
                                    .step = accountSumsStep,
                                    .final = accountSumsFinal},
                                   {.name = "lodrek_account_sides",
                                    .probe = "select lodrek_account_sides(null, null, null)",
                                    .arguments = -1,
                                    .step = accountSidesStep,
                                    .final = accountSumsFinal}},
                                  error);
}

bool ReadAccountSums(const QSqlDatabase &db, const sql::Expr &cond, const QList<sql::Expr> &amounts,
                     const std::function<bool(const QString &account, const MoneySum *sums)> &add, QString *error,
                     const sql::Expr &side)
{
    const qsizetype sums = side.isEmpty() ? amounts.size() : 2 * amounts.size();
    Q_ASSERT(!amounts.isEmpty() && sums <= kMostAccountAmounts);
    QStringList arguments{sql::Expr(col::ACCOUNT).text()};
    QVariantList values;
    for (const sql::Expr &e : side.isEmpty() ? amounts : QList<sql::Expr>{side} + amounts) {
        arguments << e.text();
        values += e.values();
    }
    const QString function = side.isEmpty() ? QStringLiteral("lodrek_account_sums(") : QStringLiteral("lodrek_account_sides(");
    const sql::Expr read = sql::Expr::fromParts(function + arguments.join(QStringLiteral(", ")) + u')', values);
    return ReadSums(
        db, sql::Select({read}).from(col::ENTRIES).where(cond),
        [&](sql::Query &q) { return addAccountSums(q.value(0).toByteArray(), int(sums), add); }, error);
}

int compareText(QStringView a, QStringView b)
{
    auto order = [](char16_t u) { return QChar::isSurrogate(u) ? u + 0x2000 : u >= 0xE000 ? u - 0x800 : int(u); };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return order(a[i].unicode()) < order(b[i].unicode()) ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int compareAsDatabase(const QVariant &a, const QVariant &b)
{
    auto kind = [](const QVariant &v) {
        if (v.isNull())
            return 0;
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return 1;
        case QMetaType::QString:
            return 2;
        default:
            return 3;
        }
    };
    const int ka = kind(a), kb = kind(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
    case 0:
        return 0;
    case 1:
        if (a.metaType().id() != QMetaType::Double && b.metaType().id() != QMetaType::Double) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x == y ? 0 : x < y ? -1 : 1;
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x == y ? 0 : x < y ? -1 : 1;
        }
    case 2:
        return compareText(a.toString(), b.toString());
    default:
        return a.toByteArray().compare(b.toByteArray());
    }
}

namespace {

bool isWholeNumber(const QVariant &v)
{
    const int type = v.metaType().id();
    return type == QMetaType::LongLong || type == QMetaType::Int;
}

} // namespace

sql::Expr SliceRange::terms(const sql::Expr &column) const
{
    sql::Expr cond;
    if (!low.isNull())
        cond = lowOpen ? column > low : column >= low;
    if (!high.isNull())
        cond = cond && (highOpen ? column < high : column <= high);
    return cond;
}

// ---- IndexSlices ------------------------------------------------------------------

IndexSlices::IndexSlices(const QSqlDatabase &db, const SqlId &column, qint64 size, Values values, Kind kind, Range range)
    : m_query(db), m_table(col::ENTRIES), m_column(column), m_values(values), m_kind(kind), m_range(std::move(range)),
      m_stage(m_range.low.isNull() && m_range.high.isNull() ? Nulls : Between)
{
    setSize(size);
}

IndexSlices::IndexSlices(const QSqlDatabase &db, const SqlId &table, const SqlId &column, qint64 size, Values values, Kind kind,
                         Range range)
    : IndexSlices(db, column, size, values, kind, std::move(range))
{
    m_table = table;
    m_named = true;
}

sql::Expr IndexSlices::column() const { return m_named ? sql::Expr(m_table, m_column) : sql::Expr(m_column); }

sql::Expr IndexSlices::id() const { return m_named ? sql::Expr(m_table, col::ID) : sql::Expr(col::ID); }

void IndexSlices::setSize(qint64 size) { m_size = std::clamp<qint64>(size, 1, std::numeric_limits<int>::max() - 1); }

sql::Expr IndexSlices::groupKey(const SqlId &column) const
{
    const sql::Expr named = m_named ? sql::Expr(m_table, column) : sql::Expr(column);
    return column == m_column ? named : sql::unindexed(named);
}

bool IndexSlices::fail()
{
    m_error = m_query.error().isEmpty() ? unknownDbErrorText() : m_query.error();
    m_stage = Done;
    return false;
}

sql::Expr IndexSlices::term(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString && value.toString().isEmpty())
        return sql::Expr::emptyText();
    return sql::Expr::value(value);
}

sql::Expr IndexSlices::lowerBound() const
{
    const sql::Expr column = this->column();
    if (m_started)
        return column > term(m_value);
    if (!m_range.low.isNull())
        return m_range.lowOpen ? column > term(m_range.low) : column >= term(m_range.low);
    return sql::notNull(column);
}

sql::Expr IndexSlices::upperBound() const
{
    const sql::Expr column = this->column();
    if (m_range.high.isNull())
        return {};
    return m_range.highOpen ? column < term(m_range.high) : column <= term(m_range.high);
}

sql::Expr IndexSlices::remaining(const char *alias) const
{
    const sql::Expr column = sql::unindexed(alias ? sql::Expr(alias, m_column) : this->column());
    sql::Expr low;
    if (m_stage == Within) // its rows all still to come
        low = column >= term(m_value);
    else if (m_started)
        low = column > term(m_value);
    else if (!m_range.low.isNull())
        low = m_range.lowOpen ? column > term(m_range.low) : column >= term(m_range.low);
    else
        low = sql::notNull(column);
    if (m_range.high.isNull())
        return low;
    return low && (m_range.highOpen ? column < term(m_range.high) : column <= term(m_range.high));
}

bool IndexSlices::valueAt(const sql::Statement &select, QVariant &value, bool &found)
{
    // Read to its end (it has one row at most), so that no read of the file
    // stays open after it.
    found = false;
    value = QVariant();
    return m_query.forEachRow(select, [&] {
        value = m_query.value(0);
        found = true;
    }) || fail();
}

bool IndexSlices::nextRun(const sql::Expr &is, sql::Expr &slice)
{
    const sql::Expr after = is && (id() > QVariant(m_afterId));
    QVariant end;
    bool found = false;
    if (!valueAt(sql::Select({id()}).from(m_table).where(after).orderBy({id()}).limit(1).offset(int(m_size - 1)), end, found))
        return false;
    if (found) {
        const qint64 last = end.toLongLong();
        slice = after && (id() <= QVariant(last));
        m_afterId = last;
        m_withinValue = true;
        return true;
    }
    // The value's last run: the values after it follow.
    slice = after;
    m_afterId = std::numeric_limits<qint64>::min();
    m_started = m_stage == Within;
    m_stage = Between;
    return true;
}

std::unique_ptr<IndexSlices> IndexSlices::ofValue(const QSqlDatabase &db, const SqlId &column, qint64 size, const QVariant &value)
{
    return std::make_unique<IndexSlices>(db, column, size, CutValues, AnyValues, Range{value, value});
}

bool IndexSlices::beyond(const QVariant &value) const
{
    switch (m_stage) {
    case Done:
        return true;
    case Between:
        return m_started && compareAsDatabase(m_value, value) >= 0;
    case Within:
        return compareAsDatabase(m_value, value) > 0;
    case Nulls:
        break;
    }
    return false;
}

bool IndexSlices::next(sql::Expr &slice)
{
    m_withinValue = false;
    const sql::Expr column = this->column();
    switch (m_stage) {
    case Nulls:
        if (m_values == WholeValues) {
            slice = sql::isNull(column);
            m_stage = Between;
            return true;
        }
        return nextRun(sql::isNull(column), slice);
    case Between: {
        // The value `size` rows on: the values before it are the slice.
        const sql::Expr rest = lowerBound() && upperBound();
        QVariant value;
        bool found = false;
        if (!valueAt(sql::Select({column}).from(m_table).where(rest).orderBy({column}).limit(1).offset(int(m_size)), value,
                     found))
            return false;
        const bool usable = m_kind == WholeNumbers
            ? isWholeNumber(value)
            : !value.isNull() && (value.metaType().id() == QMetaType::QString || !IsNullValue(value));
        if (!found || !usable) {
            slice = rest;
            m_stage = Done;
            return true;
        }
        // The value itself joins the slice when it is whole (a document) or
        // has no more than `size` rows; else its rows are cut by ID.
        bool whole = m_values == WholeValues;
        if (!whole) {
            QVariant more;
            if (!valueAt(
                    sql::Select({id()}).from(m_table).where(column == term(value)).orderBy({id()}).limit(1).offset(int(m_size)),
                    more, whole))
                return false;
            whole = !whole;
        }
        m_afterId = std::numeric_limits<qint64>::min();
        if (whole) {
            slice = lowerBound() && (column <= term(value));
            m_value = value;
            m_started = true;
            return true;
        }
        slice = lowerBound() && (column < term(value));
        m_value = value;
        m_stage = Within;
        return true;
    }
    case Within:
        return nextRun(column == term(m_value), slice);
    case Done:
        break;
    }
    return false;
}

// ---- DocumentRanges -------------------------------------------------------------

void DocumentRanges::clear()
{
    m_documents.clear();
    m_next = 0;
    m_cutting = false;
    m_byRanges = true;
    m_rowsPerId = 0;
    m_firstLong = true;
}

bool DocumentRanges::measureSpan(sql::Query &company)
{
    // Each bound found through its index by itself.
    QVariant bounds[4];
    const sql::Expr ends[] = {sql::min(col::ID), sql::max(col::ID), sql::min(col::DOCID), sql::max(col::DOCID)};
    for (int i = 0; i < 4; ++i) {
        const sql::FirstRow row = company.scalar(sql::Select({ends[i]}).from(col::ENTRIES));
        if (row.failed())
            return false;
        bounds[i] = row.value();
    }
    m_rowsPerId = 0;
    if (isWholeNumber(bounds[0]) && isWholeNumber(bounds[1]) && isWholeNumber(bounds[2]) && isWholeNumber(bounds[3]))
        m_rowsPerId = (double(bounds[1].toLongLong()) - double(bounds[0].toLongLong()) + 1)
            / (double(bounds[3].toLongLong()) - double(bounds[2].toLongLong()) + 1);
    return true;
}

void DocumentRanges::add(std::vector<Document> &slice)
{
    if (slice.empty())
        return;
    for (const Document &d : slice)
        m_byRanges = m_byRanges && (d.id.isNull() || isWholeNumber(d.id));
    auto it = slice.begin();
    if (!m_documents.empty() && compareAsDatabase(it->id, m_documents.back().id) == 0)
        m_documents.back().rows += (it++)->rows;
    if (it == slice.end())
        return;
    if (m_documents.empty() || compareAsDatabase(it->id, m_documents.back().id) > 0) {
        // The usual case: the slice's documents follow those before.
        m_documents.insert(m_documents.end(), std::make_move_iterator(it), std::make_move_iterator(slice.end()));
        return;
    }
    // Documents among those before: the two orders merged.
    std::vector<Document> merged;
    merged.reserve(m_documents.size() + size_t(slice.end() - it));
    auto have = m_documents.begin();
    while (have != m_documents.end() || it != slice.end()) {
        const int c = have == m_documents.end() ? 1 : it == slice.end() ? -1 : compareAsDatabase(have->id, it->id);
        if (c < 0) {
            merged.push_back(std::move(*have++));
        } else if (c > 0) {
            merged.push_back(std::move(*it++));
        } else {
            merged.push_back({std::move(have->id), have->rows + it->rows});
            ++have;
            ++it;
        }
    }
    m_documents = std::move(merged);
}

bool DocumentRanges::addCounts(sql::Query &company, const sql::Expr &cond, const IndexSlices &slices)
{
    std::vector<Document> slice;
    const sql::Expr id = slices.groupKey(col::DOCID);
    if (!company.forEachRow(sql::Select({col::DOCID, sql::countAll()}).from(col::ENTRIES).where(cond).groupBy({id}).orderBy({id}),
                            [&] {
                                slice.push_back({company.value(0), company.value(1).toLongLong()});
                            }))
        return false;
    add(slice);
    return true;
}

bool DocumentRanges::countedFor(qsizetype rows, bool lastOpen) const
{
    // Every document at once when an id is not a whole number.
    if (!m_byRanges)
        return false;
    rows = std::max<qsizetype>(rows, 1);
    const size_t whole = m_documents.size() - (lastOpen && !m_documents.empty() ? 1 : 0);
    // A document read in runs: its count by its last run.
    if (m_cutting)
        return m_next < whole;
    if (m_next < m_documents.size() && m_documents[m_next].id.isNull()) {
        // The rows without a document: every document's when they all fit.
        qsizetype all = 0;
        for (const Document &d : m_documents)
            all += d.rows;
        return m_next < whole && all > rows;
    }
    // The range's documents, up to one of more rows than asked for, which
    // ends it or is cut (a count that only grows).
    qsizetype sum = 0;
    for (size_t i = m_next; i < m_documents.size(); ++i) {
        if (m_documents[i].rows > rows)
            return true;
        if (i >= whole)
            return false;
        sum += m_documents[i].rows;
        if (sum >= rows)
            return true;
    }
    return false;
}

bool DocumentRanges::nextRun(sql::Query &company, qsizetype rows, Range &range)
{
    const Document &d = m_documents[m_next];
    const sql::Expr document =
        (d.id.isNull() ? sql::isNull(col::DOCID) : sql::Expr(col::DOCID) == d.id) && (sql::Expr(col::ID) > QVariant(m_afterId));
    // The ID `rows` rows on, through the document index alone.
    const sql::FirstRow end = company.scalar(sql::Select({col::ID})
                                                 .from(col::ENTRIES)
                                                 .where(document)
                                                 .orderBy({col::ID})
                                                 .limit(1)
                                                 .offset(int(std::min<qsizetype>(rows, std::numeric_limits<int>::max()) - 1)));
    if (end.failed())
        return false;
    if (end.hasRow() && isWholeNumber(end.value())) {
        m_afterId = end.value().toLongLong();
        range.cond = document && (sql::Expr(col::ID) <= QVariant(m_afterId));
        range.withinDocument = true;
        return true;
    }
    // The document's last run.
    range.cond = document;
    range.expected = d.rows;
    m_cutting = false;
    ++m_next;
    return true;
}

bool DocumentRanges::next(sql::Query &company, qsizetype rows, Range &range)
{
    range = Range();
    if (atEnd())
        return true;
    rows = std::max<qsizetype>(rows, 1);
    if (m_cutting)
        return nextRun(company, rows, range);
    auto everyDocument = [this, &range] {
        for (; m_next < m_documents.size(); ++m_next)
            range.expected += m_documents[m_next].rows;
        return true;
    };
    if (!m_byRanges)
        return everyDocument();
    if (m_documents[m_next].rows > rows) {
        // A long document, in runs of the rows of the file, so that no part
        // grows with it.
        m_cutting = true;
        m_afterId = std::numeric_limits<qint64>::min();
        return nextRun(company, rows, range);
    }
    if (m_documents[m_next].id.isNull()) {
        // The rows without a document, by themselves: with them a range
        // would not be one of the id index. Unless every row is asked for.
        qsizetype all = 0;
        for (const Document &d : m_documents)
            all += d.rows;
        if (all <= rows)
            return everyDocument();
        range.expected = m_documents[m_next++].rows;
        range.cond = sql::isNull(col::DOCID);
        return true;
    }
    // A range of ids bounded on both sides, so that the rows are found
    // through the id index in their order, and no others; it ends before a
    // long document.
    const size_t first = m_next;
    const double low = m_documents[first].id.toDouble();
    // The first range is as long as asked for, unless told otherwise: enough
    // for the first pages.
    const double span = m_rowsPerId > 0 && (first > 0 || !m_firstLong) ? std::max(1.0, double(rows) / m_rowsPerId)
                                                                       : std::numeric_limits<double>::infinity();
    size_t last = first;
    do
        range.expected += m_documents[last++].rows;
    while (last < m_documents.size() && range.expected < rows && m_documents[last].id.toDouble() - low < span
           && m_documents[last].rows <= rows);
    m_next = last;
    range.cond = (sql::Expr(col::DOCID) >= m_documents[first].id) && (sql::Expr(col::DOCID) <= m_documents[last - 1].id);
    return true;
}
