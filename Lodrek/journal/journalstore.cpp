#include "journal/journalstore.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/storecheck.h"
#include "documents/validation.h"
#include "core/convert.h"
#include "journal/storehelpers.h"

using journal::failWith;
using journal::written;

namespace {

QVariant entryNumber(const QVariant &v) { return hasNoValue(v) ? QVariant() : QVariant(v.toLongLong()); }

// A stored date text as a date; invalid when empty or unreadable.
QDate storedDate(const QVariant &v)
{
    if (IsNullValue(v))
        return {};
    return ReadDateText(v.toString().trimmed()).date();
}

} // namespace

QVariant journalAmount(const QVariant &cell)
{
    if (hasNoValue(cell))
        return {};
    return RoundTo(ValueToDouble(cell), 2);
}

JournalTotals journalTotals(const std::vector<JournalRow> &rows)
{
    const auto cents = [](const QVariant &cell) { return hasNoValue(cell) ? qint64(0) : CentsOf(ValueToDouble(cell)); };
    JournalTotals t;
    for (const JournalRow &r : rows) {
        if (!r.isLive())
            continue;
        t.debitCents += cents(r.DSUM);
        t.creditCents += cents(r.CSUM);
    }
    t.debit = CentsMoney(t.debitCents);
    t.credit = CentsMoney(t.creditCents);
    t.balance = CentsMoney(t.debitCents - t.creditCents);
    t.sum = t.debitCents == t.creditCents ? t.debit : 0.0;
    return t;
}

JournalStore::JournalStore(const QSqlDatabase &db) : m_db(db) {}

std::optional<JournalDocument> JournalStore::load(qint64 id, QString *error) const
{
    const QString missing = store::missingDocument(id);
    auto failed = [&](const QString &why) -> std::optional<JournalDocument> {
        if (error)
            *error = why.isEmpty() ? missing : why;
        return std::nullopt;
    };
    if (id < 0)
        return failed(missing);
    sql::Query q(m_db);
    if (!q.firstRow(sql::Select({col::DOCTYPE, col::ENTRYNO, col::DOCNO, col::DOCDATE, col::TRDATE, col::INFO})
                        .from(col::DOCHEADER)
                        .where(col::ID == id))
             .hasRow())
        return failed(q.error()); // no error: no such document
    JournalDocument doc;
    doc.id = id;
    doc.docType = q.value(0).toString();
    doc.ENTRYNO = entryNumber(q.value(1));
    doc.DOCNO = q.value(2);
    doc.DOCDATE = q.value(3);
    // The field shows TRDATE (a closing's end); DOCDATE only where it is empty.
    doc.date = storedDate(q.value(4));
    if (!doc.date.isValid())
        doc.date = storedDate(q.value(3));
    doc.INFO = q.value(5);

    std::vector<LedgerRow> rows;
    QVariantList invoiceNos;
    QString readError;
    if (!readLedgerRows(m_db, col::ENTRIES, id, rows, &readError, &col::IDOCNO, &invoiceNos))
        return failed(readError);
    for (size_t i = 0; i < rows.size(); ++i) {
        JournalRow r;
        static_cast<LedgerRow &>(r) = rows[i];
        r.IDOCNO = invoiceNos.value(qsizetype(i));
        doc.rows.push_back(std::move(r));
    }
    return doc;
}

JournalDocument JournalStore::create(const QString &docType, const QDate &today) const
{
    JournalDocument doc;
    doc.docType = docType;
    doc.date = today;
    if (autoEntryNumbering()) {
        sql::Query q(m_db);
        // Only a proposal: the save takes the number from SETTINGS itself.
        const sql::FirstRow next = q.scalar(sql::Select({col::ENTRYNO}).from(col::SETTINGS).where(col::ID == 1));
        if (next.hasRow() && !IsNullValue(next.value())) {
            doc.ENTRYNO = next.value().toLongLong();
            doc.numberTaken = true;
        }
    }
    return doc;
}

