/*
 * Keeps the names of books in the making or on their way out in a text file, so that they outlive
 * a killed program. Names are added before the work and dropped after it; the start compares those
 * still there with the company list and removes the unlisted books. The file holds the only state:
 * each call reads it anew and writes it back whole.
 */
#include "companies/unfinishedbooks.h"

#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "data/filekind.h"
#include "data/readfile.h"
#include "data/savefile.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <unistd.h>

namespace {

// The noted names, one a line; a note that is not there names nothing.
QStringList notedBooks()
{
    QFile note(kUnfinishedBooksFile);
    if (regularFileStatus(kUnfinishedBooksFile) != 0 || !openRegularFile(note))
        return {};
    QStringList names;
    for (const QString &line : QString::fromUtf8(note.readAll()).split(u'\n'))
        if (const QString name = line.trimmed(); !name.isEmpty() && !names.contains(name))
            names << name;
    return names;
}

bool writeNote(const QStringList &names, QString *failure)
{
    if (names.isEmpty()) {
        // A note already gone counts as removed.
        if (::unlink(QFile::encodeName(kUnfinishedBooksFile).constData()) == 0 || errno == ENOENT)
            return true;
        if (failure)
            *failure = fileWriteFailure(kUnfinishedBooksFile, errno);
        return false;
    }
    return saveFileAtomic(kUnfinishedBooksFile, (names.join(u'\n') + u'\n').toUtf8(), failure);
}

} // namespace

bool noteUnfinishedBooks(const QStringList &files, QString *failure)
{
    QStringList names = notedBooks();
    const qsizetype before = names.size();
    for (const QString &file : files)
        if (isCompanyFileName(file) && !names.contains(file))
            names << file;
    // With no name added nothing is written, and the answer is still true; a file that is no
    // company file name is passed over the same way.
    return names.size() == before || writeNote(names, failure);
}

void dropUnfinishedBooks(const QStringList &noted, const QStringList &ours)
{
    // A stop would leave those of ours there unlisted: they stay noted.
    const CompanyListRead list = readCompanyList();
    QSet<QString> listed;
    for (const CompanyEntry &e : list.entries)
        listed.insert(e.file);
    const auto left = [&](const QString &file) {
        return ours.contains(file) && (!list.ok() || !listed.contains(file)) && nameHoldsFile(file);
    };
    const QStringList before = notedBooks();
    QStringList names;
    // With A and B noted, ours only A, and A on disk but unlisted, A stays and B goes; names other
    // work noted stay too.
    for (const QString &name : before)
        if (!noted.contains(name) || left(name))
            names << name;
    if (names != before)
        writeNote(names, nullptr);
}

QStringList removeUnfinishedBooks()
{
    const QStringList noted = notedBooks();
    if (noted.isEmpty())
        return {};
    const CompanyListRead list = readCompanyList();
    // An unread list would make every noted book look unlisted, a listed company's too.
    if (!list.ok())
        return {};
    QSet<QString> listed;
    for (const CompanyEntry &e : list.entries)
        listed.insert(e.file);
    QStringList said;
    QStringList kept;
    // Only names put in kept are written back, so one skipped here leaves the note.
    for (const QString &file : noted) {
        // The note may have been changed by hand: only a company's name.
        if (listed.contains(file) || !isCompanyFileName(file))
            continue;
        if (!nameHoldsFile(file)) {
            // Its side files, if a stop left any, are no one's books.
            QString culprit;
            removeCompanyFile(file, &culprit);
            continue;
        }
        QString culprit;
        if (const int error = removeCompanyFile(file, &culprit); error != 0) {
            said << withWriteFailure(QStringLiteral("Pooleli jäänud töö andmebaasi %1 ei õnnestunud eemaldada").arg(file),
                                     fileWriteFailure(culprit, error));
            // Stays noted, so that the next start tries again.
            kept << file;
            continue;
        }
        said << QStringLiteral("Pooleli jäänud töö andmebaas %1, mida ettevõtete nimekiri ei nimeta, eemaldati").arg(file);
    }
    // With nothing kept this removes the note.
    writeNote(kept, nullptr);
    return said;
}
