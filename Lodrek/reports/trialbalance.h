#pragma once

// The trial balance ("Käibeandmik") as figures: the data step reads the
// accounts and the raw debit and credit sums of the opening balance and of
// the period's turnover (per itemisation key when asked), and the
// computation forms each printed line (the account's side, running balance
// by date, roll-up of every code that begins with the account's), the
// omission of empty lines and the totals.

#include "reports/coderollup.h"
#include "reports/statements.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Itemisation of the trial balance: the switch's cases in order.
enum class TbSpecify { None = 0, Date = 1, Invoice = 2, Client = 3, Department = 4, Project = 5 };

struct TrialBalanceOptions {
    QDate from; // null: no start, so no opening balance
    QDate to;   // null: no end
    // The account filter as typed: the accounts whose code begins with it;
    // "*" and "?" stand for any run of characters and any one character.
    QString account;
    QString client, department, project; // exact codes; empty for any
    bool noClosingEntries = false;       // leaves "J" entries out of the turnover
    TbSpecify specify = TbSpecify::None;
};

// Raw sums of one account and key (NULL read as 0), exact: a line's
// balances are made of them and rounded once, as it is printed.
struct TbSums {
    MoneySum openD, openC, turnD, turnC;
    TbSums &operator+=(const TbSums &o)
    {
        openD += o.openD;
        openC += o.openC;
        turnD += o.turnD;
        turnC += o.turnC;
        return *this;
    }
};

// The sums of one account by itemisation key, keys in text order with the
// empty key (the unitemised part) first.
struct TbGroups {
    std::map<QString, TbSums> byKey;
    TbGroups &operator+=(const TbGroups &o)
    {
        for (const auto &[key, sums] : o.byKey)
            byKey[key] += sums;
        return *this;
    }
};

struct TbAccount {
    QString code;
    QString name;    // null when the account has no name
    QString dc;      // "D" debit side; anything else counts as credit side
    QString rowType; // "A" detail account, "S" sum account
};

// The account's cell of its lines: its code, a blank and its name; empty
// when it has no name.
QString TbAccountCell(const TbAccount &account);

// What the data step gathers.
struct TrialBalanceData {
    TrialBalanceOptions options;
    QList<TbAccount> accounts; // in code order
    CodeRollup<TbGroups> sums; // by account code, finished
};

// The data step, the entry rows read in slices. Progress: three steps.
ReportOutcome LoadTrialBalance(const QSqlDatabase &db, const TrialBalanceOptions &options, const ReportStep &step,
                               TrialBalanceData &data, QString *error, const EntrySlicing &slicing = {});

// One printed line; amounts rounded to cents.
struct TbLine {
    QString account;     // the code
    QString accountCell; // code, a blank and the name; empty when the name is
    QString key;         // the itemisation key as read ("" for none)
    QString keyCell;     // the itemisation cell as printed
    double openD = 0, openC = 0, turnD = 0, turnC = 0, closeD = 0, closeC = 0;
};

struct TrialBalance {
    QList<TbLine> lines;
    // The totals line, rounded: opening debit and credit, turnover debit and
    // credit, closing debit and credit. Each detail account's own amounts
    // count once, whatever other accounts' codes begin with its code.
    double openD = 0, openC = 0, turnD = 0, turnC = 0, closeD = 0, closeC = 0;
};

// The lines and totals. clientName gives the itemisation cell of a client
// code ("" when unknown, then the code itself is printed).
TrialBalance ComputeTrialBalance(const TrialBalanceData &data, const std::function<QString(const QString &)> &clientName = {});

// The same in bounded pieces, in order: the lines account after account, the
// totals added up beside them. A piece stops after so many lines made or
// sums read (an account's own sums for the totals, the sums rolled up into
// its lines), within an account too, so that no piece's work grows with the
// books, however many keys one account or one branch of accounts carries.
// The lines and totals are those of ComputeTrialBalance to the bit.
class TrialBalanceCursor {
public:
    // Reads data, which must stay where it is while the cursor works.
    explicit TrialBalanceCursor(const TrialBalanceData &data, std::function<QString(const QString &)> clientName = {});
    // Takes data and lets go of each code's sums, in pieces as well, once
    // no account still to come rolls them up: nothing of it is left to free
    // in one go at the end.
    explicit TrialBalanceCursor(TrialBalanceData &&data, std::function<QString(const QString &)> clientName = {});
    ~TrialBalanceCursor();
    TrialBalanceCursor(const TrialBalanceCursor &) = delete;
    TrialBalanceCursor &operator=(const TrialBalanceCursor &) = delete;

    // The next lines: at most maxLines, after at most about maxSums sums
    // read or let go; at least one of them a call.
    QList<TbLine> next(qsizetype maxLines, qsizetype maxSums);
    // The first n lines are made but not handed out: they were given before.
    void skipLines(qsizetype n) { m_skip = n; }
    // Every line made (and, of data taken, every sum let go).
    bool atEnd() const;
    // The totals line; whole once atEnd().
    TrialBalance totals() const;
    // The work done, for tests: the sums read or let go so far; of data
    // taken, the sums not yet let go.
    qint64 sumsRead() const { return m_sumsRead; }
    qint64 sumsHeld() const { return m_sumsHeld; }

private:
    using Keys = std::map<QString, TbSums>;
    enum class Phase { Start, Totals, Lines };
    // One code's sums under the account's code, from the key at.
    struct Source {
        Keys::const_iterator at, end;
        qsizetype order; // of its code: equal keys add up in code order
    };
    // The heap's order: the source of the least key first, of equal keys the
    // one of the lower code.
    static bool comesAfter(const Source &a, const Source &b);
    // Sets up the account m_account for its phases.
    void beginAccount();

