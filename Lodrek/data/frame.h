#pragma once

#include "data/settingsrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

// The serialisation frame of the settings file "Lodrek.cfg", the PARAMSLOCAL
// blob, list filters and saved dialog states:
//   "data" | payload | "end\0" | u32 LE count of the bytes before the count
// Payload primitives: a text is its windows-1252 bytes after a length (one
// byte up to 126, else 0xFF and a u32 LE length); a bool one byte; an int four
// bytes little-endian.

class FrameWriter {
public:
    void text(const QString &s);
    void bytes(const QByteArray &b); // a text already in its stored bytes
    void boolean(bool b);
    void int32(qint32 i);
    // The whole frame around what was written.
    QByteArray frame() const;

private:
    QByteArray m_payload;
};

// Reads primitives from a payload. Each read checks the bounds; after the first
// failure every later read fails too and ok() is false.
class FrameReader {
public:
    explicit FrameReader(QByteArrayView payload) : m_data(payload) {}
    bool text(QString &s);
    bool bytes(QByteArray &b);
    bool boolean(bool &b);
    bool int32(qint32 &i);
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_data.size(); }
    qsizetype position() const { return m_pos; }

private:
    bool take(qsizetype n, QByteArrayView &out);
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

namespace frame {

// The frame of whatever write() writes.
QByteArray store(const std::function<void(FrameWriter &)> &write);
// Runs read() on the payload and checks the frame around it. Fails as a whole
// (false) on a wrong marker or count, short data or a read that fails. The
// frame is checked only after read() ran, so read() fills locals and the
// caller assigns them when load returns true (see loadSettings).
bool load(QByteArrayView data, const std::function<bool(FrameReader &)> &read);

// The frame as the text of a settings slot (the frame bytes in windows-1252,
// which maps every byte, so the bytes come back unchanged) and back.
QString storeAsString(const std::function<void(FrameWriter &)> &write);
bool loadFromString(const QString &slotText, const std::function<bool(FrameReader &)> &read);

// A settings record as a frame: every slot in order except skippedSlot (the
// program settings leave out slot 28; -1 skips none).
inline constexpr int ParamsSkippedSlot = 28;
QByteArray storeSettings(const SettingsRecord &record, int skippedSlot = -1);
// Loads a record from a frame; on any fault false and the record unchanged.
bool loadSettings(QByteArrayView data, SettingsRecord &record, int skippedSlot = -1);
// The same on a file: false when the file is missing, unreadable or damaged
// (record unchanged), or cannot be written (*failure then names the file and
// the system's reason).
bool loadSettingsFile(const QString &path, SettingsRecord &record, int skippedSlot = -1);
bool saveSettingsFile(const QString &path, const SettingsRecord &record, int skippedSlot = -1, QString *failure = nullptr);

} // namespace frame
