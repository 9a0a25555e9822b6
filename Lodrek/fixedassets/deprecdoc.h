#pragma once

#include "data/entries.h"
#include "documents/storecheck.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace sql {
class Query;
}

// A depreciation document (DOCHEADER type "L"): one "D" row per asset in
// DOCROW, its entries (expense debit, accumulated-depreciation credit) and the
// running DEPREC and LASTCALCDATE it leaves in FIXASSETS. Each row keeps in
// its DESCRIPTION the LASTCALCDATE its asset held before the row was booked
// (Null: none), so that taking the row off, by deleting it or giving it to
// another asset, sets the date back to it: an asset's LASTCALCDATE is the
// later of the date of the document of its last row and a date typed in the
// register, or with no row left what it held before its first, and the next
// run books the months after it. So it stays in whatever order rows are
// added, given, deleted or their document dated again: a row booked before
// another takes over what the asset held before that one (a takeover's date,
// a date typed between them, or the row before), and a date typed in the
// register is kept until a row booked after it is (a row of an earlier
// month, with a later row or without, leaves it where it is).

struct DeprecRow {
    enum Status { Loaded = 0, Added = 1, Changed = 2, Deleted = 3 };
    QVariant ID; // DOCROW.ID; Null for an added row
    int status = Added;
    QVariant ITEMID;
    QVariant SUM;      // the amount in cents as a double; Null when left empty
    QVariant CACCOUNT; // expense account
    QVariant SACCOUNT; // accumulated-depreciation account (FIXASSETS.DACCOUNT)
    QVariant DEPARTMENTID;
    QVariant PROJECTID;
    QVariant oldItem; // ITEMID and SUM as loaded
    QVariant oldSum;
};

struct DeprecDocument {
    qint64 id = -1;
    QVariant ENTRYNO;
    QString DOCNO;
    QString DOCDATE;            // stored date text
    bool entryNoPreset = false; // a new document's number came from SETTINGS
    std::vector<DeprecRow> rows;

    // Sum of the rows not deleted, at the cent; 0 when empty.
    double total() const;
};

class DeprecDocStore {
public:
    explicit DeprecDocStore(const QSqlDatabase &db) : m_db(db) {}

    // A new document: numbered from SETTINGS when automatic numbering is on,
    // dated today. False (error()) when SETTINGS could not be read.
    bool prepareNew(DeprecDocument &doc);
    // Header and rows of a stored document; false (error()) when it did not read.
    bool load(qint64 id, DeprecDocument &doc);
    // The asset's name, accounts, department and project; false when no such asset.
    struct AssetDefaults {
        QVariant NAME, SACCOUNT, CACCOUNT, DEPARTMENTID, PROJECTID;
    };
    bool assetDefaults(const QVariant &code, AssetDefaults &out);

    // The first refusal of the editor's rules (its row an index into
    // doc.rows, -1 for the header), then of the cells as their editors take
    // them: accounts of the chart's detail accounts, departments and
    // projects of their lists (or as the stored row held them), amounts that
    // read and stay within the amount limit. Into *warnings, when given, what
    // the editor warns of before it or before the save: a later document
    // ("Hilisema seisuga saldod on olemas").
    std::optional<store::Refusal> check(const DeprecDocument &doc, QStringList *warnings = nullptr) const;
    // The document's postings into entries (whose Load the caller did).
    static void buildPostings(const DeprecDocument &doc, Entries &entries);
    // Writes the document, its rows, the register and the entries in one
    // transaction; a document the check refuses is not written (error() is
    // the refusal; a warning does not stop the save), nor a stored one that
    // is no longer there ("Dokument N puudub"), nor one with a stored row
    // to delete or change that is gone (store::kChangedMeanwhile). On
    // success doc.id is the stored id; on failure nothing is written, doc.id
    // is as it was and error() says why.
    bool save(DeprecDocument &doc);

    QString error() const { return m_error; }

private:
    // The writes of save, in its transaction.
    bool write(DeprecDocument &work) const;
    // The rows by their states through store::RowWriter, each moving its
    // asset; storedDate is the date the stored document had (a new one's own).
    bool writeRows(sql::Query &q, const DeprecDocument &work, const QString &storedDate) const;

    QSqlDatabase m_db;
    QString m_error;
};

// Deletes the latest depreciation document, taking its amounts off the assets
// and setting each asset's LASTCALCDATE back to the date it held before the
// document (kept with its row; for a row stored without it, the asset's
// latest earlier depreciation document), as the editor's save sets it back
// for a row taken off, so that running the month again books the same. A refusal is the text to show; empty with false on a
// database error.
struct DeleteOutcome {
    bool deleted = false;
    QString refusal; // "Kustutada saab vaid kõige hilisemat dokumenti"
    QString error;
};
DeleteOutcome deleteLatestDepreciationDoc(const QSqlDatabase &db, qint64 id);
// The rule the delete runs first, for a list to ask before it deletes: the
// refusal, or the error when the document is not there or does not read
// (which refuses too); deleted is false, and both texts empty when the
// document may be deleted.
DeleteOutcome depreciationDeleteRefusal(const QSqlDatabase &db, qint64 id);

// Whether an account field holds a code. A depreciation row posts its amount
// to both of its accounts, so a row (or an asset in the run) needs both.
bool hasAccount(const QVariant &account);
// The refusal of a row without both accounts, naming its asset code.
QString missingAccountsText(const QString &code);

// Money: the amount rounded to cents, as the value a cell or row stores.
QVariant centsValue(const QVariant &amount);
