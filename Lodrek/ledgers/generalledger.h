#pragma once

#include "data/sql.h"
#include "ledgers/ledgerheader.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTypeInfo>
#include <functional>
#include <optional>

// What a ledger or day book run reads from its panel: the period (either
// date may be null), the exact codes it is narrowed to ("" for all) and the
// names printed beside codes.
struct LedgerInputs {
    QDate from;
    QDate to;
    QString account;
    QString department;
    QString project;
    LedgerNames names = {};
};

// Where a ledger's rows are exact codes: ACCOUNT, DEPARTMENTID and
// PROJECTID equal to the codes that are set.
sql::Expr ledgerCodeCondition(const LedgerInputs &in);
// The same within the period: TRDATE from the start to the end, where set.
sql::Expr ledgerPeriodCondition(const LedgerInputs &in);
// The entry rows where cond holds, document by document (DOCID), each
// document's rows in their ID order: DOCID, DOCTYPE, ENTRYNO, DOCNO, TRDATE,
// ACCOUNT, DSUM, CSUM, CLIENTID, DEPARTMENTID, PROJECTID.
sql::Select entryRowsByDocument(const sql::Expr &cond);

// A computation that reads company data; a failure keeps the database's
// error text.
class LedgerReader {
public:
    QString error() const { return m_error; }

protected:
    explicit LedgerReader(const QSqlDatabase &company) : m_company(company) {}
    bool fail(const QString &error);

    QSqlDatabase m_company;
    QString m_error;
};

// A computation that gathers company data into a panel's scratch tables and
// writes its document from them.
class ScratchLedger : public LedgerReader {
protected:
    ScratchLedger(const QSqlDatabase &company, const QSqlDatabase &scratch) : LedgerReader(company), m_scratch(scratch) {}
    // Inserts every remaining row of rows (its first `columns` values, in
    // order) with the scratch statement insertText; false at the first
    // failure to read or write (error()).
    bool copyRows(sql::Query &rows, const QString &insertText, int columns);

    QSqlDatabase m_scratch;
};

// One posting line of the general ledger: the entries of one document on one
// account with one entry number, client, department and project, summed in
// their ID order. The number, date and type are those of the first of them.
struct LedgerPosting {
    std::optional<qint64> entryNo;
    QString docNo;
    QString date; // stored date text
    QString docType;
    std::optional<double> debit; // none when no entry of the line has one
    std::optional<double> credit;
    QString client; // codes
    QString department;
    QString project;
};
// Its members move as bytes: a list of lines grows without copying them.
Q_DECLARE_TYPEINFO(LedgerPosting, Q_RELOCATABLE_TYPE);

// One account block of the general ledger, amounts unrounded.
struct LedgerAccount {
    QString account;
    QString name;       // from the chart; the code itself when the chart lacks the account or its name
    QString dc;         // the normal side from the chart, "D" or "C"; "" when none
    double opening = 0; // the balance before the period, debit minus credit
    // The period's turnover: the sums of the listed postings.
    double debit = 0;
    double credit = 0;
    // The postings listed: those of which an amount rounds to a cent or more,
    // by entry number (none first), date and document.
    QList<LedgerPosting> postings;

    double closing() const { return opening + debit - credit; }
};
Q_DECLARE_TYPEINFO(LedgerAccount, Q_RELOCATABLE_TYPE);

// The general ledger: per account the balance before the period, every
// posting of the period, the turnover and the closing balance.
//
// Load reads and computes the account blocks; the document is printed from
// them. The balance before the period is the opening balance document in
// force for the start (the latest dated before it, the lowest ID on a shared
// date) plus the entries after its date and before the start; without a
// start there is none. Postings are summed per account, document, entry
// number, client, department and project, so two documents never merge into
// one line. An account is listed when its balance before the period rounds
// to a cent or more or a posting of it is listed.
class GeneralLedger : public LedgerReader {
public:
    explicit GeneralLedger(const QSqlDatabase &company) : LedgerReader(company) {}

    // The listed accounts in code order. step() advances the progress three
    // times; false from it cancels. False when cancelled or on a database
    // error (error()); accounts then holds nothing.
    bool Load(const LedgerInputs &in, const std::function<bool()> &step, QList<LedgerAccount> &accounts);

    // The page header: title, period line, account/department/project
    // filter lines and the column heading.
    static QString Header(const QString &periodLine, const LedgerInputs &in);
    static QString BodyStart();
    // Appends the body rows of the accounts (each block followed by an empty
    // row) to body.
    static void AppendRows(const QList<LedgerAccount> &accounts, const LedgerNames &names, QString &body);
    static QString BodyEnd();

private:
    bool Read(const LedgerInputs &in, const std::function<bool()> &step, QList<LedgerAccount> &accounts);
};
