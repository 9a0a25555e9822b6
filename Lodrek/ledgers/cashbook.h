#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// The cash book of one cash account: the cash receipts ("H") and payments
// ("G") whose header account is that account, between its balance before the
// period ("Algsaldo") and after it ("Lõppsaldo"), with their totals
// ("Kokku"). It reads document headers, not entries: other documents on the
// account take no part. The balance before the period is the account's
// debit minus credit in the opening-balance document in force for the start,
// plus the receipts and minus the payments after that document's date and
// before the start. Sums are of the unrounded amounts; each printed amount is
// rounded once.
class CashBook {
public:
    explicit CashBook(const QSqlDatabase &company) : m_company(company) {}

    // Builds the page header and the body. step() after each stage (five
    // with a start date, four without); false from it cancels. False when
    // cancelled or on a database error (error()).
    bool Build(const QDate &from, const QDate &to, const QString &account, const QString &periodLine, QString &header,
               QString &body, const std::function<bool()> &step);

    QString error() const { return m_error; }

private:
    bool fail(const QString &error);

    QSqlDatabase m_company;
    QString m_error;
};
