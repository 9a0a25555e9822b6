#pragma once

#include "data/sql.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// What a ledger or day book run reads from its panel: the period (either
// date may be null) and the exact codes it is narrowed to ("" for all).
struct LedgerInputs {
    QDate from;
    QDate to;
    QString account;
    QString department;
    QString project;
};

// Where a ledger's rows are exact codes: ACCOUNT, DEPARTMENTID and
// PROJECTID equal to the codes that are set.
sql::Expr ledgerCodeCondition(const LedgerInputs &in);

// A computation that gathers company data into a panel's scratch tables and
// writes its document from them; a failure keeps the database's error text.
class ScratchLedger {
public:
    QString error() const { return m_error; }

protected:
    ScratchLedger(const QSqlDatabase &company, const QSqlDatabase &scratch) : m_company(company), m_scratch(scratch) {}
    bool fail(const QString &error);
    // Inserts every remaining row of rows (its first `columns` values, in
    // order) with the scratch statement insertText; false at the first
    // failure to read or write (error()).
    bool copyRows(sql::Query &rows, const QString &insertText, int columns);

    QSqlDatabase m_company;
    QSqlDatabase m_scratch;
    QString m_error;
};

// The general ledger: per account the balance before the period, every
// posting of the period, the turnover and the closing balance.
//
// Load gathers the data into the panel's scratch tables; Body writes the
// account blocks from them. The balance before the period is the opening
// balance document in force for the start (the latest dated before it, the
// lowest ID on a shared date) plus the entries after its date and before the
// start; without a start there is none. Postings are summed per account,
// document, entry number, client, department and project, so two documents
// never merge into one line.
// One account block's figures, debit minus credit: the balance before the
// period, the period's debit and credit turnover and the closing balance.
struct LedgerAccountFigures {
    QString account;
    double opening = 0;
    double debit = 0;
    double credit = 0;
    double closing = 0;
};

class GeneralLedger : public ScratchLedger {
public:
    GeneralLedger(const QSqlDatabase &company, const QSqlDatabase &scratch);

    static QStringList createStatements();
    static QStringList tables();

    // Fills the scratch tables (expected empty), in one transaction. step()
    // advances the progress three times; false from it cancels. False when
    // cancelled or on a database error (error()).
    bool Load(const LedgerInputs &in, const std::function<bool()> &step);
    // The body rows (account blocks, each followed by an empty row), for the
    // body table of the ledger; the figures of each block printed, when asked
    // for. False on a database error.
    bool Body(QString &rows, QList<LedgerAccountFigures> *figures = nullptr);

    // The page header: title, period line, account/department/project
    // filter lines and the column heading.
    static QString Header(const QString &periodLine, const LedgerInputs &in);
    static QString BodyStart();
    static QString BodyEnd();
};
