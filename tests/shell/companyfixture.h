#pragma once

#include "data/globals.h"
#include "shell/companydata.h"
#include "support/tempcompany.h"

#include <gtest/gtest.h>
#include <memory>

// A copy of the small-company template opened as the company, its look-up
// lists and company record loaded as the program loads them. A fixture that
// adds to it calls SetUp first and TearDown last.
class TemplateCompanyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        company = std::make_unique<TempCompany>(QStringLiteral(LODREK_TEMPLATE_DIR "/naidis.db"));
        ASSERT_TRUE(company->ok());
        ASSERT_TRUE(openCompanyDb(company->path()));
        ASSERT_TRUE(LoadCompanyData());
    }
    // Closes the company; entry numbering, which a test may switch on for
    // the process, goes back off.
    void TearDown() override
    {
        closeCompanyDb();
        autoEntryNumbering() = false;
    }

    std::unique_ptr<TempCompany> company;
};
