#pragma once

// The company file fixture of tests/companies, with the progress windows of
// the shell's tasks put back after each test.

#include "companies/companyfiles.h"
#include "companies/companylistedit.h"
#include "shell/archiveprogress.h"
#include "shell/archiveprogress_fortests.h"

#include <gtest/gtest.h>

namespace companytest {

class ShellFolder : public InFolder {
protected:
    void TearDown() override
    {
        archiveprogress::setTestHook({});
        InFolder::TearDown();
    }

    // The file of the company listed n-th.
    static QString listedCompanyFile(int n) { return companyFileName(QString::asprintf("%04d", n)); }

    // Three companies listed, "Alfa", "Beeta" and "Gamma", of the template,
    // their own names "Firma 1" to "Firma 3".
    static void listThreeCompanies()
    {
        CompanyListEdit list;
        list.load();
        for (const char *name : {"Alfa", "Beeta", "Gamma"})
            list.setName(list.addRow(templateDb()), QString::fromLatin1(name));
        ASSERT_TRUE(list.save().warnings.isEmpty());
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(execSql(listedCompanyFile(i),
                                QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Firma %1')").arg(i)));
    }
};

} // namespace companytest
