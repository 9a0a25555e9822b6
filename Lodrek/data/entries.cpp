#include "data/entries.h"

#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"

#include <cmath>

namespace {

// An amount as written: rounded to cents, NULL when that is zero.
QVariant storedAmount(double amount)
{
    const double r = RoundTo(amount, 2);
    return r == 0.0 ? QVariant() : QVariant(r);
}

bool isZeroAtCents(const QVariant &amount) { return IsNullValue(amount) || RoundTo(ValueToDouble(amount), 2) == 0.0; }

// Whole cents that a double holds exactly: below 2^46 every cent has a
// double of its own.
bool wholeCents(double x) { return std::abs(x) < 7.0e13 && RoundCents(x) == x; }

// A line's running amount plus a posting: in whole cents while both are whole
// cents, as every document posts them, so that a long merge adds up exactly;
// an amount with more decimals accumulates unrounded.
double accumulate(double sum, const QVariant &amount)
{
    const double a = ValueToDouble(amount);
    if (wholeCents(sum) && wholeCents(a))
        return CentsMoney(CentsOf(sum) + CentsOf(a));
    return sum + a;
}

// The twelve columns written for a line, in the order Save writes them.
template <typename Builder>
void setColumns(Builder &b, const Entries &list, const EntryLine &line)
{
    b.set(col::DOCID, list.DOCID)
        .set(col::ENTRYNO, list.ENTRYNO)
        .set(col::DOCTYPE, list.DOCTYPE)
        .set(col::DOCNO, list.DOCNO)
        .set(col::IDOCNO, line.IDOCNO)
        .set(col::TRDATE, list.TRDATE)
        .set(col::ACCOUNT, line.ACCOUNT)
        .set(col::DSUM, storedAmount(line.DSUM))
        .set(col::CSUM, storedAmount(line.CSUM))
        .set(col::CLIENTID, line.CLIENTID)
        .set(col::DEPARTMENTID, line.DEPARTMENTID)
        .set(col::PROJECTID, line.PROJECTID);
}

} // namespace

bool Entries::updateRow(sql::Query &q, const EntryLine &line)
{
    sql::Update upd(col::ENTRIES);
    setColumns(upd, *this, line);
    upd.where(col::ID == line.ID);
    if (q.exec(upd))
        return true;
    m_error = q.error();
    return false;
}

void Entries::SetHeader(qint64 docId, const QVariant &entryNo, const QString &docType, const QString &docNo,
                        const QVariant &trDate)
{
    DOCID = docId;
    ENTRYNO = entryNo;
    DOCTYPE = docType;
    DOCNO = docNo;
    TRDATE = trDate;
}

bool Entries::Load(qint64 docId)
{
    lines.clear();
    m_error.clear();
    m_loadFailed = false;
    if (docId < 0)
        return true;
    DOCID = docId;
    sql::Query q(database());
    // Ordered by ID so that a re-saved document re-uses its rows in a stable order.
    const sql::Statement select =
        sql::Select({col::ID, col::DOCID, col::ENTRYNO, col::DOCNO, col::IDOCNO, col::TRDATE, col::ACCOUNT, col::DSUM, col::CSUM,
                     col::CLIENTID, col::DEPARTMENTID, col::PROJECTID})
            .from(col::ENTRIES)
            .where(col::DOCID == docId)
            .orderBy({col::ID});
    const bool ok = q.forEachRow(select, [&] {
        EntryLine line;
        line.ID = q.value(0).toLongLong();
        line.status = int(EntryLine::Loaded);
        line.DOCID = q.value(1);
        line.ENTRYNO = q.value(2);
        line.DOCNO = q.value(3);
        line.IDOCNO = q.value(4);
        line.TRDATE = q.value(5);
        line.ACCOUNT = q.value(6);
        line.DSUM = ValueToDouble(q.value(7));
        line.CSUM = ValueToDouble(q.value(8));
        line.CLIENTID = q.value(9);
        line.DEPARTMENTID = q.value(10);
        line.PROJECTID = q.value(11);
        lines.push_back(std::move(line));
    });
    if (!ok) {
        // A part of the rows is as bad as none, and saving on top of a list
        // that failed to load would insert every entry a second time:
        // remember it so Save refuses.
        lines.clear();
        m_loadFailed = true;
        m_error = q.error();
        return false;
    }
    return true;
}

void Entries::ClearPostings()
{
    for (EntryLine &line : lines) {
        line.status = int(EntryLine::ToDelete);
        line.DSUM = 0;
        line.CSUM = 0;
    }
}

