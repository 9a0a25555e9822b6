#include "companies/zipstream.h"

#include "data/savefile.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <zlib.h>

namespace {

constexpr qint64 kBlock = 64 * 1024;
constexpr qint64 kLocalHeader = 30;
constexpr qint64 kCentralHeader = 46;
constexpr qint64 kEndRecord = 22;

void put16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// One character of code page 850, or 0x1F when it has none.
char cp850Byte(char32_t ucs)
{
    if (ucs < 0x80)
        return char(ucs);
    const QString one = QString::fromUcs4(&ucs, 1);
    QStringEncoder enc("IBM850");
    const QByteArray b = enc.encode(one);
    if (enc.hasError() || b.size() != 1)
        return '\x1F';
    // ICU substitutes what it cannot map; only a true round trip counts.
    QStringDecoder dec("IBM850");
    const QString back = dec.decode(b);
    return back == one ? b.at(0) : '\x1F';
}

} // namespace

// One compressor serves every entry of an archive: made anew for each, its
// state and buffers (some 400 KiB) would cost more than an archive of many
// small entries holds.
struct xZipStream::Deflate {
    z_stream z{};
    bool ready = false;
    QByteArray in{kBlock, Qt::Uninitialized};
    QByteArray out{kBlock, Qt::Uninitialized};

    Deflate() = default;
    Deflate(const Deflate &) = delete;
    Deflate &operator=(const Deflate &) = delete;
    ~Deflate()
    {
        if (ready)
            deflateEnd(&z);
    }

    // The compressor at the start of a new entry; false when zlib fails.
    bool start()
    {
        if (ready)
            return deflateReset(&z) == Z_OK;
        ready = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        return ready;
    }
};

xZipStream::xZipStream() = default;

xZipStream::xZipStream(const QString &fileName) { Create(fileName); }

xZipStream::xZipStream(FileReplacement &out) : m_out(&out) {}

xZipStream::~xZipStream() { Finish(); }

bool xZipStream::Create(const QString &fileName)
{
    m_entries.clear();
    m_done = 0;
    m_directorySize = 0;
    m_failed = false;
    m_finished = false;
    m_error = Error::None;
    m_owned = std::make_unique<FileReplacement>(fileName);
    m_out = m_owned.get();
    if (!m_out->open(QIODevice::WriteOnly)) {
        m_error = Error::Open;
        return false;
    }
    return true;
}

bool xZipStream::isOpen() const { return m_out && m_out->isOpen() && !m_finished; }

QByteArray xZipStream::entryName(const QString &path)
{
    QString unix = path;
    unix.replace(u'\\', u'/');
    QByteArray out;
    for (const char32_t ucs : unix.toUcs4()) {
        if (ucs == 0)
            break;
        out.append(cp850Byte(ucs));
    }
    return out;
}

