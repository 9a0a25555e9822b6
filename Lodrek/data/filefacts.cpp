/*
 * Puts failed file operations into Estonian words and finds the real name a path leads to.
 * writeTarget walks the path one name at a time, moving names from a list of those still to come
 * into a text of what is already resolved. The target of a link goes back to the front of that
 * list, so chains and links inside targets pass through the same loop. An error met on the way
 * ends the walk and comes back as a number that fileErrorReason can word.
 */
#include "data/filefacts.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

// Takes the number as an argument and does not look at errno, which a later call may have changed.
// Errno values are positive and the program's own numbers negative, so one switch serves both:
// ENOSPC gives the words for a full disk, -4 (kNotDatabase) those for a file that is no database.
// Zero has no words of its own and falls to the default, so ask only after a failure.
QString fileErrorReason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("kettal pole ruumi");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("kettakvoot on täis");
#endif
    case EFBIG:
    case EOVERFLOW:
        return QStringLiteral("fail on liiga suur");
    case EACCES:
    case EPERM:
        return QStringLiteral("puudub õigus");
    case EROFS:
        return QStringLiteral("ketas on ainult lugemiseks");
    case EIO:
        return QStringLiteral("kettaviga");
    case ENOENT:
        return QStringLiteral("kausta pole olemas");
    case ENOTDIR:
        return QStringLiteral("kaustana antud nimi on fail");
    case EISDIR:
        return QStringLiteral("see on kaust");
    case EEXIST:
        return QStringLiteral("nimi on juba võetud");
    case ENAMETOOLONG:
        return QStringLiteral("nimi on liiga pikk");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("liiga palju faile on avatud");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("fail on kasutusel");
    case kNotRegularFile:
        return QStringLiteral("see ei ole tavaline fail");
    case ELOOP:
        return QStringLiteral("nimeviited on ringis või nende ahel on liiga pikk");
    case ENOTEMPTY:
        return QStringLiteral("kaust ei ole tühi");
    case EXDEV:
        return QStringLiteral("fail on teisel kettal");
    case EMLINK:
        return QStringLiteral("failil on liiga palju viiteid");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("seadet pole");
    // Where two names stand for one number, a second case label would not compile, so the other
    // label is there only when the numbers differ. The same holds for ENOTSUP and EOPNOTSUPP
    // below.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return QStringLiteral("fail pole praegu kättesaadav");
    case EINTR:
        return QStringLiteral("toiming katkestati");
    case ENOMEM:
        return QStringLiteral("mälu ei jätku");
    case ENOLCK:
    case EDEADLK:
        return QStringLiteral("faili ei saanud lukustada");
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case ENOSYS:
        return QStringLiteral("failisüsteem seda ei võimalda");
    case EINVAL:
        return QStringLiteral("vigane toiming");
    case ESTALE:
    case ENOTCONN:
    case ETIMEDOUT:
        return QStringLiteral("võrguketas ei ole kättesaadav");
    case ENETDOWN:
    case ENETUNREACH:
        return QStringLiteral("võrguühendus puudub");
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return QStringLiteral("võrguketta arvuti ei ole kättesaadav");
    case ECONNREFUSED:
        return QStringLiteral("võrguketta arvuti keeldus ühendusest");
    case ECONNRESET:
    case ECONNABORTED:
        return QStringLiteral("ühendus võrgukettaga katkes");
    case EREMOTEIO:
        return QStringLiteral("võrgu- või välise ketta viga");
    case ENOMEDIUM:
        return QStringLiteral("seadmes pole andmekandjat");
#ifdef EUCLEAN
    case EUCLEAN:
        return QStringLiteral("failisüsteem on vigane");
