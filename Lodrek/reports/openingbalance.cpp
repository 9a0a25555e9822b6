#include "reports/openingbalance.h"

#include "data/schema.h"
#include "data/values.h"

bool FindOpeningDocument(const QSqlDatabase &db, const QDate &start, OpeningDocument &doc, QString *error)
{
    return FindOpeningDocument(db, col::ACCOUNTINITLIST, SqlDateText(start), doc, error);
}
