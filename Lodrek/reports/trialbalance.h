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
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <map>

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

// Raw sums of one account and key (NULL read as 0).
struct TbSums {
    double openD = 0, openC = 0, turnD = 0, turnC = 0;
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
// The same in parts: the totals alone (no lines), and the lines of the
// accounts data.accounts[first, last).
TrialBalance TrialBalanceTotals(const TrialBalanceData &data);
QList<TbLine> TrialBalanceLines(const TrialBalanceData &data, qsizetype first, qsizetype last,
                                const std::function<QString(const QString &)> &clientName = {});

// The heading of the itemisation column ("Kuupäev", "Dok nr", "Klient",
// "Osakond", "Projekt"); empty for none.
QString TbSpecifyTitle(TbSpecify specify);