#endif
    case kHeldFile:
        return QStringLiteral("see on töötava programmi lukufail");
    case kTemporaryGone:
        return QStringLiteral("ajutine fail kustutati kirjutamise ajal");
    case kNotDatabase:
        return QStringLiteral("see ei ole andmebaas");
    case kDamagedDatabase:
        return QStringLiteral("andmebaas on rikutud");
    case kNotCompanyDatabase:
        return QStringLiteral("see ei ole ettevõtte andmebaas");
    case kIndexOutOfStep:
        return QStringLiteral("andmebaasi indeks ei vasta tabeli ridadele");
    case kMovedDatabase:
        return QStringLiteral("fail on vahepeal kustutatud või teisega asendatud");
    default:
        // Every reason the user reads is Estonian; the number tells the rest.
        return QStringLiteral("süsteemi viga %1").arg(error);
    }
}

namespace {

// The most links one name may lead through, as the system allows.
constexpr int kMaxLinks = 40;

// The names a path is made of, in order, without "" and ".".
QStringList pathNames(const QString &path)
{
    // Skipping empty parts also drops the leading slash, so "/a//b/./c" and "a/b/c" give the same
    // list; the caller has to look at the slash itself. A ".." stays in, since what it leaves is
    // known only once the names before it are resolved.
    QStringList names = path.split(u'/', Qt::SkipEmptyParts);
    names.removeAll(QStringLiteral("."));
    return names;
}

// Gives back the path as the caller wrote it, not the half resolved one, so only *error tells this
// from a result.
QString unresolved(const QString &path, int why, int *error)
{
    if (error)
        *error = why;
    return path;
}

} // namespace

QString writeTarget(const QString &path, int *error)
{
    // Each name of the path is taken as the system takes it: a link is read
    // and a relative target followed from the real folder that holds the
    // link, so that a ".." after a linked folder leaves that real folder, not
    // the text before it. A name that is not there is kept as written, where
    // a write makes it.
    if (error)
        *error = 0;
    QStringList pending = pathNames(path);
    // A relative path starts at the current folder, whose names are walked like the others.
    if (!path.startsWith(u'/'))
        pending = pathNames(QDir::currentPath()) + pending;
    QString resolved; // "/a/b", each name a real one; "" is the root
    // Counted over the whole path, not for each chain. This is what ends a loop: with a -> b -> a
    // the 41st link gives ELOOP.
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("..")) {
            // "/a/b" becomes "/a" and "/a" becomes "", the root. At the root no slash is found
            // (-1), the length stays 0, and ".." leads nowhere higher, as in the system.
            resolved.truncate(std::max(qsizetype(0), resolved.lastIndexOf(u'/')));
            continue;
        }
        const QString next = resolved + u'/' + name;
        const QByteArray local = QFile::encodeName(next);
        struct stat st;
        // lstat looks at the link itself; stat would follow it and the link would never be seen
        // here.
        if (::lstat(local.constData(), &st) != 0) {
            // Only a missing name may be passed over. A folder that may not be searched, or a file
            // used as a folder (ENOTDIR), ends the walk.
            if (errno != ENOENT)
                return unresolved(path, errno, error);
            resolved = next;
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = next;
            continue;
        }
        if (++links > kMaxLinks)
            return unresolved(path, ELOOP, error);
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(local.constData(), target.data(), size_t(target.size()));
        // readlink cuts a long target without an error and adds no closing zero, so a full buffer
        // may hold only part of the name and is refused.
        if (n < 0 || n >= target.size())
            return unresolved(path, n < 0 ? errno : ENAMETOOLONG, error);
        target.truncate(n);
        // An absolute target starts again from the root. For a relative one resolved is already
        // the folder holding the link, as the link's own name was put only into next.
        if (target.startsWith('/'))
            resolved.clear();
        // The target's names go before the rest: for /data/books/../x with books -> /mnt/d/books,
        // the list becomes mnt, d, books, "..", x and the result is /mnt/d/x, not /data/x.
        pending = pathNames(QFile::decodeName(target)) + pending;
    }
    return resolved.isEmpty() ? QStringLiteral("/") : resolved;
}
