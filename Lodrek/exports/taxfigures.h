#pragma once

#include "data/centsums.h"
#include "reports/statements.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// The figures of the monthly tax report and of the "KMD INF" annex, read from
// the tax rows ("S") of the trade documents. Sales are sales invoices and
// stock issues, purchases purchase invoices and stock receipts; the period
// bounds the transaction date.

// A period as stored date texts; an empty text leaves that side open.
struct TaxPeriod {
    QString from;
    QString to;
};

enum class TaxSide { Sales, Purchases };

// One tax code's sums on one side, exact: rounded once, as printed.
struct TaxCodeSum {
    QString taxId;
    QString description; // of one of the code's rows
    MoneySum base;
    MoneySum tax;
};

// The tax rows of one side summed per tax code, ascending; nullopt when the
// read failed (*error holds the database's text).
std::optional<QList<TaxCodeSum>> readTaxCodeSums(const QSqlDatabase &db, const TaxPeriod &period, TaxSide side, QString *error);

// Both sides' sums per tax code, as of one moment of the books: each side's
// tax rows are read in slices of the date index of documents (about
// slicing.sliceRows rows; slicing.poll, when set, between two, false from it
// cancels), and summed in millionths, whole numbers, so that the sums do
// not depend on the slices. step() after the sales; false from it
// cancels. Failed with "Kanded muutusid aruande koostamise ajal" when the
// books were written meanwhile, or with the database's text.
struct TaxReportSums {
    QList<TaxCodeSum> sales;
    QList<TaxCodeSum> purchases;
};
ReportOutcome readTaxReportSums(const QSqlDatabase &db, const TaxPeriod &period, const ReportStep &step, TaxReportSums &sums,
                                QString *error, const EntrySlicing &slicing = {});

// The printed report "Maksude aruanne". The page header: company name, page
// numbers, title, the period line (QTF, "" for none) and the column titles.
QString taxReportHeaderQtf(const QString &companyName, const QString &periodLine);

// Exact: a total is printed as the sum of its rows' exact sums, rounded once.
struct TaxTotals {
    MoneySum base;
    MoneySum tax;
};
// One side's table: a row per tax code and its "Kokku" row; purchases are
// shown negated and close the table with the overall "Kokku" (sales minus
// purchases), to which each side adds its rows.
QString taxReportSideQtf(const QList<TaxCodeSum> &rows, TaxSide side, TaxTotals &overall);

// Called after each step of a long run; false when the user has cancelled.
using StepCallback = std::function<bool()>;

// The month's sales at one rate.
struct RateBase {
    std::optional<double> rate; // rounded to two decimals; none for a code without a rate
    qint64 cents = 0;           // taxable base
};

// The "KMD INF" annex of one month: header line, KMD2 summary, a line per
// sales invoice and rate ("A") of every client whose month reaches the
// threshold, a line per purchase invoice ("B") of every such supplier.
// windows-1252, lines separated by LF, none after the last. Read, computed
// and formatted in kKmdInfSteps steps (false from step() cancels); the month
// is read in slices of sliceDocuments documents and the clients' records,
// and the file's text made in parts, poll() called between two (false from
// it cancels). The reads are of one moment of the books: a write meanwhile
// fails the annex with "Kanded muutusid aruande koostamise ajal".
struct KmdInfResult {
    enum Status { Ok, Cancelled, Failed };
    Status status = Failed;
    QByteArray bytes;
    QString error; // the database's text when Failed
    // Sales the KMD2 line leaves out: it has fields for 20 and 9 per cent
    // only. Descending rate, a code without a rate last; no zero sums.
    QList<RateBase> outsideKmd2;
};
inline constexpr int kKmdInfSteps = 13;
// The documents of a slice of the annex's read: some milliseconds' reading.
inline constexpr int kKmdInfSliceDocuments = 250;
KmdInfResult buildKmdInf(const QSqlDatabase &db, const TaxPeriod &month, const QString &regNo, const StepCallback &step = {},
                         const StepCallback &poll = {}, int sliceDocuments = kKmdInfSliceDocuments);

// The question asked before an annex with sales outside KMD2 is written:
// each rate and its base, then "Kas jätkame?".
QString outsideKmd2Notice(const QList<RateBase> &sales);
