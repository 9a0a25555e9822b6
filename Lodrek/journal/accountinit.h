#pragma once

#include "journal/ledgerrow.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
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

// Credit minus debit of the live rows, each cell rounded to cents and added
// in whole cents: 0 when the document balances.
double accountInitTotal(const std::vector<AccountInitRow> &rows);

// One message of the check: a warning lets the save go on, a refusal stops it
// (with the row to put the cursor on, -1 for none).
struct AccountInitMessage {
    QString text;
    int row = -1;
    bool refuses = false;
};

class AccountInitStore {
public:
    explicit AccountInitStore(const QSqlDatabase &db);

    std::optional<AccountInitDocument> load(qint64 id, QString *error = nullptr) const;

    // The messages in rule order, ending at the first refusal. Two documents
    // never share a date: a moved document is refused like a new one. The
    // cells are taken as their editors take them: codes of their lists (a
    // detail account), amounts that read and stay within the amount limit.
    std::vector<AccountInitMessage> check(const AccountInitDocument &doc) const;

    // Writes the document and its rows in one transaction; a document the
    // check refuses is not written (*error is the refusal; a warning does not
    // stop the save). On success doc mirrors what is stored, on failure
    // nothing is written and doc is as it was.
    bool save(AccountInitDocument &doc, QString *error = nullptr);
    bool remove(qint64 id, QString *error = nullptr);

private:
    QSqlDatabase m_db;
};

// The next opening balances: those of the latest document before the date,
// plus the ledger's turnover after that document up to and including the
// date, per detail account and the dimensions the account keeps, netted to
// the account's side ("D" debit, any other credit) and rounded to cents.
class InitBalanceGenerator {
public:
    explicit InitBalanceGenerator(const QSqlDatabase &db);

    // The earliest document date not before date ("" for none).
    std::optional<QString> nextDate(const QDate &date, QString *error = nullptr) const;

    struct Result {
        qint64 docId = -1;    // the new document, -1 when there was nothing to write
        bool hadBase = false; // a document before the date was the base
        int rows = 0;
    };
    // Computes and writes in one transaction; false, with nothing written, at
    // the first failed statement.
    bool run(const QDate &date, Result &result, QString *error = nullptr);

    // The rows the run would write, without writing: (account, department,
    // project, client, debit, credit) in write order.
    struct Balance {
        QVariant ACCOUNT, DEPARTMENTID, PROJECTID, CLIENTID;
        double DSUM = 0;
        double CSUM = 0;
    };
    std::optional<std::vector<Balance>> compute(const QDate &date, bool *hadBase, QString *error = nullptr) const;

private:
    QSqlDatabase m_db;
};
