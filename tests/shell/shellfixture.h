#pragma once

#include "data/globals.h"
#include "shell/columnbuttons.h"
#include "shell/mainpage.h"
#include "shell/columnbuttons_fortests.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs a test in its own empty current folder (the program keeps its files
// in the current folder) with the process-wide objects as at start-up.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        reset();
    }
    void TearDown() override
    {
        reset();
        QDir::setCurrent(m_oldDir);
    }
    QString dir() const { return m_dir.path(); }

    static void reset()
    {
        closeCompanyDb();
        companyDbPath().clear();
        companyName().clear();
        companyTitle() = programTitle();
        Params().clear();
        ParamsLocal().clear();
        OrgData().clear();
        autoEntryNumbering() = false;
        clearColumnHandlers();
        setCompanySelector(nullptr);
    }

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
};
