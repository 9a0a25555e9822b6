#pragma once

#include "companies/taskio.h"

#include <QList>
#include <QString>

// Putting company databases back from a backup archive, without touching the
// company list: only databases the present list names are restored, each to
// the file the list names. Every entry is extracted into a temporary file
// beside its target and checked against its CRC before it replaces the
// target, so a damaged entry or a cancel leaves that company as it was.
class RestoreTask {
public:
    explicit RestoreTask(TaskIo io) : m_io(std::move(io)) {}

    struct Company {
        QString name;
        QString file;
        bool found = false;    // the archive holds its entry
        bool restored = false; // and it was put back whole
    };

    // Reads the company list of the current directory; a parse error is shown
    // and the companies read before it stay.
    void ReadCompanyList();
    const QList<Company> &companies() const { return m_companies; }

    // Restores every listed company found in archive; the open company is
    // closed meanwhile and reopened with its data reloaded.
    void RestoreAll(const QString &archive);
    // Restores the one database file from archive. False when the open
    // company, which this replaced, does not open again.
    bool RestoreOne(const QString &archive, const QString &file);

private:
    TaskIo m_io;
    QList<Company> m_companies;
};
