#include "ledgers/fixassetsreport.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// A code with text in it: rows without one are no asset.
sql::Expr hasCode(const sql::Expr &column) { return sql::length(column) > QVariant(0); }

QString amountCells(const MoneySum &cost, const MoneySum &depreciation, const MoneySum &residual)
{
    return QStringLiteral("[> %1]:: [> %2]:: [> %3]")
        .arg(AmountText(cost.rounded()), AmountText(depreciation.rounded()), AmountText(residual.rounded()));
}

} // namespace

// ---- data ---------------------------------------------------------------------

qsizetype FixAssetFigures::lineCount() const
{
    qsizetype lines = 0;
    for (const FixAssetGroup &group : groups)
        lines += group.lines.size();
    return lines;
}

namespace {

// The register's columns of an asset in the scratch table, F: code, name,
// type, cost, department, project, depreciation.
const QString kAssetColumns = QStringLiteral("F.ITEMID, F.NAME, F.ITEMTYPE, F.PRICE, F.DEPARTMENTID, F.PROJECTID, F.DEPREC");
// The register's order; the row decides between two assets of one code.
const QString kAssetOrder = QStringLiteral(" order by F.ITEMTYPE, F.ITEMID, F.rowid");

// The line of an asset, value(i) giving kAssetColumns' i-th, less its later
// depreciation.
template <class Value>
FixAssetLine assetLine(const Value &value, const MoneySum &later)
{
    FixAssetLine line;
    line.asset = value(0).toString();
    line.name = value(1).toString();
    line.assetType = IsNullValue(value(2)) ? QVariant() : value(2);
    line.cost = MoneySum(ValueToDouble(value(3)));
    line.department = value(4).toString();
    line.project = value(5).toString();
    line.depreciation = MoneySum(ValueToDouble(value(6))) - later;
    return line;
}

// The line added to the figures after those before it: to its type's group
// (a new one when the type differs from the last line's) and to the sums.
void addLine(FixAssetFigures &figures, FixAssetLine line)
{
    if (figures.groups.isEmpty() || !SameValue(line.assetType, figures.groups.last().assetType))
        figures.groups.append({line.assetType, {}, {}, {}});
    FixAssetGroup &group = figures.groups.last();
    group.cost += line.cost;
    group.depreciation += line.depreciation;
    figures.cost += line.cost;
    figures.depreciation += line.depreciation;
    group.lines.append(std::move(line));
}

} // namespace

FixAssetRegister::FixAssetRegister(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows,
                                   qsizetype firstLines)
    : ScratchLedger(company, scratch, sliceRows), m_firstLines(firstLines)
{}

QStringList FixAssetRegister::createStatements()
{
    return {QStringLiteral("create table FIXASSETS (ITEMID TEXT, NAME TEXT, ITEMTYPE TEXT, PRICE REAL, DEPREC REAL, "
                           "DEPARTMENTID TEXT, PROJECTID TEXT)")};
}

QStringList FixAssetRegister::tables() { return {QStringLiteral("FIXASSETS")}; }

bool FixAssetRegister::Load(const FixAssetInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    return read(in, step, poll, std::numeric_limits<qint64>::max());
}

bool FixAssetRegister::Begin(const FixAssetInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    return read(in, step, poll, m_sliceRows);
}

