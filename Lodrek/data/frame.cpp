/*
 * Packs texts, bools and ints into a block of bytes with markers and a count around it, and reads
 * them back. Nothing in the payload names its items or their number, so a reader must take the
 * same primitives in the same order as the writer put them. The end marker is therefore looked for
 * where the reader stopped. The settings functions build on this with one text for each slot, and
 * must be given the same skippedSlot for storing and loading.
 */
#include "data/frame.h"

#include "data/codepage.h"
#include "data/readfile.h"
#include "data/savefile.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr char StartMarker[4] = {'d', 'a', 't', 'a'};
constexpr char EndMarker[4] = {'e', 'n', 'd', '\0'};
constexpr int LongLength = 0xFF; // a length byte saying a 32-bit length follows
constexpr int MaxShortLength = 126;

void appendUInt32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

quint32 readUInt32(QByteArrayView b) { return qFromLittleEndian<quint32>(b.data()); }

} // namespace

// --- FrameWriter -----------------------------------------------------------------

void FrameWriter::bytes(const QByteArray &b)
{
    // 126 bytes take 127 in the payload; 127 bytes take 132, one for 0xFF and four for the length.
    if (b.size() <= MaxShortLength) {
        m_payload.append(char(b.size()));
    } else {
        m_payload.append(char(LongLength));
        appendUInt32(m_payload, quint32(b.size()));
    }
    m_payload.append(b);
}

void FrameWriter::text(const QString &s) { bytes(toWindows1252(s)); }

void FrameWriter::boolean(bool b) { m_payload.append(char(b ? 1 : 0)); }

void FrameWriter::int32(qint32 i) { appendUInt32(m_payload, quint32(i)); }

QByteArray FrameWriter::frame() const
{
    QByteArray out;
    out.reserve(m_payload.size() + 12);
    out.append(StartMarker, 4);
    out.append(m_payload);
    out.append(EndMarker, 4);
    // The size is taken before the count is appended, so the count leaves itself out: an empty
    // payload gives 8 in a frame of 12 bytes.
    appendUInt32(out, quint32(out.size()));
    return out;
}

// --- FrameReader ---------------------------------------------------------------------

bool FrameReader::take(qsizetype n, QByteArrayView &out)
{
    // Comparing n with what is left, rather than adding it to m_pos, cannot overflow. m_ok stays
    // false after a failure, so a later, shorter read does not go on from the wrong place.
    if (!m_ok || n < 0 || n > m_data.size() - m_pos) {
        m_ok = false;
        return false;
    }
    out = m_data.sliced(m_pos, n);
    m_pos += n;
    return true;
}

bool FrameReader::bytes(QByteArray &b)
{
    QByteArrayView v;
    if (!take(1, v))
        return false;
    // Without quint8 the byte 0xFF could be -1 where char is signed, and would not match
    // LongLength.
    qsizetype length = quint8(v.at(0));
    if (length == LongLength) {
        if (!take(4, v))
            return false;
        length = qsizetype(readUInt32(v));
    }
    // The bounds are checked before anything is copied, so a damaged length of gigabytes fails
    // here without asking for the memory.
    if (!take(length, v))
        return false;
    b = v.toByteArray();
    return true;
}

bool FrameReader::text(QString &s)
{
    QByteArray b;
    if (!bytes(b))
        return false;
    s = fromWindows1252(b);
    return true;
}

bool FrameReader::boolean(bool &b)
{
    QByteArrayView v;
    if (!take(1, v))
        return false;
    b = v.at(0) != 0;
    return true;
}

bool FrameReader::int32(qint32 &i)
{
    QByteArrayView v;
    if (!take(4, v))
        return false;
    i = qint32(readUInt32(v));
    return true;
}

// --- frame -------------------------------------------------------------------------

namespace frame {

QByteArray store(const std::function<void(FrameWriter &)> &write)
{
    FrameWriter w;
    write(w);
    return w.frame();
}

bool load(QByteArrayView data, const std::function<bool(FrameReader &)> &read)
{
    // Read as the stream comes: "data", the payload, "end\0", then the count of
    // the bytes before it. Bytes after the count are not looked at.
    if (data.size() < 12 || QByteArrayView(StartMarker, 4) != data.first(4))
        return false;
    const QByteArrayView rest = data.sliced(4);
    FrameReader reader(rest);
    // ok() also catches a read() that returned true although one of its reads failed.
    if (!read(reader) || !reader.ok())
        return false;
    const qsizetype payload = reader.position();
    if (rest.size() - payload < 8)
        return false;
    if (rest.sliced(payload, 4) != QByteArrayView(EndMarker, 4))
        return false;
    // rest starts after the first marker, so its 4 bytes are added back. One text "AB" makes a
    // payload of 3 bytes and a count of 4 + 3 + 4 = 11.
    return readUInt32(rest.sliced(payload + 4, 4)) == quint32(4 + payload + 4);
}

QString storeAsString(const std::function<void(FrameWriter &)> &write) { return fromWindows1252(store(write)); }

bool loadFromString(const QString &slotText, const std::function<bool(FrameReader &)> &read)
{
    return load(toWindows1252(slotText), read);
}

QByteArray storeSettings(const SettingsRecord &record, int skippedSlot)
{
    return store([&](FrameWriter &w) {
        for (int i = 0; i < record.size(); ++i) {
            if (i != skippedSlot)
                w.text(record.slot(i));
        }
    });
}

bool loadSettings(QByteArrayView data, SettingsRecord &record, int skippedSlot)
{
    // The caller's record sets how many texts are read. Filling a separate record keeps the
    // caller's own untouched when a later slot or the frame check fails.
    SettingsRecord loaded(record.size());
    const bool ok = load(data, [&](FrameReader &r) {
        for (int i = 0; i < loaded.size(); ++i) {
            if (i == skippedSlot)
                continue;
            QString s;
            if (!r.text(s))
                return false;
            loaded.setSlot(i, s);
        }
        return true;
    });
    if (ok)
        record = loaded;
    return ok;
}

bool loadSettingsFile(const QString &path, SettingsRecord &record, int skippedSlot)
{
    // A pipe in its place would hold the start until something wrote to it.
    QFile f(path);
    if (!openRegularFile(f))
        return false;
    // A settings file is a few kilobytes; anything far larger is not one.
    constexpr qint64 Limit = 64 * 1024 * 1024;
    if (f.size() > Limit)
        return false;
    // If the read stops early, the shortened bytes fail load's checks.
    return loadSettings(f.readAll(), record, skippedSlot);
}

bool saveSettingsFile(const QString &path, const SettingsRecord &record, int skippedSlot, QString *failure)
{
    // Written aside and renamed, so a failed write leaves the previous file.
    return saveFileAtomic(path, storeSettings(record, skippedSlot), failure);
}

} // namespace frame
