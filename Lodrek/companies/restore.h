#pragma once

#include "companies/taskio.h"

#include <QList>
#include <QString>

// Putting company databases back from a backup archive, without touching the
// company list: only databases the present list names are restored, each to
// the file the list names. Every company file is extracted with the side
// files the archive holds for it (a crash's journal or log) into a staging
// folder, checked against its CRC, settled there to its committed books and
// checked to be whole books (stageCompanyFile, companies/stagedbooks.h), and
// only then written in its target's place, so a damaged entry, a change that
// does not settle, a file that is no whole books, an entry that is a link or
// a folder, or a cancel leaves that company as it was.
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
    // closed meanwhile and reopened with its data reloaded. When it does not
    // open again nothing is said to be restored.
    void RestoreAll(const QString &archive);
    // Restores the one database file from archive. False when the open
    // company, which this replaced, does not open again.
    bool RestoreOne(const QString &archive, const QString &file);

private:
    TaskIo m_io;
    QList<Company> m_companies;
};
