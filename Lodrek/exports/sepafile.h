#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// The SEPA credit-transfer file (ISO 20022 pain.001.001.03) of the bank
// payment orders marked for payment: one payment block per order.

// One bank payment order read for the export, with its client's data.
struct SepaPayment {
    qint64 id = 0; // DOCHEADER row
    QString docNo;
    QString docDate; // stored date text
    QString clientId;
    QString name; // the client's
    QString countryCode;
    QString city;
    QString bank;      // the client's bank identifier code
    QString accountNo; // the client's IBAN, without blanks
    QString address;
    QString refNo;    // the order's reference, else the client's
    qint64 cents = 0; // the order's amount in cents
    QString info;     // remittance text: the order's text and its rows' descriptions
};

// The paying side: the chosen bank account and the company.
struct SepaDebtor {
    QString accountNo; // IBAN
    QString bank;      // bank identifier code
    QString name;      // the company's name
    QString countryCode;
    QString currency;
};

// "2015-07-31T14:05:09": local date and time, no fraction, no zone.
QString SepaDateTimeText(const QDateTime &when = QDateTime::currentDateTime());
// The five XML characters as entities, "&" first.
QString XmlEscape(const QString &text);

// Data text as the file carries it: characters outside windows-1252 become
// "?", line breaks blanks, other control characters are dropped, and the text
// is cut to maxLength characters (0: no limit).
QString SepaText(const QString &text, int maxLength = 0);

// The schema's forms. An IBAN is checked without blanks and upper-cased
// (NormalizeIban), with its check digits.
QString NormalizeIban(const QString &text);
bool IsValidIban(const QString &iban);
bool IsValidBic(const QString &bic);
bool IsValidCountryCode(const QString &code);
bool IsValidCurrencyCode(const QString &code);

// "1234.50" of an amount in cents (non-negative).
QString SepaAmountText(qint64 cents);

// The file's bytes: UTF-8 with a byte-order mark, CR LF after every line, a
// TAB per nesting level.
QByteArray SepaDocument(const QList<SepaPayment> &payments, const SepaDebtor &debtor, const QString &creationTime);
// The same made in parts of kSepaSliceBlocks payment blocks, poll() called
// between two (false from it cancels: false, bytes empty).
inline constexpr qsizetype kSepaSliceBlocks = 200;
bool SepaDocumentInParts(const QList<SepaPayment> &payments, const SepaDebtor &debtor, const QString &creationTime,
                         const std::function<bool()> &poll, QByteArray &bytes);
