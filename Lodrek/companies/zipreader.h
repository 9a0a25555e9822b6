#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QIODevice;

// True when folder has room for bytes more, with a margin kept free.
bool roomFor(const QString &folder, qint64 bytes);
// The refusal of an archive that does not fit.
QString noRoomText(const QString &folder);
struct zip;

// Reading backup archives (libzip). Names are decoded from code page 850, or
// from UTF-8 when the entry says so (or is plain ASCII); every entry's data is
// checked against its CRC-32 as it is read.
class ZipReader {
public:
    using Progress = std::function<bool(qint64 done, qint64 total)>; // true stops

    struct Entry {
        qint64 index = 0;
        QString name;
        bool folder = false;
        qint64 size = 0;
        // What the entry stands for, as regularFileStatus (data/filekind.h)
        // would say of it on disk: 0 for a file, EISDIR for a folder,
        // kNotRegularFile for a link (whose data are its target's name) or
        // a pipe or device, by the Unix mode an archive made on Unix keeps.
        int kind = 0;
        // The name of the file it stands for: a folder's without its "/".
        QString fileName() const { return name.endsWith(u'/') ? name.chopped(1) : name; }
    };

    enum class Result { Ok, Damaged, WriteFailed, Cancelled, Refused };

    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens path read-only with libzip's consistency checks; false for a
    // missing, truncated or otherwise unreadable archive, and for one that is
    // no regular file (a pipe is never waited on).
    bool open(const QString &path);
    bool isOpen() const { return m_zip != nullptr; }
    // After a failed open(): the file read, but it is no ZIP archive or one
    // too damaged to list; false when the file itself could not be read.
    bool notAnArchive() const { return m_notAnArchive; }
    // After a failed open(): fileReadFailure() of a file that is there and
    // did not open at all (one that is no regular file), else "".
    QString readFailure() const { return m_readFailure; }
    void close();

    // The entries in archive order.
    const QList<Entry> &entries() const { return m_entries; }

    // Decompresses entry index into out. Damaged: the data do not inflate,
    // are short or fail their CRC; WriteFailed: out did not take them;
    // Cancelled: the progress said stop. out may hold part of the data on
    // anything but Ok.
    Result extract(qint64 index, QIODevice &out, const Progress &progress = {});
    // Extracts into the file target through a temporary file beside it that
    // replaces target only when the entry read whole with a good CRC; on
    // failure target is untouched. beforeReplace runs just before the
    // replacing (to clear what belongs to the old file); when it answers
    // false, target is not replaced: Refused. An entry whose data pass its
    // declared size is Damaged as soon as they do. On WriteFailed
    // *writeFailure names the file and the system's reason.
    Result extractToFile(qint64 index, const QString &target, const Progress &progress = {},
                         const std::function<bool()> &beforeReplace = {}, QString *writeFailure = nullptr);

private:
    zip *m_zip = nullptr;
    QList<Entry> m_entries;
    bool m_notAnArchive = false;
    QString m_readFailure;
};
