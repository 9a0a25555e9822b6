#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// The next opening balances: those of the latest document before the date,
// plus the ledger's turnover after that document up to and including the
// date, per detail account and the dimensions the account keeps, netted to
// the account's side ("D" debit, any other credit; negative for a part on
// the other side). The opening balances: the accounts' figures are the parts
// of its total, the books' exact total rounded once (OpeningFigures), so
// that each account opens within a cent of its balance as the reports print
// it, the exact sum rounded once, and at that figure whenever the figures
// already balance or its sum is whole cents. An account's rows are the
// parts of its figure (RoundedParts); a part of 0,00 is left out.
class InitBalanceGenerator {
public:
    explicit InitBalanceGenerator(const QSqlDatabase &db);

    // The earliest document date not before date ("" for none).
    std::optional<QString> nextDate(const QDate &date, QString *error = nullptr) const;

    struct Result {
        qint64 docId = -1;    // the new document, -1 when there was nothing to write
        bool hadBase = false; // a document before the date was the base
        int rows = 0;
    };
    // Computes and writes in one transaction; false, with nothing written, at
    // the first failed statement.
    bool run(const QDate &date, Result &result, QString *error = nullptr);

    // The rows the run would write, without writing: (account, department,
    // project, client, debit, credit) in write order.
    struct Balance {
        QVariant ACCOUNT, DEPARTMENTID, PROJECTID, CLIENTID;
        double DSUM = 0;
        double CSUM = 0;
    };
    std::optional<std::vector<Balance>> compute(const QDate &date, bool *hadBase, QString *error = nullptr) const;

private:
    QSqlDatabase m_db;
};