std::optional<JournalRefusal> JournalStore::check(const JournalDocument &doc) const
{
    // A field that does not read comes first, as the editor reports it: an
    // entry number that is no whole number, a cell holding its error.
    if (IsError(store::asTyped(store::entryNoField(), doc.ENTRYNO)))
        return JournalRefusal{kComboError, -1};
    for (int i = 0; i < int(doc.rows.size()); ++i) {
        const JournalRow &r = doc.rows[size_t(i)];
        if (!r.isLive())
            continue;
        for (const QVariant *cell : {&r.ACCOUNT, &r.DSUM, &r.CSUM, &r.DEPARTMENTID, &r.PROJECTID, &r.CLIENTID, &r.IDOCNO})
            if (IsError(*cell))
                return JournalRefusal{kComboError, i};
    }
    if (!doc.date.isValid())
        return JournalRefusal{QStringLiteral("Kande kuupäev peab olema täidetud"), -1};
    const JournalTotals totals = journalTotals(doc.rows);
    if (totals.debitCents != totals.creditCents)
        return JournalRefusal{QStringLiteral("Deebet ja kreedit peavad olema tasakaalus"), -1};
    if (!withinAmountLimit(totals.debitCents))
        return JournalRefusal{kTotalTooLarge, -1};

    // What the stored document held: a code the editor loaded stays in its
    // cell as it was.
    JournalDocument stored;
    QString refused;
    if (!store::readStored(
            doc.id, [&](qint64 id, QString *why) { return load(id, why); }, stored, &refused))
        return JournalRefusal{refused, -1};
    const store::StoredRows<JournalRow> storedRows(stored.rows, [](const JournalRow &r) { return r.id.toLongLong(); });
    store::EditorCodes codes(m_db);

    sql::Query q(m_db);
    for (int i = 0; i < int(doc.rows.size()); ++i) {
        const JournalRow &r = doc.rows[size_t(i)];
        if (!r.isLive())
            continue;
        if (IsNullValue(r.ACCOUNT))
            return JournalRefusal{QStringLiteral("Rea konto peab olema täidetud"), i};
        // Only detail accounts take postings: another code is the account
        // field's error, unless the stored row held it.
        const JournalRow &was = storedRows.of(r.id);
        const std::optional<bool> listed = codes.takes(LookupKind::Accounts, r.ACCOUNT, was.ACCOUNT);
        if (!listed)
            return JournalRefusal{codes.error(), i};
        if (!*listed)
            return JournalRefusal{kComboError, i};
        const sql::FirstRow flags = q.firstRow(sql::Select({col::DEPARTMENTCHECK, col::PROJECTCHECK, col::CLIENTCHECK})
                                                   .from(col::ACCOUNTS)
                                                   .where(sql::Expr(col::ACCOUNT) == r.ACCOUNT.toString()));
        if (flags.failed())
            return JournalRefusal{dbErrorMarkup(q.error()), i};
        // A stored code the chart no longer has asks for nothing.
        const auto flag = [&](int column) { return flags.hasRow() && q.value(column).toString() == QLatin1String("1"); };
        const QString account = r.ACCOUNT.toString();
        struct Need {
            bool needed;
            const QVariant &value;
            const QVariant &stored;
            LookupKind list;
            const char *message;
        };
        const Need needs[] = {
            {flag(0), r.DEPARTMENTID, was.DEPARTMENTID, LookupKind::Departments, "Kontol peab olema Osakond: "},
            {flag(1), r.PROJECTID, was.PROJECTID, LookupKind::Projects, "Kontol peab olema Projekt: "},
            {flag(2), r.CLIENTID, was.CLIENTID, LookupKind::Clients, "Kontol peab olema Klient: "},
        };
        for (const Need &n : needs) {
            if (!n.needed)
                continue;
            // A code its list does not hold, and the stored row did not, is
            // no value: the row has none.
            bool ok = !hasNoValue(n.value);
            if (ok) {
                const std::optional<bool> k = codes.takes(n.list, n.value, n.stored);
                if (!k)
                    return JournalRefusal{codes.error(), i};
                ok = *k;
            }
            if (!ok)
                return JournalRefusal{QString::fromUtf8(n.message) + account, i};
        }
        // The cells as their editors take them: amounts that read and stay
        // within the amount limit, codes of their lists.
        if (const QString number = store::amountRefusal({&r.DSUM, &r.CSUM}); !number.isEmpty())
            return JournalRefusal{number, i};
        const QString unlisted = store::codeCellRefusal(codes, r, was,
                                                        {{LookupKind::Departments, &JournalRow::DEPARTMENTID},
                                                         {LookupKind::Projects, &JournalRow::PROJECTID},
                                                         {LookupKind::Clients, &JournalRow::CLIENTID}});
        if (!unlisted.isEmpty())
            return JournalRefusal{unlisted, i};
    }
    return std::nullopt;
}

