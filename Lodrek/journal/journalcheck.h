#pragma once

#include "documents/storecheck.h"
#include "journal/journaldocument.h"

#include <QSqlDatabase>
#include <optional>

// The first refusal of a journal document in rule order: a field that does
// not read (an entry number, a cell holding its error), date, balance, a
// total past the amount limit, then per live row account, detail account,
// department, project, client, and the cells as their editors take them
// (amounts that read, codes of their lists, or the codes the stored row
// held: stored, empty for a new document). The refusal's row is an index
// into doc.rows. A read that fails refuses with its error; nullopt when the
// document may be saved.
std::optional<store::Refusal> checkJournal(const JournalDocument &doc, const JournalDocument &stored, const QSqlDatabase &db);
