#pragma once

// The company file fixture of tests/companies, with the progress windows of
// the shell's tasks put back after each test.

#include "companies/companyfiles.h"
#include "shell/archiveprogress.h"

namespace companytest {

class ShellFolder : public InFolder {
protected:
    void TearDown() override
    {
        ArchiveProgress::setTestHook({});
        InFolder::TearDown();
    }
};

} // namespace companytest