bool JournalStore::save(JournalDocument &doc, QString *error)
{
    JournalDocument work = doc;
    const bool isNew = work.isNew();
    const bool isClosing = work.docType == QLatin1String("J");
    const QVariant entryNo = entryNumber(work.ENTRYNO);
    const QString dateText = SqlDateText(work.date);
    const QVariant total = journalTotals(work.rows).sum;

    const auto refusal = [&] {
        const std::optional<JournalRefusal> r = check(doc);
        return r ? r->message : QString();
    };
    std::vector<JournalRow> kept;
    const bool ok = store::saveChecked(
        m_db, col::DOCHEADER, work.id, refusal,
        [&]() -> bool {
            sql::Query q(m_db);
            if (isNew) {
                // The counter moves past a number the editor proposed; an emptied
                // field takes no number, so the counter stays.
                if (autoEntryNumbering() && work.numberTaken && !IsNullValue(entryNo)) {
                    if (!q.exec(sql::Update(col::SETTINGS).set(col::ENTRYNO, entryNo.toLongLong() + 1).where(col::ID == 1)))
                        return store::failWith(q.error());
                }
                if (!q.exec(sql::Insert(col::DOCHEADER)
                                .set(col::ENTRYNO, entryNo)
                                .set(col::DOCTYPE, work.docType)
                                .set(col::DOCNO, written(work.DOCNO))
                                .set(col::DOCDATE, dateText)
                                .set(col::TRDATE, dateText)
                                .set(col::TOTALSUM, total)
                                .set(col::INFO, written(work.INFO))))
                    return store::failWith(q.error());
                work.id = q.lastInsertId();
                if (work.id < 0)
                    return store::failWith(QStringLiteral("Dokumendi id puudub"));
                work.DOCDATE = dateText;
            } else {
                sql::Update upd(col::DOCHEADER);
                upd.set(col::ENTRYNO, entryNo).set(col::DOCTYPE, work.docType).set(col::DOCNO, written(work.DOCNO));
                // A closing's DOCDATE is its period start: the field shows the end.
                if (!isClosing)
                    upd.set(col::DOCDATE, dateText);
                upd.set(col::TRDATE, dateText).set(col::TOTALSUM, total).set(col::INFO, written(work.INFO));
                if (!q.exec(upd.where(col::ID == work.id)))
                    return store::failWith(q.error());
                if (!isClosing)
                    work.DOCDATE = dateText;
            }

            // One shape per kind of write, prepared once for all rows.
            const auto columns = [&](const JournalRow &r) {
                return QVariantList{work.id,
                                    entryNo,
                                    work.docType,
                                    dateText,
                                    written(work.DOCNO),
                                    written(r.ACCOUNT),
                                    journalAmount(r.DSUM),
                                    journalAmount(r.CSUM),
                                    written(r.DEPARTMENTID),
                                    written(r.PROJECTID),
                                    written(r.CLIENTID),
                                    written(r.IDOCNO)};
            };
            const auto shape = [](auto builder) {
                return builder.set(col::DOCID, 0)
                    .set(col::ENTRYNO, 0)
                    .set(col::DOCTYPE, 0)
                    .set(col::TRDATE, 0)
                    .set(col::DOCNO, 0)
                    .set(col::ACCOUNT, 0)
                    .set(col::DSUM, 0)
                    .set(col::CSUM, 0)
                    .set(col::DEPARTMENTID, 0)
                    .set(col::PROJECTID, 0)
                    .set(col::CLIENTID, 0)
                    .set(col::IDOCNO, 0);
            };
            journal::Repeated insert(m_db, shape(sql::Insert(col::ENTRIES)));
            journal::Repeated update(m_db, shape(sql::Update(col::ENTRIES)).where(col::ID == 0));
            journal::Repeated erase(m_db, sql::Delete(col::ENTRIES).where(col::ID == 0));

            for (JournalRow &r : work.rows) {
                const bool stored = !IsNullValue(r.id);
                if (r.state == RowNew || !stored) {
                    if (r.state == RowToDelete)
                        continue; // never stored: nothing to delete
                    if (!insert.run(columns(r)))
                        return store::failWith(insert.error());
                    r.id = insert.lastInsertId();
                } else if (r.state == RowToDelete) {
                    if (!erase.run({r.id}))
                        return store::failWith(erase.error());
                    continue;
                } else {
                    QVariantList values = columns(r);
                    values << r.id;
                    if (!update.run(values))
                        return store::failWith(update.error());
                    if (update.rowsAffected() != 1)
                        return store::failWith(QStringLiteral("Kanderida %1 puudub").arg(r.id.toLongLong()));
                }
                r.state = RowLoaded;
                r.DSUM = journalAmount(r.DSUM);
                r.CSUM = journalAmount(r.CSUM);
                kept.push_back(r);
            }
            return true;
        },
        error);
    if (!ok)
        return false;
    work.rows = std::move(kept);
    work.numberTaken = false;
    doc = std::move(work);
    return true;
}

bool JournalStore::remove(qint64 id, QString *error)
{
    Transaction t(m_db);
    if (!t.isOpen())
        return failWith(error, t.error());
    sql::Query q(m_db);
    if (!q.exec(sql::Delete(col::ENTRIES).where(col::DOCID == id)))
        return failWith(error, q.error());
    if (!q.exec(sql::Delete(col::DOCHEADER).where(col::ID == id)))
        return failWith(error, q.error());
    if (q.rowsAffected() != 1)
        return failWith(error, QStringLiteral("Dokument %1 puudub").arg(id));
    if (!t.commit())
        return failWith(error, t.error());
    return true;
}
