#pragma once

#include "exports/sepafile.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The data side of the SEPA export: the checks of the chosen bank account and
// the company, the orders marked for payment with their problems, and the
// writing of the file together with the orders' new payment state.

// The company bank account the orders are paid from.
struct SepaAccount {
    QString account;   // ledger account: the orders' header account
    QString accountNo; // IBAN
    QString bank;      // bank identifier code
};

// The first failing check of the paying side as its warning text, "" when
// all pass: the account number, the bank code, the company's country code and
// its currency, each present and of the file's form, and the company's name,
// which the file must carry with at least one character.
QString SepaDebtorProblem(const SepaAccount &account, const QVariant &name, const QVariant &countryCode,
                          const QVariant &currency);
// The paying side as the file writes it.
SepaDebtor SepaDebtorOf(const SepaAccount &account, const QVariant &name, const QVariant &countryCode, const QVariant &currency);

struct SepaOrders {
    QList<SepaPayment> payments; // in reading order (ascending id)
    QStringList problems;        // the error list's lines, in order
    bool readFailed = false;
    bool cancelled = false; // poll() said so; nothing else holds
    QString error;          // the database's text when readFailed
};
// The orders of a slice of the read: some milliseconds' reading and checking.
inline constexpr int kSepaSliceOrders = 1000;
// The bank payment orders marked for payment from account's ledger account,
// each with its client's data and remittance text, checked against the
// payment date (a stored date text). Read and checked in slices of
// sliceOrders orders, poll() called between two reads (false from it
// cancels); the reads are of one moment of the books, else the read fails
// with "Kanded muutusid aruande koostamise ajal".
SepaOrders ReadSepaOrders(const QSqlDatabase &db, const QString &account, const QString &paymentDate,
                          const std::function<bool()> &poll = {}, int sliceOrders = kSepaSliceOrders);

// The error list as rich text: one paragraph per problem.
QString SepaProblemsQtf(const QStringList &problems);

// Writes bytes to path and sets the orders' payment state to "0", both or
// neither: the orders are marked, in one transaction, only once the file is
// on disk; when that fails, the file that was at path before is put back
// byte for byte (or the new one removed when there was none). A failure at
// any step leaves path and the orders as they were.
// The file is written in parts (writeInParts, data/savefile.h), poll()
// called between two: false from it cancels (false, *error empty).
bool CommitSepaExport(const QSqlDatabase &db, const QString &path, const QByteArray &bytes, const QList<qint64> &ids,
                      QString *error, const std::function<bool()> &poll = {});
