#pragma once

#include "documents/storecheck.h"
#include "documents/tradedocument.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The rules a trade document must pass before it is saved or its entries are
// previewed, in their fixed order; the first that fails is the only one
// reported. Besides the rules of the form, the fields and cells as the
// editor takes them: codes of their look-up lists (or as the stored document
// held them: stored, empty for a new one), numbers that read and stay within
// the amount limit. The refusal's row is an index into doc.rows (-1 for the
// header and tax rows), its field the DOCHEADER column of a header field to
// correct. Reads the chart and the lists; writes nothing.
std::optional<store::Refusal> validateDocument(const TradeDocument &doc, const TradeDocument &stored, const QSqlDatabase &db);

// Whether a document's total, in cents, is an amount the program takes
// (kAmountLimit either way): past it the stored total and the entry that
// carries it would no longer hold every cent.
bool withinAmountLimit(qint64 cents);
// The refusal of a document whose total is past the limit.
inline const QString kTotalTooLarge = QStringLiteral("Dokumendi summa on liiga suur");

// What the chart of accounts asks of a posting on an account code.
struct AccountFlags {
    bool found = false; // the code is in the chart of accounts
    bool department = false;
    bool project = false;
    QString code;  // as the chart spells it
    QString error; // the read failed: nothing is known, and the check stops with it
};
// A code that is not in the chart (or no code) has no flags.
AccountFlags accountFlags(const QSqlDatabase &db, const QVariant &code);
// The failure a check stops with when the chart could not be read; nullopt
// when it was read.
std::optional<store::Refusal> chartReadFailure(const AccountFlags &flags, int row = -1);
// The department and project the account flags ask of a row (index): the
// first that row lacks; nullopt when it has what they ask.
template <class Row>
std::optional<store::Refusal> dimensionRefusal(const AccountFlags &flags, const Row &row, int index)
{
    if (flags.department && hasNoValue(row.DEPARTMENTID))
        return store::Refusal{QStringLiteral("Kontol peab olema Osakond: ") + flags.code, index};
    if (flags.project && hasNoValue(row.PROJECTID))
        return store::Refusal{QStringLiteral("Kontol peab olema Projekt: ") + flags.code, index};
    return std::nullopt;
}

// A header field holding text that does not read (a date that is no date, a
// code that matches nothing): stored as no value, what the user typed would
// be lost without a word. Its label and error text ("Dok kp: Vigane
// kuupäev") and its column; nullopt when every field reads. The first rule
// of validateDocument, and what a print checks before it shows the document.
// An empty entry date is no unreadable field but rule 1's.
std::optional<store::Refusal> unreadableHeaderField(const TradeDocument &doc);