bool FixAssetRegister::read(const FixAssetInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll,
                            qint64 budget)
{
    m_error.clear();
    m_first = {};
    m_firstWhole = false;
    m_later = {};
    m_lines = {};
    // The assets and the later depreciation come in parts: of one moment of
    // the books, or the register fails (a month's depreciation saved between
    // them would count in the one and not the other).
    if (!markBooks())
        return false;
    m_later.date = SqlDateText(in.date);
    m_later.done = false;
    const QString &date = m_later.date;
    sql::Expr cond = hasCode(col::ITEMID);
    if (!in.department.isEmpty())
        cond = cond && sql::Expr(col::DEPARTMENTID) == QVariant(in.department);
    if (!in.project.isEmpty())
        cond = cond && sql::Expr(col::PROJECTID) == QVariant(in.project);
    cond = cond && (sql::Expr(col::PDATE) <= QVariant(date));
    cond = cond && ((sql::Expr(col::WRITEOFFDATE) > QVariant(date)) || sql::isNull(col::WRITEOFFDATE));
    if (!in.asset.isEmpty())
        cond = cond && sql::Expr(col::ITEMID) == QVariant(in.asset);
    if (!in.assetType.isEmpty())
        cond = cond && (sql::Expr(col::ITEMTYPE) == QVariant(in.assetType));

    Transaction t(m_scratch);
    if (!t.isOpen())
        return fail(t.error());
    if (!step())
        return false;
    // The index keeps the register's order, so that its lines are read
    // some at a time without sorting them all each time; made after the
    // copy, in one sort, cheaper than kept up row by row.
    sql::Query order(m_scratch);
    if (!order.exec(QStringLiteral("drop index if exists FIXASSETS_ORDER")))
        return fail(order.error());
    if (!copyAssets(cond, poll))
        return false;
    if (!order.exec(QStringLiteral("create index FIXASSETS_ORDER on FIXASSETS (ITEMTYPE, ITEMID)")))
        return fail(order.error());
    if (!step())
        return false;
    // Without an asset no later row counts: none is read.
    sql::Query assets(m_scratch);
    if (!assets.exec(QStringLiteral("select exists (select 1 from FIXASSETS)")))
        return fail(assets.error());
    const sql::FirstRow any = assets.firstRow();
    if (any.failed())
        return fail(assets.error());
    m_later.done = !any.value().toBool();
    // A date near the last depreciation leaves few rows after it: read whole
    // by date. Many rows after it are read by date in parts, after the first
    // assets' own rows, which are few, are read through the code index.
    qint64 rows = 0;
    while (!m_later.done && rows < budget) {
        if (!readLaterSlice(rows))
            return false;
        if (!m_later.done && poll && !poll())
            return false;
    }
    if (!step())
        return false;
    if (m_later.done) {
        // Every sum is read: the first lines come in the register's order.
        if (!NextLines(m_first, m_firstLines))
            return false;
        m_firstWhole = m_lines.done;
        m_lines = {};
    } else if (!readFirstLines()) {
        return false;
    }
    if (!booksUnchanged())
        return false;
    if (!t.commit())
        return fail(t.error());
    return step();
}

bool FixAssetRegister::Next()
{
    if (m_later.done)
        return true;
    qint64 rows = 0;
    return readLaterSlice(rows) && booksUnchanged();
}

bool FixAssetRegister::copyAssets(const sql::Expr &cond, const std::function<bool()> &poll)
{
    // Slices of rows by their row ID, so that each reads a bounded part of
    // the table whatever the filter leaves. Each read is read to its end
    // before the next, so that no read of the file stays open while the
    // window answers.
    const qint64 slice = std::max<qint64>(1, m_sliceRows / kAssetRowsDearer);
    const sql::Expr row = sql::Expr::fromParts(QStringLiteral("rowid"), {});
    QVariant from;
    if (!firstRowFrom(col::FIXASSETS, {}, from, from))
        return false;
    while (!from.isNull()) {
        sql::Query company(m_company);
        if (!company.exec(
                sql::Select({col::ITEMID, col::NAME, col::ITEMTYPE, col::PRICE, col::DEPREC, col::DEPARTMENTID, col::PROJECTID})
                    .from(col::FIXASSETS)
                    .where(cond && row >= from && row < QVariant(from.toLongLong() + slice))))
            return fail(company.error());
        if (!copyRows(company,
                      QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PRICE, DEPREC, DEPARTMENTID, PROJECTID) "
                                     "values (?, ?, ?, ?, ?, ?, ?)"),
                      7))
            return false;
        if (!firstRowFrom(col::FIXASSETS, {}, from.toLongLong() + slice, from))
            return false;
        if (!from.isNull() && poll && !poll())
            return false;
    }
    return true;
}

bool FixAssetRegister::firstRowFrom(const SqlId &table, const sql::Expr &cond, const QVariant &from, QVariant &row)
{
    const sql::Expr rowId = sql::Expr::fromParts(QStringLiteral("rowid"), {});
    sql::Query q(m_company);
    const sql::FirstRow first =
        q.scalar(sql::Select({sql::min(rowId)}).from(table).where(from.isValid() ? cond && rowId >= from : cond));
    if (first.failed())
        return fail(q.error());
    row = first.value().isNull() ? QVariant() : QVariant(first.value().toLongLong());
    return true;
}

