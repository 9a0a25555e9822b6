#pragma once

#include "documents/numbering.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// The numbering row of SETTINGS (the one whose ID is 1) and the renumbering
// of the documents of a date range.
class EntryNumbering {
public:
    explicit EntryNumbering(const QSqlDatabase &db);

    std::optional<NumberingSettings> load(QString *error = nullptr) const;
    // Updates row 1, or inserts it with ID 1 when it is missing, so the
    // savers find it. On success settings.stored is set.
    bool save(NumberingSettings &settings, QString *error = nullptr);

    struct Renumbered {
        qint64 next = 0;   // the first number not used
        int documents = 0; // documents numbered
    };
    // In one transaction: every document, of any type, whose entries are
    // dated in [from, to] (its TRDATE; a depreciation document's DOCDATE), in
    // ID order, takes the next number from start, and each of its entry rows
    // is rewritten whole with it and its header's type, document number and
    // that date, its amounts rounded to cents (0 as NULL). Then row 1 takes
    // entryNo (raised to the next number when empty or below it), the next
    // number as AUTONOSTART and to as LASTDATE; without row 1 nothing is
    // inserted. False, with nothing written, at the first failed statement.
    bool renumber(const QDate &from, const QDate &to, qint64 start, const QVariant &entryNo, Renumbered &result,
                  QString *error = nullptr);

    // The renumbering's refusal, or "" when it may run.
    static QString check(const QVariant &start, const QDate &from, const QDate &to);

private:
    QSqlDatabase m_db;
};
