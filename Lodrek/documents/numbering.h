#pragma once

#include <QSqlDatabase>
#include <QVariant>
#include <optional>

namespace sql {
class Query;
}

// Automatic entry numbering as every document's editor and save use it:
// SETTINGS (ID 1) holds the next entry number.

// The number a new document shows when it opens: SETTINGS.ENTRYNO under
// automatic numbering; nullopt when numbering is off or none is stored.
std::optional<qint64> proposedEntryNo(const QSqlDatabase &db);

// In the save of a new document that showed the proposed number: SETTINGS
// moves on past the number the document is saved with (the shown one, or
// one the user typed over it); an emptied number leaves it. False when the
// statement failed.
bool advanceEntryNo(sql::Query &q, bool proposed, const QVariant &entryNo);
