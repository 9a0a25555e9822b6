#pragma once

// The printouts of the financial statements and the trial balance: one page
// header and one body in QTF each, from the figures of statements.h and
// trialbalance.h. Every text from the database goes through qtfEscape.

#include "reports/statements.h"
#include "reports/trialbalance.h"

#include <QString>

// The period and filter lines of a page header, already in QTF.
struct HeaderLines {
    QString company; // the company name (escaped here)
    QString period;  // "Periood: ... &" or empty (ReportFrame::periodLine)
    QDate from, to;  // for the balance sheet's column titles
};

QString BalanceSheetHeader(const HeaderLines &h);
QString BalanceSheetBody(const StatementResult &r);

// department and project: code and name of each given filter (empty code: none).
struct CodeFilter {
    QString label; // "Osakond", "Projekt", "Konto", "Klient" (translated)
    QString code;
    QString name;
};
QString IncomeStatementHeader(const HeaderLines &h, const QList<CodeFilter> &filters);
QString IncomeStatementBody(const StatementResult &r);

QString CashFlowHeader(const HeaderLines &h);
QString CashFlowBody(const StatementResult &r);

// The code "w" of the trial balance's columns (see qtfWidest), for its
// heading's table and its body's, from what is known before the sums are
// read (the options and the accounts): the accounts' cells, the dates of
// lines itemised by date, and in each column of figures the largest amount
// the books take, as the ledgers state theirs.
QString TrialBalanceColumns(const TrialBalanceData &data);
QString TrialBalanceHeader(const HeaderLines &h, const QList<CodeFilter> &filters, TbSpecify specify,
                           const QString &columns = QString());
QString TrialBalanceBody(const TrialBalance &tb, const QString &columns = QString());
// The same in parts: the start, the rows of the lines (in as many calls as
// wanted), the end with the totals.
QString TrialBalanceBodyStart(const QString &columns = QString());
void AppendTrialBalanceRows(const QList<TbLine> &lines, QString &body);
QString TrialBalanceBodyEnd(const TrialBalance &tb);
