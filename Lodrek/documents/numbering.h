#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace sql {
class Query;
}

// The entry counter: SETTINGS (the row whose ID is 1) holds the next entry
// number, which every new document takes under automatic numbering. Every
// writer that proposes, takes or renumbers a number goes through here; no
// other file reads or writes SETTINGS.ENTRYNO.

// An entry number field as it is written: its number, or NULL for a field
// that holds none (empty, or text that does not read).
QVariant entryNoValue(const QVariant &field);

// The number a new document shows when its editor opens: SETTINGS.ENTRYNO
// under automatic numbering. nullopt when numbering is off, when none is
// stored, and when the read failed (then *error, when given, says why).
std::optional<qint64> proposedEntryNo(const QSqlDatabase &db, QString *error = nullptr);

// In the save of a new document whose editor showed the proposed number
// (preset): the counter moves on past the number the document is saved with
// (the shown one, or one the user typed over it); an emptied number leaves
// it. False when the statement failed.
bool advanceEntryNo(sql::Query &q, bool preset, const QVariant &entryNo);

// The number of a document the program writes by itself (a depreciation
// run, a period closing): under automatic numbering the counter's, which
// moves on by one; -1 when numbering is off or no number is stored. nullopt
// when a statement failed.
std::optional<qint64> takeEntryNo(sql::Query &q);

// The numbering row as the numbering panel edits it.
struct NumberingSettings {
    bool stored = false;  // the row with ID 1 exists
    QVariant ENTRYNO;     // the next entry number
    QVariant AUTOADDNO;   // "1" numbers documents as they are saved
    QVariant AUTONOSTART; // first number of the next renumbering
    QVariant LASTDATE;    // end of the last renumbering, date text
};

// AUTOADDNO as it is stored: "1", or "0" for any other value.
QString autoAddNoFlag(const QVariant &autoAddNo);

// The numbering row; nullopt, with *error, when it cannot be read.
std::optional<NumberingSettings> readNumberingSettings(const QSqlDatabase &db, QString *error = nullptr);
// Updates row 1, or inserts it with ID 1 when it is missing, so the savers
// find it; AUTOADDNO is written "1" or "0". False at the first failed
// statement (q.error()).
bool writeNumberingSettings(sql::Query &q, const NumberingSettings &settings);
// After a renumbering that numbered up to next - 1 and ended at lastDate:
// the counter takes entryNo, raised to next when empty or below it; next is
// the first number of the next renumbering. Without row 1 nothing is
// written.
bool settleRenumbering(sql::Query &q, const QVariant &entryNo, qint64 next, const QString &lastDate);
