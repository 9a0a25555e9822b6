#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class FileReplacement;
class QIODevice;

// The writer of backup archives: a plain ZIP file of raw-deflated entries,
// each behind its local header, then the central directory and the end
// record; no ZIP64, no data descriptors, no extra fields, no comments.
// Entries are streamed from their input straight into the file, and the
// local header is written afterwards by seeking back.
//
// What the format cannot hold is refused rather than written broken: an
// entry of 2 GiB or more, an archive reaching 4 GiB, more than 65535
// entries, a name of 65536 bytes or more. An entry that fails part way
// (cancelled, short input, write error) is cut off again, so the archive
// stays whole up to the entry before it.
//
// The archive is written through a FileReplacement: made by name, it takes
// its name's place when finished; given by a caller, the caller commits it.
class xZipStream {
public:
    // Called while an entry is compressed with the bytes read so far and the
    // entry's size; returning true stops the entry.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    enum class Error { None, Open, Write, Read, Cancelled, TooLarge, TooManyEntries };

    static constexpr qint64 kMaxEntrySize = 0x7FFFFFFF;   // a signed 32-bit size
    static constexpr qint64 kMaxArchiveSize = 0xFFFFFFFF; // 32-bit offsets
    static constexpr int kMaxEntries = 0xFFFF;

    xZipStream();
    explicit xZipStream(const QString &fileName);
    // Writes into out, open for writing; Finish leaves it open to be
    // committed (or dropped) by the caller.
    explicit xZipStream(FileReplacement &out);
    virtual ~xZipStream();
    xZipStream(const xZipStream &) = delete;
    xZipStream &operator=(const xZipStream &) = delete;

    // Starts an archive that replaces fileName when finished; false when it
    // cannot be written.
    bool Create(const QString &fileName);
    bool isOpen() const;

    // Adds size bytes of in as the entry path. False when the entry was not
    // added; lastError() says why, and the archive is as before the call.
    bool AddStream(QIODevice &in, qint64 size, const QString &path, const Progress &progress, const QDateTime &time);
    bool AddString(const QByteArray &data, const QString &path, const Progress &progress, const QDateTime &time);
    bool AddFile(const QString &file, const Progress &progress, const QDateTime &time);
    bool AddFolder(const QString &path, const QDateTime &time);

    // Writes the central directory and the end record and, for an archive
    // made by name, puts it in place; true when everything written reached
    // the file. Runs once: later calls (and destruction) do nothing and
    // return false.
    bool Finish();

    Error lastError() const { return m_error; }
    // False once a write to the file failed; Finish then reports failure.
    bool healthy() const { return !m_failed; }
    int entryCount() const { return int(m_entries.size()); }

    // The entry name of a path: backslashes as "/", code page 850 bytes, a
    // character code page 850 lacks as 0x1F, cut at the first zero byte.
    static QByteArray entryName(const QString &path);
    // MS-DOS date (high 16 bits) and time (low 16 bits); years outside
    // 1980..2107 are clamped to that range.
    static quint32 dosDateTime(const QDateTime &time);

private:
    struct Entry {
        QByteArray name;
        quint32 time = 0;
        quint16 method = 8;
        quint32 crc = 0;
        quint32 csize = 0;
        quint32 usize = 0;
        quint32 offset = 0;
    };

    // The compressor and its buffers, made with the first entry and reset
    // for each one after it.
    struct Deflate;

    static void putEntryFields(QByteArray &b, const Entry &e);
    bool writeBytes(const QByteArray &bytes);
    bool fail(Error e);

    QList<Entry> m_entries;
    qint64 m_done = 0;          // bytes put into the archive
    qint64 m_directorySize = 0; // central headers the entries so far need
    std::unique_ptr<Deflate> m_deflate;
    std::unique_ptr<FileReplacement> m_owned; // made by name
    FileReplacement *m_out = nullptr;
    bool m_finished = false;
    Error m_error = Error::None;
    bool m_failed = false;
};
