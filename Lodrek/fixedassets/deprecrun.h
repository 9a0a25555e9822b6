#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The monthly depreciation run: one new depreciation document up to a month's
// end for every asset with something left to depreciate.
class DepreciationRun {
public:
    explicit DepreciationRun(const QSqlDatabase &db) : m_db(db) {}

    // The checks before the run for an entered date (stored date text):
    // refusal "Lõpukuupäev peab olema kuu lõpukuupäev" or
    // "Selle kuupäevaga dokument on juba olemas"; warning
    // "Hilisema kuupäevaga saldod on juba olemas" (the run may go on).
    struct Check {
        QString refusal;
        QString warning;
        QString error; // a read failed
    };
    Check check(const QString &endDate);

    // Writes the document in one transaction. documentId is the new
    // document's id, -1 when no asset had anything to depreciate (then
    // nothing is written, the entry counter included). An asset with an
    // amount but without its expense or accumulated-depreciation account is
    // left out (its entries would be one-sided) and named in leftOut(). Each
    // row keeps the LASTCALCDATE its asset held before, for the delete. False
    // with error() on a database error; nothing is written then.
    bool run(const QString &endDate);
    qint64 documentId() const { return m_docId; }
    int rowCount() const { return m_rows; }
    QStringList leftOut() const { return m_leftOut; }
    QString error() const { return m_error; }

    // The closing message of a run that left assets out; empty when none.
    static QString leftOutMessage(const QStringList &codes);

private:
    QSqlDatabase m_db;
    qint64 m_docId = -1;
    int m_rows = 0;
    QStringList m_leftOut;
    QString m_error;
};
