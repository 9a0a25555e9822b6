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
    bool found = false;  // the code is in the chart of accounts
    bool detail = false; // a detail account ("A"): a sum account takes no posting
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

// A header field holding text that does not read (a date that is no date, a
// code that matches nothing): stored as no value, what the user typed would
// be lost without a word. Its label and error text ("Dok kp: Vigane
// kuupäev") and its column; nullopt when every field reads. The first rule
// of validateDocument, and what a print checks before it shows the document.
// An empty entry date is no unreadable field but rule 1's.
std::optional<store::Refusal> unreadableHeaderField(const TradeDocument &doc);