bool FixAssetRegister::readLaterSlice(qint64 &rows)
{
    // The documents after the date come through the date index, some at a
    // time; the database sums each slice's depreciation rows per asset code,
    // whatever the document's type, and the join with the assets picks what
    // counts. A slice takes about m_sliceRows such rows: the documents of the
    // next one are as many as the last one's rows allow (an invoice has none,
    // a depreciation document one per asset), up to kMaxSliceDocuments. A
    // slice of one document takes m_sliceRows of its row IDs at most, the
    // next going on from the row after them: a document of many assets comes
    // in parts.
    const bool inPart = m_later.rowFrom.isValid();
    QVariantList ids;
    if (inPart) {
        ids.append(m_later.lastId);
    } else {
        sql::Query documents(m_company);
        const sql::Expr docDate(col::DOCDATE);
        sql::Expr cond = docDate > QVariant(m_later.date);
        if (m_later.lastId.isValid())
            cond = cond
                && sql::Expr::fromParts(QStringLiteral("(%1, %2) > (?, ?)").arg(docDate.text(), sql::Expr(col::ID).text()),
                                        {m_later.lastDate, m_later.lastId});
        if (!documents.forEachRow(sql::Select({col::DOCDATE, col::ID})
                                      .from(col::DOCHEADER)
                                      .where(cond)
                                      .orderBy({col::DOCDATE, col::ID})
                                      .limit(int(m_later.count)),
                                  [&] {
                                      m_later.lastDate = documents.value(0);
                                      m_later.lastId = documents.value(1);
                                      ids.append(m_later.lastId);
                                  }))
            return fail(documents.error());
        if (ids.isEmpty()) {
            m_later.done = true;
            return true;
        }
    }
    sql::Expr slice = sql::in(sql::Expr(col::DOCID), ids);
    QVariant next; // the document's row after the slice; null when none is
    if (ids.size() == 1) {
        const sql::Expr ofDocument = sql::Expr(col::DOCID) == ids.first();
        QVariant from = m_later.rowFrom;
        if (!inPart && !firstRowFrom(col::DOCROW, ofDocument, {}, from))
            return false;
        if (!from.isNull()) {
            const QVariant end = from.toLongLong() + m_sliceRows;
            const sql::Expr rowId = sql::Expr::fromParts(QStringLiteral("rowid"), {});
            slice = ofDocument && rowId >= from && rowId < end;
            if (!firstRowFrom(col::DOCROW, ofDocument, end, next))
                return false;
        }
    }
    sql::Query sums(m_company);
    qint64 sliceRows = 0;
    bool unread = false;
    const bool summed =
        sums.forEachRow(sql::Select({sql::Expr(col::ITEMID), sql::moneySum(col::SUM), sql::countAll()})
                            .from(col::DOCROW)
                            .where(slice && sql::unindexed(sql::Expr(col::ROWTYPE)) == QVariant(QStringLiteral("D"))
                                   && hasCode(sql::unindexed(sql::Expr(col::ITEMID))))
                            .groupBy({sql::unindexed(sql::Expr(col::ITEMID))}),
                        [&] {
                            sliceRows += sums.value(2).toLongLong();
                            const QVariant code = sums.value(0);
                            MoneySum sum;
                            unread = unread || !MoneySum::fromValue(sums.value(1), sum);
                            const auto at = m_later.position.constFind(code.toString());
                            if (at == m_later.position.constEnd()) {
                                m_later.position.insert(code.toString(), m_later.sums.size());
                                m_later.sums.append({code, sum});
                            } else {
                                m_later.sums[*at].second += sum;
                            }
                        });
    if (!summed)
        return fail(sums.error());
    if (unread)
        return fail(unreadSumText());
    // A document read counts as a row: many invoices after the date are read in parts too.
    rows += sliceRows + ids.size();
    m_later.rowFrom = next;
    if (inPart || next.isValid()) {
        // After a document longer than a slice the next one is likely as long.
        m_later.count = 1;
        return true;
    }
    m_later.done = ids.size() < m_later.count;
    m_later.count =
        std::clamp<qint64>(sliceRows > 0 ? m_later.count * m_sliceRows / sliceRows : m_later.count * 4, 1, kMaxSliceDocuments);
    return true;
}