quint32 xZipStream::dosDateTime(const QDateTime &time)
{
    QDate d = time.date();
    QTime t = time.time();
    if (!d.isValid() || d.year() < 1980) {
        d = QDate(1980, 1, 1);
        t = QTime(0, 0);
    } else if (d.year() > 2107) {
        d = QDate(2107, 12, 31);
        t = QTime(23, 59, 58);
    }
    const quint32 date = quint32(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    const quint32 clock = quint32((t.hour() << 11) | (t.minute() << 5) | (t.second() >> 1));
    return (date << 16) | clock;
}

// The fields both headers share, from the flags to the name length.
void xZipStream::putEntryFields(QByteArray &b, const Entry &e)
{
    put16(b, 0); // general purpose flags
    put16(b, e.method);
    put32(b, e.time);
    put32(b, e.crc);
    put32(b, e.csize);
    put32(b, e.usize);
    put16(b, quint32(e.name.size()));
}

bool xZipStream::fail(Error e)
{
    m_error = e;
    return false;
}

bool xZipStream::writeBytes(const QByteArray &bytes)
{
    if (m_out->write(bytes) != bytes.size()) {
        m_failed = true;
        return false;
    }
    return true;
}

bool xZipStream::AddStream(QIODevice &in, qint64 size, const QString &path, const Progress &progress, const QDateTime &time)
{
    m_error = Error::None;
    if (!isOpen())
        return fail(Error::Open);
    if (m_failed)
        return fail(Error::Write);
    if (size < 0 || size > kMaxEntrySize)
        return fail(Error::TooLarge);
    if (m_entries.size() >= kMaxEntries)
        return fail(Error::TooManyEntries);

    Entry entry;
    entry.name = entryName(path);
    entry.time = dosDateTime(time);
    const qint64 n = entry.name.size();
    if (n > 0xFFFF)
        return fail(Error::TooLarge);

    // Room the finished archive needs besides this entry's data: every
    // central header so far and this one, and the end record.
    const qint64 directory = kEndRecord + m_directorySize + kCentralHeader + n;
    const qint64 start = m_done;
    auto fits = [&](qint64 compressed) { return start + kLocalHeader + n + compressed + directory <= kMaxArchiveSize; };
    if (!fits(0))
        return fail(Error::TooLarge);

    Error error = Error::None;
    if (!m_deflate)
        m_deflate = std::make_unique<Deflate>();
    if (!m_deflate->start())
        return fail(Error::Write);
    z_stream &z = m_deflate->z;
    QByteArray &inBuf = m_deflate->in;
    QByteArray &outBuf = m_deflate->out;

    // The local header and the name, a placeholder until the entry is done,
    // then the data as they come: an entry that stays small is written in
    // one piece with its header, a larger one as it grows, its header put in
    // place at the end.
    QByteArray pending(int(kLocalHeader + n), '\0');
    bool begun = false; // part of the entry is in the file
    const auto writePending = [&] {
        begun = true;
        const bool written = writeBytes(pending);
        pending.clear();
        return written;
    };
    if (m_out->pos() != start && !m_out->seek(start))
        error = Error::Write;

    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 read = 0;
    qint64 compressed = 0;
    bool finished = false;
    while (error == Error::None && !finished) {
        int flush = Z_NO_FLUSH;
        if (read < size) {
            const qint64 want = std::min(kBlock, size - read);
            qint64 got = 0;
            while (got < want) {
                const qint64 r = in.read(inBuf.data() + got, want - got);
                if (r <= 0)
                    break;
                got += r;
            }
            if (got < want) {
                error = Error::Read; // the input ended before the size given
                break;
            }
            crc = crc32(crc, reinterpret_cast<const Bytef *>(inBuf.constData()), uInt(got));
            z.next_in = reinterpret_cast<Bytef *>(inBuf.data());
            z.avail_in = uInt(got);
            read += got;
        }
        if (read >= size)
            flush = Z_FINISH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            z.avail_out = uInt(outBuf.size());
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                error = Error::Write;
                break;
            }
            const qint64 produced = outBuf.size() - z.avail_out;
            compressed += produced;
            if (!fits(compressed)) {
                error = Error::TooLarge;
                break;
            }
            pending.append(outBuf.constData(), produced);
            if (pending.size() >= kBlock && !writePending()) {
                error = Error::Write;
                break;
            }
            if (rc == Z_STREAM_END)
                finished = true;
        } while (z.avail_out == 0 || (flush == Z_FINISH && !finished));
        if (error == Error::None && !finished && progress && progress(read, size))
            error = Error::Cancelled;
    }
    if (error == Error::None && progress && progress(size, size))
        error = Error::Cancelled;

    const qint64 end = start + kLocalHeader + n + compressed;
    if (error == Error::None) {
        entry.crc = quint32(crc);
        entry.csize = quint32(compressed);
        entry.usize = quint32(size);
        entry.offset = quint32(start);
        QByteArray header;
        put32(header, 0x04034b50);
        put16(header, 20); // version needed to extract
        putEntryFields(header, entry);
        put16(header, 0); // extra field length
        header += entry.name;
        if (!begun) {
            pending.replace(0, header.size(), header);
            if (!writeBytes(pending))
                error = Error::Write;
        } else if (!writePending() || !m_out->seek(start) || !writeBytes(header) || !m_out->seek(end)) {
            error = Error::Write;
        }
    }
    if (error != Error::None) {
        // Cut the unfinished entry off so the archive ends after the last good one.
        if (!m_out->resize(start) || !m_out->seek(start))
            m_failed = true;
        return fail(error);
    }
    m_entries.append(entry);
    m_directorySize += kCentralHeader + n;
    m_done = end;
    return true;
}

bool xZipStream::AddString(const QByteArray &data, const QString &path, const Progress &progress, const QDateTime &time)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return AddStream(buffer, copy.size(), path, progress, time);
}

bool xZipStream::AddFile(const QString &file, const Progress &progress, const QDateTime &time)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(Error::Read);
    return AddStream(in, in.size(), file, progress, time);
}

bool xZipStream::AddFolder(const QString &path, const QDateTime &time)
{
    QString name = path;
    name.replace(u'\\', u'/');
    if (!name.endsWith(u'/'))
        name += u'/';
    return AddString(QByteArray(), name, Progress(), time);
}

bool xZipStream::Finish()
{
    if (!isOpen())
        return false;
    m_finished = true;
    const qint64 directoryStart = m_done;
    QByteArray directory;
    for (const Entry &e : std::as_const(m_entries)) {
        put32(directory, 0x02014b50);
        put16(directory, 20); // version made by: 2.0 on MS-DOS
        put16(directory, 20); // version needed to extract
        putEntryFields(directory, e);
        put16(directory, 0); // extra field length
        put16(directory, 0); // comment length
        put16(directory, 0); // disk number start
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, e.offset);
        directory += e.name;
    }
    m_done += directory.size();
    QByteArray endRecord;
    put32(endRecord, 0x06054b50);
    put16(endRecord, 0);
    put16(endRecord, 0);
    put16(endRecord, quint32(m_entries.size()));
    put16(endRecord, quint32(m_entries.size()));
    put32(endRecord, quint32(m_done - directoryStart));
    put32(endRecord, quint32(directoryStart));
    put16(endRecord, 0);
    bool ok = !m_failed && m_out->seek(directoryStart) && writeBytes(directory) && writeBytes(endRecord);
    ok = ok && m_out->systemError() == 0;
    if (m_owned && ok)
        ok = m_owned->commit();
    else if (m_owned)
        m_owned->cancel();
    if (!ok)
        m_failed = true;
    return ok;
}
