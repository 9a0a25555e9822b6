#include "journal/entrynumbering.h"

#include "data/centsums.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "journal/storehelpers.h"

using journal::failWith;

namespace {

// column is not ? (one bound value; NULL compares equal to NULL).
sql::Expr isNot(const SqlId &column)
{
    return sql::Expr::fromParts(column.toString() + QStringLiteral(" is not ?"), {QVariant(0)});
}

// A depreciation document ("L") keeps its date in DOCDATE and leaves TRDATE
// empty; its entries carry DOCDATE. Every other document's entries carry its
// TRDATE.
const QString kDepreciation = QStringLiteral("L");

// The date a header's entries carry.
sql::Expr entryDate()
{
    return sql::caseWhen(sql::Expr(col::DOCTYPE) == kDepreciation, sql::Expr(col::DOCDATE), sql::Expr(col::TRDATE));
}

// The headers whose entries are dated in [from, to]; each half of the
// condition can use its date's index.
sql::Expr entryDateIn(const QString &from, const QString &to)
{
    // A header without a type is no depreciation document.
    const sql::Expr depreciation = sql::coalesce(col::DOCTYPE, QStringLiteral("-")) == kDepreciation;
    return (sql::Expr(col::TRDATE) >= from && sql::Expr(col::TRDATE) <= to && !depreciation)
        || (depreciation && sql::Expr(col::DOCDATE) >= from && sql::Expr(col::DOCDATE) <= to);
}

} // namespace

EntryNumbering::EntryNumbering(const QSqlDatabase &db) : m_db(db) {}

std::optional<NumberingSettings> EntryNumbering::load(QString *error) const { return readNumberingSettings(m_db, error); }

bool EntryNumbering::save(NumberingSettings &settings, QString *error)
{
    Transaction t(m_db);
    if (!t.isOpen())
        return failWith(error, t.error());
    sql::Query q(m_db);
    if (!writeNumberingSettings(q, settings))
        return failWith(error, q.error());
    if (!t.commit())
        return failWith(error, t.error());
    settings.stored = true;
    settings.AUTOADDNO = autoAddNoFlag(settings.AUTOADDNO);
    return true;
}

QString EntryNumbering::check(const QVariant &start, const QDate &from, const QDate &to)
{
    if (IsNullValue(start))
        return QStringLiteral("Kannete algusnumber peab olema määratud");
    if (!from.isValid())
        return QStringLiteral("Alguskuupäev peab olema määratud!");
    if (!to.isValid())
        return QStringLiteral("Lõppkuupäev peab olema määratud!");
    if (SqlDateText(from) > SqlDateText(to))
        return QStringLiteral("Alguskuupäev on suurem lõppkuupäevast!");
    return {};
}

bool EntryNumbering::renumber(const QDate &from, const QDate &to, qint64 start, const QVariant &entryNo, Renumbered &result,
                              QString *error)
{
    result = Renumbered{start, 0};
    const QString s = SqlDateText(from);
    const QString e = SqlDateText(to);
    if (!sql::registerCentFunctions(m_db, error))
        return false;
    Transaction t(m_db);
    if (!t.isOpen())
        return failWith(error, t.error());

    struct Doc {
        qint64 id;
        QVariant type;
        QVariant docNo;
        QVariant date; // the date its entries carry
    };
    std::vector<Doc> docs;
    sql::Query q(m_db);
    if (!q.forEachRow(sql::Select({col::ID, col::DOCTYPE, col::DOCNO, entryDate()})
                          .from(col::DOCHEADER)
                          .where(entryDateIn(s, e))
                          .orderBy({col::ID}),
                      [&] {
                          if (!IsNullValue(q.value(0)))
                              docs.push_back({q.value(0).toLongLong(), q.value(1), q.value(2), q.value(3)});
                      }))
        return failWith(error, q.error());

    journal::Repeated header(m_db, sql::Update(col::DOCHEADER).set(col::ENTRYNO, 0).where(col::ID == 0));
    // Every row of the document at once: its number and its amounts as stored...
    journal::Repeated rows(m_db,
                           sql::Update(col::ENTRIES)
                               .set(col::ENTRYNO, 0)
                               .set(col::DSUM, sql::storedCents(col::DSUM))
                               .set(col::CSUM, sql::storedCents(col::CSUM))
                               .where(col::DOCID == 0));
    // ...and its header's type, number and entry date, written only into rows that
    // differ: rewriting an indexed date with itself costs as much as a change.
    journal::Repeated align(m_db,
                            sql::Update(col::ENTRIES)
                                .set(col::DOCTYPE, 0)
                                .set(col::DOCNO, 0)
                                .set(col::TRDATE, 0)
                                .where(col::DOCID == 0 && (isNot(col::DOCTYPE) || isNot(col::DOCNO) || isNot(col::TRDATE))));
    qint64 n = start;
    for (const Doc &d : docs) {
        if (!header.run({n, d.id}))
            return failWith(error, header.error());
        if (!rows.run({n, d.id}))
            return failWith(error, rows.error());
        if (!align.run({d.type, d.docNo, d.date, d.id, d.type, d.docNo, d.date}))
            return failWith(error, align.error());
        ++n;
    }
    if (!settleRenumbering(q, entryNo, n, e))
        return failWith(error, q.error());
    if (!t.commit())
        return failWith(error, t.error());
    result.next = n;
    result.documents = int(docs.size());
    return true;
}