// Merge rule: the posting goes into the first line that is marked for
// deletion or has the same account, client, department, project and invoice
// number; else into a new line. A posting without an invoice number is keyed
// (and stored) under the document number. Amounts in cents add up in whole
// cents; others accumulate unrounded.
bool Entries::AddPosting(const QVariant &account, const QVariant &debit, const QVariant &credit, const QVariant &client,
                         const QVariant &department, const QVariant &project, const QVariant &invoiceNo)
{
    if (IsNullValue(account))
        return false;
    if (isZeroAtCents(debit) && isZeroAtCents(credit))
        return false;
    const QVariant keyInvoice = IsNullValue(invoiceNo) ? QVariant(DOCNO) : invoiceNo;

    EntryLine *taken = nullptr;
    for (EntryLine &line : lines) {
        if (line.statusCode() == EntryLine::ToDelete
            || (SameValue(line.ACCOUNT, account) && SameValue(line.CLIENTID, client) && SameValue(line.DEPARTMENTID, department)
                && SameValue(line.PROJECTID, project) && SameValue(line.IDOCNO, keyInvoice))) {
            taken = &line;
            break;
        }
    }
    if (!taken) {
        lines.emplace_back();
        taken = &lines.back();
        taken->ID = qint64(-1);
        taken->status = int(EntryLine::New);
    }
    const int status = taken->statusCode();
    if (status == EntryLine::ToDelete || status == EntryLine::Loaded)
        taken->status = int(EntryLine::Changed);
    taken->DOCID = DOCID;
    taken->ENTRYNO = IsNullValue(ENTRYNO) ? QVariant() : QVariant(ENTRYNO.toLongLong());
    taken->DOCNO = DOCNO;
    taken->TRDATE = TRDATE;
    taken->ACCOUNT = account;
    taken->DSUM = accumulate(taken->DSUM, debit);
    taken->CSUM = accumulate(taken->CSUM, credit);
    taken->CLIENTID = client;
    taken->DEPARTMENTID = department;
    taken->PROJECTID = project;
    taken->IDOCNO = keyInvoice;
    return true;
}

bool Entries::Save()
{
    if (m_loadFailed)
        return false; // m_error still says why the rows could not be read
    m_error.clear();
    if (DOCID < 0) {
        // Rows under no document would stay in the ledger for good.
        for (const EntryLine &line : lines) {
            const int status = line.statusCode();
            if (status == EntryLine::New || (status == EntryLine::Changed && line.isStored())) {
                m_error = QStringLiteral("Kanded ilma dokumendita");
                setLastDbError(m_error);
                return false;
            }
        }
    }
    // An amount that is no number would be stored as NULL or as infinity:
    // refuse the document before anything is written.
    for (const EntryLine &line : lines) {
        const int status = line.statusCode();
        const bool written = status == EntryLine::New || (status == EntryLine::Changed && line.isStored());
        if (written && !(std::isfinite(line.DSUM) && std::isfinite(line.CSUM))) {
            m_error = QStringLiteral("Vigane summa kandes (konto %1)").arg(line.ACCOUNT.toString());
            setLastDbError(m_error);
            return false;
        }
    }
    sql::Query q(database());
    for (const EntryLine &line : lines) {
        const int status = line.statusCode();
        if (status == EntryLine::New) {
            sql::Insert ins(col::ENTRIES);
            setColumns(ins, *this, line);
            if (!q.exec(ins)) {
                m_error = q.error();
                return false;
            }
        } else if (status == EntryLine::ToDelete && line.isStored()) {
            if (!q.exec(sql::Delete(col::ENTRIES).where(col::ID == line.ID))) {
                m_error = q.error();
                return false;
            }
        } else if (status == EntryLine::Changed && line.isStored()) {
            if (!updateRow(q, line))
                return false;
            if (q.rowsAffected() != 1) {
                // The row went away since Load: its posting would be lost.
                m_error = QStringLiteral("Kanderida %1 puudub").arg(line.ID.toLongLong());
                setLastDbError(m_error);
                return false;
            }
        }
    }
    return true;
}

bool Entries::UpdateAll()
{
    if (m_loadFailed)
        return false;
    m_error.clear();
    sql::Query q(database());
    for (const EntryLine &line : lines) {
        if (!line.isStored())
            continue; // a row with no ID has nothing to update
        if (!updateRow(q, line))
            return false;
    }
    return true;
}
