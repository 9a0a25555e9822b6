#include "companies/zipreader.h"

#include "data/filekind.h"
#include "data/readfile.h"
#include "data/savefile.h"

#include <QFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

ZipReader::~ZipReader() { close(); }

void ZipReader::close()
{
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
    m_entries.clear();
}

namespace {

QString decodeName(zip_t *za, zip_uint64_t i)
{
    const char *raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
    if (!raw)
        return QString();
    const QByteArray bytes(raw);
    // Strictly read, a name not flagged UTF-8 comes back converted from code
    // page 437; it equals the raw bytes only when flagged UTF-8 or plain ASCII.
    const char *strict = zip_get_name(za, i, ZIP_FL_ENC_STRICT);
    if (strict && bytes == QByteArray(strict))
        return QString::fromUtf8(bytes);
    QStringDecoder cp850("IBM850");
    return cp850.isValid() ? cp850.decode(bytes) : QString::fromLatin1(bytes);
}

// The kind of entry i by the Unix mode in its external attributes (a link,
// a folder, a pipe), as regularFileStatus names it; 0 for a file, and for an
// archive made elsewhere, which keeps no mode.
int entryKind(zip_t *za, zip_uint64_t i)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, i, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return 0;
    const mode_t mode = mode_t(attributes >> 16);
    return (mode & S_IFMT) == 0 ? 0 : fileKindError(mode);
}

} // namespace

bool ZipReader::open(const QString &path)
{
    close();
    m_notAnArchive = false;
    m_readFailure.clear();
    // The archive is opened here, so that one that is a pipe is refused
    // rather than waited on; libzip reads it through the descriptor.
    int error = 0;
    const int fd = openRegularFile(path, &error);
    if (fd < 0) {
        // A missing archive is told by its name alone.
        if (error != ENOENT)
            m_readFailure = fileReadFailure(path, error);
        return false;
    }
    // libzip takes a descriptor it is given only when the archive opens: each
    // try gets a copy of its own.
    const auto openZip = [fd](int flags, int *err) -> zip_t * {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            *err = ZIP_ER_OPEN;
            return nullptr;
        }
        zip_t *za = zip_fdopen(copy, flags, err);
        if (!za)
            ::close(copy);
        return za;
    };
    int err = 0;
    m_zip = openZip(ZIP_RDONLY | ZIP_CHECKCONS, &err);
    // The consistency checks also refuse two entries of one name, which an
    // archive made elsewhere may hold; such an archive is read entry by
    // entry like any other (a later entry of a name wins where they land on
    // one file), with every other check kept.
    if (!m_zip && err == ZIP_ER_EXISTS)
        m_zip = openZip(ZIP_RDONLY, &err);
    ::close(fd);
    if (!m_zip) {
        m_notAnArchive = err == ZIP_ER_NOZIP || err == ZIP_ER_INCONS;
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0) {
            close();
            m_notAnArchive = true;
            return false;
        }
        Entry e;
        e.index = i;
        e.name = decodeName(m_zip, zip_uint64_t(i));
        e.kind = entryKind(m_zip, zip_uint64_t(i));
        e.folder = e.name.endsWith(u'/') || e.kind == EISDIR;
        if (e.folder)
            e.kind = EISDIR;
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        m_entries.append(e);
    }
    return true;
}

ZipReader::Result ZipReader::extract(qint64 index, QIODevice &out, const Progress &progress)
{
    if (!m_zip || index < 0 || index >= m_entries.size())
        return Result::Damaged;
    const qint64 total = m_entries.at(index).size;
    zip_file_t *f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!f)
        return Result::Damaged;
    Result result = Result::Ok;
    QByteArray buf(64 * 1024, '\0');
    qint64 done = 0;
    for (;;) {
        // libzip checks the CRC when the data end, reporting a mismatch as an error.
        const zip_int64_t n = zip_fread(f, buf.data(), zip_uint64_t(buf.size()));
        if (n < 0) {
            result = Result::Damaged;
            break;
        }
        if (n == 0)
            break;
        // An entry inflating past its declared size is damaged (or made to
        // fill the disk): stopped here, not inflated to its end.
        if (done + n > total) {
            result = Result::Damaged;
            break;
        }
        if (out.write(buf.constData(), n) != n) {
            result = Result::WriteFailed;
            break;
        }
        done += n;
        if (progress && progress(done, total)) {
            result = Result::Cancelled;
            break;
        }
    }
    zip_fclose(f);
    if (result == Result::Ok && done != total)
        result = Result::Damaged;
    return result;
}

ZipReader::Result ZipReader::extractToFile(qint64 index, const QString &target, const Progress &progress,
                                           const std::function<bool()> &beforeReplace, QString *writeFailure)
{
    FileReplacement file(target);
    Result r = file.open(QIODevice::WriteOnly) ? extract(index, file, progress) : Result::WriteFailed;
    // The extracted file on disk while the user may still stop: a stop
    // meanwhile drops it.
    if (r == Result::Ok && !file.syncWritten([&] { return progress && progress(file.size(), file.size()); }))
        r = file.failure().isEmpty() ? Result::Cancelled : Result::WriteFailed;
    if (r == Result::Ok && beforeReplace && !beforeReplace())
        r = Result::Refused;
    if (r == Result::Ok && !file.commit())
        r = Result::WriteFailed;
    if (r == Result::WriteFailed && writeFailure)
        *writeFailure = file.failure();
    return r;
}

bool roomFor(const QString &folder, qint64 bytes)
{
    // A margin for the file system and for the company files' own growth.
    constexpr qint64 kMargin = 16 * 1024 * 1024;
    QStorageInfo storage(folder);
    storage.refresh();
    return storage.isValid() && bytes >= 0 && storage.bytesAvailable() - kMargin >= bytes;
}

QString noRoomText(const QString &folder)
{
    return QStringLiteral("Kaustas %1 pole varukoopia lahtipakkimiseks piisavalt vaba ruumi, midagi ei muudetud").arg(folder);
}
