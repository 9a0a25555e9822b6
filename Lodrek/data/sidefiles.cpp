#include "data/sidefiles.h"

#include "data/filekind.h"
#include "data/heldfiles.h"
#include "data/savefile.h"

#include <QFileInfo>
#include <cerrno>

namespace {

// The names the side files of file are made from: file itself and, when it
// resolves elsewhere (a link), the file a write of it lands in, whose side
// files SQLite uses; also when that file is gone, as a write would make it
// again beside them.
QStringList sideBases(const QString &file)
{
    QStringList bases{file};
    int unresolved = 0;
    const QString target = writeTarget(file, &unresolved);
    if (!unresolved && target != QFileInfo(file).absoluteFilePath())
        bases << target;
    return bases;
}

// Why no task may open, replace or remove f: regularFileStatus(), or
// kHeldFile for the program's own lock under any name.
int companyFileStatus(const QString &f, Links links)
{
    const int status = regularFileStatus(f, links);
    return status == 0 && isHeldFile(f) ? kHeldFile : status;
}

// The first of files that is there and is not of the kind wanted; "" when
// none.
QString firstIrregular(const QStringList &files, Links links, int *error)
{
    for (const QString &f : files)
        if (const int status = companyFileStatus(f, links); status && status != ENOENT) {
            *error = status;
            return f;
        }
    return {};
}

} // namespace

QStringList changeFilesOf(const QString &file)
{
    QStringList sides;
    for (const QString &base : sideBases(file))
        sides << base + QStringLiteral("-journal") << base + QStringLiteral("-wal");
    return sides;
}

QStringList sideFilesOf(const QString &file)
{
    QStringList sides = changeFilesOf(file);
    for (const QString &base : sideBases(file))
        sides << base + QStringLiteral("-shm");
    return sides;
}

QString irregularCompanyFile(const QString &file, int *error)
{
    int why = 0;
    QString irregular = firstIrregular({file}, Links::Follow, &why);
    if (irregular.isEmpty())
        irregular = firstIrregular(sideFilesOf(file), Links::Refuse, &why);
    if (error)
        *error = why;
    return irregular;
}