bool FixAssetRegister::readFirstLines()
{
    sql::Query assets(m_scratch);
    if (!assets.exec(QStringLiteral("select %1 from FIXASSETS F%2 limit ?").arg(kAssetColumns, kAssetOrder),
                     {QVariant(qint64(m_firstLines))}))
        return fail(assets.error());
    QVariantList codes;
    // Each read is read whole before the next.
    QList<QVariantList> rows;
    const bool listed = assets.forEachRow([&] {
        QVariantList row;
        for (int i = 0; i < 7; ++i)
            row.append(assets.value(i));
        codes.append(row.first());
        rows.append(std::move(row));
    });
    if (!listed)
        return fail(assets.error());
    // Each asset's own rows, of every date, through the code index; the
    // document's date picks the later ones.
    sql::Query sums(m_company);
    QHash<QString, MoneySum> later;
    bool unread = false;
    const sql::Expr rowCode("r", col::ITEMID);
    const bool summed = sums.forEachRow(
        sql::Select({rowCode, sql::moneySum(sql::Expr("r", col::SUM))})
            .from(col::DOCROW, "r")
            .innerJoin(col::DOCHEADER, "h", sql::Expr("r", col::DOCID) == sql::Expr("h", col::ID))
            .where(sql::in(rowCode, codes) && sql::unindexed(sql::Expr("r", col::ROWTYPE)) == QVariant(QStringLiteral("D"))
                   && sql::unindexed(sql::Expr("h", col::DOCDATE)) > QVariant(m_later.date))
            .groupBy({rowCode}),
        [&] {
            MoneySum sum;
            unread = unread || !MoneySum::fromValue(sums.value(1), sum);
            later[sums.value(0).toString()] += sum;
        });
    if (!summed)
        return fail(sums.error());
    if (unread)
        return fail(unreadSumText());
    for (const QVariantList &row : std::as_const(rows))
        addLine(m_first, assetLine([&row](int i) { return row.at(i); }, later.value(row.first().toString())));
    return true;
}

MoneySum FixAssetRegister::laterOf(const QVariant &code) const
{
    const auto at = m_later.position.constFind(code.toString());
    return at == m_later.position.constEnd() ? MoneySum() : m_later.sums.at(*at).second;
}

bool FixAssetRegister::Figures(FixAssetFigures &figures)
{
    m_error.clear();
    figures = {};
    m_lines = {};
    FixAssetFigures read;
    const bool all = NextLines(read, std::numeric_limits<qsizetype>::max());
    m_lines = {};
    if (all)
        figures = std::move(read);
    return all;
}

bool FixAssetRegister::NextLines(FixAssetFigures &figures, qsizetype lines)
{
    // The lines after the last one read, through the scratch table's index
    // in the register's order: first the rest of its type, then the types
    // after it (two reads, as a NULL type compares with nothing). The later
    // depreciation is one exact sum per asset code, so an asset is one line
    // however many rows it has.
    qsizetype left = lines;
    const auto readPart = [&](const QString &where, QVariantList values) {
        sql::Query q(m_scratch);
        values.append(QVariant(qint64(left)));
        if (!q.exec(QStringLiteral("select %1, F.rowid, F.ITEMTYPE is null from FIXASSETS F%2%3 limit ?")
                        .arg(kAssetColumns, where.isEmpty() ? QString() : QStringLiteral(" where ") + where, kAssetOrder),
                    values))
            return fail(q.error());
        const bool read = q.forEachRow([&] {
            addLine(figures, assetLine([&q](int i) { return q.value(i); }, laterOf(q.value(0))));
            m_lines.lastRow = q.value(7);
            m_lines.lastTypeNull = q.value(8).toBool();
            --left;
        });
        m_lines.done = left > 0;
        return read || fail(q.error());
    };
    if (m_lines.done || lines <= 0)
        return true;
    const QVariant last = m_lines.lastRow;
    if (!last.isValid())
        return readPart({}, {});
    const QString lastType = QStringLiteral("(select ITEMTYPE from FIXASSETS where rowid = ?)");
    if (!readPart(QStringLiteral("F.ITEMTYPE is %1 and (F.ITEMID, F.rowid) > (select ITEMID, rowid from FIXASSETS where "
                                 "rowid = ?)")
                      .arg(lastType),
                  {last, last}))
        return false;
    if (left == 0)
        return true;
    return m_lines.lastTypeNull ? readPart(QStringLiteral("F.ITEMTYPE is not null"), {})
                                : readPart(QStringLiteral("F.ITEMTYPE > %1").arg(lastType), {last});
}

