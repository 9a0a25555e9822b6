#pragma once

#include "journal/ledgerrow.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

// A journal voucher ("I") or a period-closing document ("J") in memory: the
// header and the entry rows exactly as the user typed them. Every row is one
// ENTRIES row; nothing is merged.

struct JournalRow : LedgerRow {
    QVariant IDOCNO;
};

struct JournalDocument {
    qint64 id = -1;
    QString docType;  // "I" or "J"
    QVariant ENTRYNO; // 64-bit number or Null
    QVariant DOCNO;
    QDate date;       // the one date the editor shows: TRDATE
    QVariant DOCDATE; // as stored; a period closing keeps its start here
    QVariant INFO;
    bool entryNoPreset = false; // a new document's number came from SETTINGS
    std::vector<JournalRow> rows;

    bool isNew() const { return id < 0; }
};

// Debit and credit of the live rows, each cell rounded to cents first and
// added in whole cents; the balance (debit - credit) and the total the editor
// shows: the debit while the document balances, else 0.
struct JournalTotals {
    qint64 debitCents = 0;
    qint64 creditCents = 0;
    double debit = 0;
    double credit = 0;
    double balance = 0;
    double sum = 0;
};
JournalTotals journalTotals(const std::vector<JournalRow> &rows);

// An amount cell as stored: rounded to cents, an empty cell Null (a typed 0 stays 0).
QVariant journalAmount(const QVariant &cell);
