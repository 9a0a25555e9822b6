#pragma once

#include "documents/storecheck.h"
#include "documents/tradedocument.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// A stock opening-balance document: the goods held per item and department
// at the end of its date, and what they were worth (ITEMINITLIST with its
// ITEMINITDATA rows). At most one document per date; within one, each item
// and department at most once. No unit price is stored.

struct ItemInitRow {
    qint64 id = -1;     // ITEMINITDATA.ID of a stored row
    int state = RowNew; // a DocRowState; rows to delete stay in the document until saved
    QVariant ITEMID;
    QVariant AMOUNT; // quantity, as entered; Null allowed
    QVariant SUM;    // value, as entered; Null allowed
    QVariant DEPARTMENTID;

    bool isLive() const { return state != RowToDelete; }
};

struct ItemInitDoc {
    qint64 id = -1;                // ITEMINITLIST.ID; -1 until first saved
    QVariant DOCDATE;              // QDate, or Null while not given
    std::vector<ItemInitRow> rows; // in the order entered, rows to delete included

    bool isNew() const { return id < 0; }
};

// The unit price shown for a row: value / quantity when both are given and
// not 0, else 0; unrounded.
double itemInitPrice(const QVariant &amount, const QVariant &value);

// How a date stands to the stored documents other than the one excluded.
enum class InitDateClash { None, Later, Same };

class ItemInitStore {
public:
    explicit ItemInitStore(const QSqlDatabase &db);

    // The stored document with its rows in table order, all loaded;
    // nullopt, with *error, when it is not there or cannot be read.
    std::optional<ItemInitDoc> load(qint64 id, QString *error = nullptr) const;

    // The earliest document (other than excludeId) dated on or after date:
    // Same when it is dated date, Later when after, None when there is none.
    // nullopt, with *error, when the documents cannot be read.
    std::optional<InitDateClash> dateClash(const QDate &date, qint64 excludeId, QString *error = nullptr) const;

    // What stands in the way of saving the document: the checks run in
    // order and stop at the first refusal (its row an index into doc.rows,
    // -1 for none). Date given; no other document of that date (a later one
    // is a warning, into *warnings when given: "Hilisema seisuga saldod on
    // olemas"); then each row, rows to delete included: item given, (on a
    // live row) quantity and value that read and stay within the amount
    // limit and a department of its list (or the stored row's), no value
    // without a quantity, the item a goods item, no item and department
    // twice.
    std::optional<store::Refusal> check(const ItemInitDoc &doc, QStringList *warnings = nullptr) const;

    // Writes the document: a new one gets its ITEMINITLIST row, then each
    // row by its state (new inserted, changed updated, to delete deleted).
    // A document the check refuses is not written: *error is its failure (a
    // later document does not stop the save).
    // All or nothing: on failure nothing is written, doc is as it was (a new
    // one keeps id -1) and *error says why. On success doc mirrors what is
    // stored (id set, deleted rows gone, every row loaded).
    bool save(ItemInitDoc &doc, QString *error = nullptr);

    // Deletes a document with its rows; all or nothing.
    bool remove(qint64 id, QString *error = nullptr);

private:
    // The rules of check, given the document's stored form.
    std::optional<store::Refusal> rules(const ItemInitDoc &doc, const ItemInitDoc &stored, QStringList *warnings) const;
    // The writes of save, in its transaction: work as it is then stored.
    bool write(ItemInitDoc &work) const;

    QSqlDatabase m_db;
};