QString FixAssetRegister::Header(const QDate &dateField, const FixAssetInputs &in)
{
    QString block;
    if (dateField.isValid())
        block += form::text("Kuupäev: ") + DateDisplayText(dateField) + u'&';
    if (!in.department.isEmpty()) {
        const HeaderFilter dept = codeFilter("Osakond", in.department, in.names.department);
        block += QStringLiteral("%1: %2 %3 &").arg(dept.caption, qtfEscape(dept.code), qtfEscape(dept.name));
    }
    if (!in.asset.isEmpty())
        block += QStringLiteral("%1: %2 &").arg(form::text("Artikkel"), qtfEscape(in.asset));
    if (!in.assetType.isEmpty())
        block += QStringLiteral("%1: %2 &").arg(form::text("Artikli liik"), qtfEscape(in.assetType));
    return ledgerPageHeader("Põhivara seis", block, {}, QString());
}

QString FixAssetRegister::BodyStart()
{
    return QStringLiteral("[1* {{1:2:1:1:1:1:1~t5b5; %1:: %2:: [> %3]:: [> %4]:: [> %5]:: %6:: %7 }}]&")
               .arg(form::text("Artikkel"), form::text("Nimetus"), form::text("Soetushind"), form::text("Kulum"),
                    form::text("Jääkmaks."), form::text("Osakond"), form::text("Projekt"))
        + QStringLiteral("[1 {{1:2:1:1:1:1:1~;");
}

QString FixAssetRegister::BodyRows(const FixAssetFigures &figures, bool typeFiltered)
{
    QString rows;
    AppendRows(figures, typeFiltered, 0, figures.lineCount(), true, rows);
    return rows;
}

void FixAssetRegister::AppendRows(const FixAssetFigures &figures, bool typeFiltered, qsizetype from, qsizetype to, bool last,
                                  QString &rows)
{
    // A group's caption and subtotal only where the types differ.
    const auto captioned = [typeFiltered](const FixAssetGroup &group) { return !typeFiltered && !IsNullValue(group.assetType); };
    // The label spans the name column only, so the cost column stays visible.
    const auto appendSubtotal = [&](const FixAssetGroup &group) {
        if (captioned(group))
            rows += QStringLiteral("-1 [* %1 %2 %3:: :: %4:: :: ]::")
                        .arg(form::text("Liik"), qtfEscape(group.assetType.toString()), form::text("kokku"),
                             amountCells(group.cost, group.depreciation, group.residual()));
    };
    qsizetype at = 0; // the first line of the group
    for (qsizetype g = 0; g < figures.groups.size() && at < to; ++g) {
        const FixAssetGroup &group = figures.groups.at(g);
        for (qsizetype i = std::max(from - at, qsizetype(0)); i < group.lines.size() && at + i < to; ++i) {
            if (i == 0) {
                if (g > 0)
                    appendSubtotal(figures.groups.at(g - 1));
                if (captioned(group))
                    rows += QStringLiteral("-3 [* %1: %2:: :: :: :: :: :: ]::")
                                .arg(form::text("Liik"), qtfEscape(group.assetType.toString()));
            }
            const FixAssetLine &line = group.lines.at(i);
            rows +=
                QStringLiteral(" %1:: %2:: %3:: %4:: %5::")
                    .arg(qtfEscape(line.asset), qtfEscape(line.name), amountCells(line.cost, line.depreciation, line.residual()),
                         qtfEscape(line.department), qtfEscape(line.project));
        }
        at += group.lines.size();
    }
    if (!last)
        return;
    if (!figures.groups.isEmpty())
        appendSubtotal(figures.groups.last());
    rows += QStringLiteral("t7 [* %1:: :: %2:: :: ]}}")
                .arg(form::text("Kokku"), amountCells(figures.cost, figures.depreciation, figures.residual()));
}
