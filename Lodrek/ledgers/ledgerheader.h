#pragma once

#include "core/namefinder.h"
#include "data/centsums.h"
#include "data/largestamount.h"
#include "data/sql.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// The page header every ledger and register prints, in this order: the
// company name, the page line "Leht: n/N" on the right, the bold title, then
// in the filter block the period line and one line per filter that is set,
// and last the column heading table. Data texts (company name, codes, names)
// are escaped here; the captions and the heading are the report's own QTF.

// One filter line: "caption: code name", or "caption: code" without a name.
struct HeaderFilter {
    QString caption;
    QString code;
    QString name;
};

// The names the printouts show beside codes, one finder per kind; a panel
// fills them from the company's look-up lists. A kind without a finder
// prints each code in place of its name.
struct LedgerNames {
    NameFinder account;
    NameFinder client;
    NameFinder department;
    NameFinder project;
};

// The filter line of a code field: the name is the one names gives code,
// else the code itself. No filter (an empty caption) when code is empty.
HeaderFilter codeFilter(const char *caption, const QString &code, const NameFinder &names);

// periodLine is the frame's period line ("" when no date is set). The filter
// block closes with "]&" before a column heading and with "]" without one.
QString ledgerPageHeader(const char *title, const QString &periodLine, const QList<HeaderFilter> &filters,
                         const QString &columnHeading);

// Values of the ledgers' figures as read: an amount or an entry number, none
// for a Null value.
std::optional<double> amountOf(const QVariant &value);
std::optional<qint64> entryNoOf(const QVariant &value);

// Texts of the documents' cells: an entry number ("" when there is none); an
// amount in the money format ("" when there is none). Neither is escaped.
QString entryNoText(std::optional<qint64> entryNo);
QString amountCell(std::optional<double> amount);
// An exact sum's cell: rounded once; empty when nothing was added.
QString amountCell(const MoneySum &amount);

// The display text of a stored date and the name of a document type, each
// made once per distinct value: a long ledger repeats them on many lines.
class CellTexts {
public:
    const QString &date(const QString &stored);
    const QString &docType(const QString &letter);

private:
    QHash<QString, QString> m_dates;
    QHash<QString, QString> m_docTypes;
};

// ---- the widest texts of a report's columns (the table code "w") ----

// The values `column` of `table` holds (NULL left out), each once, read
// through the column's index one value at a time; codes is left empty past
// `most` values. False on a database error (q.error()).
bool distinctCodes(sql::Query &q, const SqlId &table, const SqlId &column, int most, std::optional<QStringList> &codes);
