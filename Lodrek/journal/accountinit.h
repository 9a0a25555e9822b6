#pragma once

#include "documents/storecheck.h"
#include "journal/ledgerrow.h"
#include "journal/storehelpers.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// Account opening balances: one ACCOUNTINITLIST row per date with its
// ACCOUNTINITDATA rows, each an account with a debit and a credit and the
// dimensions the account asks for. The ledger reads a document as the
// balances at its date.

using AccountInitRow = LedgerRow;

struct AccountInitDocument {
    qint64 id = -1;
    QDate date;
    std::vector<AccountInitRow> rows;

    bool isNew() const { return id < 0; }
};

// The writer of ACCOUNTINITDATA rows, their values in the order DOCID,
// ACCOUNT, DSUM, CSUM, DEPARTMENTID, PROJECTID, CLIENTID.
journal::LedgerRowWriter accountInitRows(const QSqlDatabase &db);

// Credit minus debit of the live rows, each cell rounded to cents and added
// in whole cents: 0 when the document balances.
double accountInitTotal(const std::vector<AccountInitRow> &rows);

class AccountInitStore {
public:
    explicit AccountInitStore(const QSqlDatabase &db);

    std::optional<AccountInitDocument> load(qint64 id, QString *error = nullptr) const;

    // The first refusal in rule order (its row an index into doc.rows), and
    // into *warnings, when given, what the editor warns of before it: a
    // later document, unbalanced amounts. Two documents never share a date:
    // a moved document is refused like a new one. The cells are taken as
    // their editors take them: codes of their lists (a detail account, or
    // what the stored row held), amounts that read and stay within the
    // amount limit.
    std::optional<store::Refusal> check(const AccountInitDocument &doc, QStringList *warnings = nullptr) const;

    // Writes the document and its rows in one transaction; a document the
    // check refuses is not written (*error is the refusal; a warning does not
    // stop the save). On success doc mirrors what is stored, on failure
    // nothing is written and doc is as it was.
    bool save(AccountInitDocument &doc, QString *error = nullptr);
    bool remove(qint64 id, QString *error = nullptr);

private:
    // The writes of save, in its transaction: work as it is then stored.
    bool write(AccountInitDocument &work) const;

    QSqlDatabase m_db;
};
