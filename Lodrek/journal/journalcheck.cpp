#include "journal/journalcheck.h"

#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/validation.h"
#include "core/convert.h"

std::optional<store::Refusal> checkJournal(const JournalDocument &doc, const JournalDocument &stored, const QSqlDatabase &db)
{
    // A field that does not read comes first, as the editor reports it: an
    // entry number that is no whole number, a cell holding its error.
    if (IsError(store::asTyped(store::entryNoField(), doc.ENTRYNO)))
        return store::Refusal{kComboError, -1};
    for (int i = 0; i < int(doc.rows.size()); ++i) {
        const JournalRow &r = doc.rows[size_t(i)];
        if (!r.isLive())
            continue;
        for (const QVariant *cell : {&r.ACCOUNT, &r.DSUM, &r.CSUM, &r.DEPARTMENTID, &r.PROJECTID, &r.CLIENTID, &r.IDOCNO})
            if (IsError(*cell))
                return store::Refusal{kComboError, i};
    }
    if (!doc.date.isValid())
        return store::Refusal{QStringLiteral("Kande kuupäev peab olema täidetud"), -1};
    const JournalTotals totals = journalTotals(doc.rows);
    if (totals.debitCents != totals.creditCents)
        return store::Refusal{QStringLiteral("Deebet ja kreedit peavad olema tasakaalus"), -1};
    if (!withinAmountLimit(totals.debitCents))
        return store::Refusal{kTotalTooLarge, -1};

    // What the stored document held: a code the editor loaded stays in its
    // cell as it was.
    const store::StoredRows<JournalRow> storedRows(stored.rows, [](const JournalRow &r) { return r.id.toLongLong(); });
    store::EditorCodes codes(db);

    sql::Query q(db);
    for (int i = 0; i < int(doc.rows.size()); ++i) {
        const JournalRow &r = doc.rows[size_t(i)];
        if (!r.isLive())
            continue;
        if (IsNullValue(r.ACCOUNT))
            return store::Refusal{QStringLiteral("Rea konto peab olema täidetud"), i};
        // Only detail accounts take postings: another code is the account
        // field's error, unless the stored row held it.
        const JournalRow &was = storedRows.of(r.id);
        if (const QString notTaken = store::codeCellRefusal(codes, r, was, {{LookupKind::Accounts, &JournalRow::ACCOUNT}});
            !notTaken.isEmpty())
            return store::Refusal{notTaken, i};
        const sql::FirstRow flags = q.firstRow(sql::Select({col::DEPARTMENTCHECK, col::PROJECTCHECK, col::CLIENTCHECK})
                                                   .from(col::ACCOUNTS)
                                                   .where(sql::Expr(col::ACCOUNT) == r.ACCOUNT.toString()));
        if (flags.failed())
            return store::Refusal{dbErrorMarkup(q.error()), i};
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
                    return store::Refusal{codes.error(), i};
                ok = *k;
            }
            if (!ok)
                return store::Refusal{QString::fromUtf8(n.message) + account, i};
        }
        // The cells as their editors take them: amounts that read and stay
        // within the amount limit, codes of their lists.
        if (const QString number = store::amountRefusal({&r.DSUM, &r.CSUM}); !number.isEmpty())
            return store::Refusal{number, i};
        const QString unlisted = store::codeCellRefusal(codes, r, was,
                                                        {{LookupKind::Departments, &JournalRow::DEPARTMENTID},
                                                         {LookupKind::Projects, &JournalRow::PROJECTID},
                                                         {LookupKind::Clients, &JournalRow::CLIENTID}});
        if (!unlisted.isEmpty())
            return store::Refusal{unlisted, i};
    }
    return std::nullopt;
}
