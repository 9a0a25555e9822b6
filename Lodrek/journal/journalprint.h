#pragma once

#include "journal/accountinit.h"
#include "journal/journalstore.h"

#include <QString>
#include <functional>

class OrgRecord;

// The printed journal voucher (both types print as "Memoriaalorder") and the
// printed opening-balance document, as QTF; every data text escaped. Rows
// marked for deletion are left out.
QString journalVoucherQtf(const JournalDocument &doc, const OrgRecord &org);

// name(account) and clientName(client) give the names the look-up lists
// hold; the code itself when they hold none.
QString accountInitQtf(const AccountInitDocument &doc, const std::function<QString(const QString &)> &accountName,
                       const std::function<QString(const QString &)> &clientName);
