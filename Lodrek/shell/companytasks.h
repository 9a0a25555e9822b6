#pragma once

#include "companies/taskio.h"

// The shell's side of the company file tasks: their messages in message
// boxes, their progress in progress windows, and the open company closed and
// reopened through companyopen.h so the main page follows it.
TaskIo shellTaskIo();

// The actions column's backup: reads the company list, asks for the archive
// file (folder of the last archive, "Varukoopia <date>.zip") and writes it.
void BackupDatabases();