    std::unique_ptr<TrialBalanceData> m_owned; // data taken
    const TrialBalanceData &m_data;
    std::function<QString(const QString &)> m_clientName;
    // Of data taken: by code (in the roll-up's order), the last account
    // that rolls it up (-1: none); the codes whose sums are to go.
    std::vector<qsizetype> m_lastUse;
    std::vector<qsizetype> m_release;
    qsizetype m_account = 0;
    Phase m_phase = Phase::Start;
    // The account's own sums, for the totals.
    const Keys *m_own = nullptr;
    Keys::const_iterator m_ownAt;
    // The sums of every code under the account's, merged key by key as the
    // lines are made: a heap, the least key (then code) first.
    std::vector<Source> m_sources;
    // The running balance through the keys.
    bool m_firstKey = true;
    MoneySum m_carried;
    // The totals: each detail account's own amounts once.
    QSet<QString> m_counted;
    MoneySum m_t[6];
    qint64 m_sumsRead = 0;
    qint64 m_sumsHeld = 0;
    qsizetype m_skip = 0;
};

// The trial balance read and made in steps, for a window that shows its
// first page while the period is still read: each step reads one slice of
// the entry rows (EntrySlicing's size), or makes a bounded piece of the
// lines once every sum is read (TrialBalanceCursor). Itemised by date, the
// first account's lines come as the period is read, date after date through
// the date index, each once no row of its date is still to come: its
// branch's sums of a date are added up as the rows are read. The lines and
// totals are those of ComputeTrialBalance to the bit; the books are marked
// at begin and compared after the last slice, a write meanwhile failing
// the report ("Kanded muutusid aruande koostamise ajal").
class TrialBalanceReading {
public:
    using ClientName = std::function<QString(const QString &)>;
    TrialBalanceReading(const QSqlDatabase &db, const TrialBalanceOptions &options, const EntrySlicing &slicing = {},
                        ClientName clientName = {});
    ~TrialBalanceReading();
    TrialBalanceReading(const TrialBalanceReading &) = delete;
    TrialBalanceReading &operator=(const TrialBalanceReading &) = delete;

    // Reads the accounts and the opening document and marks the books.
    ReportOutcome begin(QString *error);
    // Reads the next slice of the entry rows, or ends the part of the read
    // whose slices are all read (then partsRead() grows), or, after the last
    // part, compares the books with their mark and gathers the sums
    // (isRead()).
    ReportOutcome readSlice(QString *error);
    int partsRead() const { return m_partsRead; }
    bool isRead() const { return m_read; }
    // The options and the accounts from begin on; once read, the sums too.
    const TrialBalanceData &data() const { return m_data; }
    // The data once read, taken: the lines are then no longer made here.
    TrialBalanceData takeData() { return std::move(m_data); }

    // The next lines, at most maxLines: while the period is read, those of
    // the first account that are known, else the next slice is read; then
    // the cursor's (maxSums as TrialBalanceCursor::next takes it).
    ReportOutcome next(QList<TbLine> &lines, qsizetype maxLines, qsizetype maxSums, QString *error);
    bool atEnd() const;
    // The totals line; whole once atEnd().
    TrialBalance totals() const;

private:
    struct Part;
    bool readPartSlice(const Part &part, const sql::Expr &cond, QString *error);
    // Adds a grouped read's row (account, key, sums), or an account's sums
    // of the part's amounts under key; false when a sum does not read.
    bool addRow(const Part &part, sql::Query &q);
    bool addSums(const Part &part, const QString &account, const QVariant &key, const MoneySum *sums);
    // The first account's lines the read has made known, up to maxLines.
    void leadLines(QList<TbLine> &lines, qsizetype maxLines);

    QSqlDatabase m_db;
    ClientName m_clientName;
    EntrySliceReader m_reader;
    TrialBalanceData m_data;
    std::vector<Part> m_parts;
    size_t m_part = 0;
    bool m_partOpen = false;
    int m_partsRead = 0;
    bool m_read = false;
    // The sums read so far per account, then key.
    AccountSums<std::map<QString, TbSums>> m_sums;
    // The first account's lines while the period is read: its branch's sums
    // per date not yet made a line, the greatest date read, the running
    // balance; whether they still come so (the rows by the date index, dates
    // in one order with the lines').
    bool m_leading = false;
    // The first account's code, when the opening of its branch is read
    // apart from the other accounts'.
    QString m_branch;
    std::map<QString, TbSums> m_leadSums;
    QString m_leadTo;
    bool m_leadFirst = true;
    MoneySum m_leadCarried;
    qsizetype m_leadGiven = 0;
    std::unique_ptr<TrialBalanceCursor> m_cursor;
};

// The heading of the itemisation column ("Kuupäev", "Dok nr", "Klient",
// "Osakond", "Projekt"); empty for none.
QString TbSpecifyTitle(TbSpecify specify);
