#pragma once

#include "data/codecolumns.h"
#include "data/globals.h"

#include <QString>
#include <gtest/gtest.h>

// Books another tool wrote, taken in as the program takes them as they first
// open or come in by any way (spellBooksCodes, the step of
// bringBooksToProgramForm, companies/programform.h), with the company
// connection closed meanwhile and opened again when it was open. A test that
// writes codes as another tool stores them calls this before the program
// reads them for work.
inline void takeInBooks(const QString &file)
{
    const bool wasOpen = companyDb().isOpen();
    if (wasOpen)
        closeCompanyDb();
    const CodeSpelling taken = spellBooksCodes(file, true);
    EXPECT_FALSE(taken.refused()) << taken.status << " " << taken.clash.list.toStdString() << " "
                                  << taken.clash.code.toStdString();
    if (wasOpen) {
        ASSERT_TRUE(openCompanyDb(file));
    }
}
