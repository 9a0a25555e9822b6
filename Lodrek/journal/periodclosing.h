#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The period-closing document ("J") of a period: one row per income-statement
// account, department, project and client that brings the account's turnover
// of the period to zero, and one row on the result summary account carrying
// the result. Entries of closing documents never enter the sums, so a
// rebuild of unchanged books writes the same rows.
//
// Every account row is its group's net on the account's side ("D" accounts
// credit d - c, any other debit c - d, negative for a group on the other
// side): the exact sum of its entries, with as many decimals as they hold,
// so that nothing at all is left on a result account nor on any of its
// parts, and the next opening carries none of them. The balancing row is the
// exact sum of those rows, the profit the income statement rounds once to
// its "Kasum": the document's debits equal its credits exactly. (A sum of
// more digits than a double holds is written in as many rows as it takes.)
// Every row carries the header's entry number, type, document number and
// date (the period end), on a rebuild too.
class PeriodClosing {
public:
    explicit PeriodClosing(const QSqlDatabase &db);

    // The account the result goes to: of the accounts with both an income-
    // statement row and a balance row, the lowest code's balance row names it,
    // as the lowest-coded account on that balance row without an income-
    // statement row. nullopt when there is none or it cannot be read (then
    // *error holds the database's text).
    std::optional<QString> summaryAccount(QString *error = nullptr) const;

    // The refusal of a period, or "" when it may be closed.
    static QString checkPeriod(const QDate &start, const QDate &end);

    // Closing documents touching the period: the one with exactly this start
    // and end (lowest ID), and whether any other touches it.
    struct Existing {
        qint64 exactId = -1;
        bool touches = false;
    };
    std::optional<Existing> existing(const QDate &start, const QDate &end, QString *error = nullptr) const;

    struct Result {
        qint64 docId = -1;    // the document written, -1 when nothing was
        bool created = false; // a new header was inserted
    };
    // Writes (rebuildId < 0) or rebuilds (the document rebuildId, its rows
    // reused in ID order) the closing of [start, end] in one transaction. A
    // new period without income-statement entries writes nothing and takes no
    // number. False, with nothing written, at the first failed statement.
    bool run(const QDate &start, const QDate &end, const QString &summaryAccount, qint64 rebuildId, Result &result,
             QString *error = nullptr);

private:
    QSqlDatabase m_db;
};
