#pragma once

// One input of the settings fuzzer, shared by the fuzz target and the test
// that replays its corpus: the bytes go through every reader of the settings
// frame and of the saved window and grid states. Each check gives the broken
// promise as text (empty when all held).

#include "data/codepage.h"
#include "data/frame.h"
#include "data/globals.h"
#include "data/settingsrecord.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace fuzzinput {

// A record with every slot set, to show that a failed load leaves it as it was.
inline SettingsRecord filledRecord(int slotCount)
{
    SettingsRecord r(slotCount);
    for (int i = 0; i < slotCount; ++i)
        r.setSlot(i, QStringLiteral("slot %1 \u00e4\u20ac").arg(i));
    return r;
}

// The settings file (57 slots, slot 28 not stored) or the per-company blob
// (32 slots): a failed load leaves the record whole; a loaded record stores
// and loads back, and after one such round its bytes no longer change.
inline QString settingsFrameFault(QByteArrayView bytes, int slotCount, int skipped)
{
    const SettingsRecord before = filledRecord(slotCount);
    SettingsRecord record = before;
    if (!frame::loadSettings(bytes, record, skipped))
        return record == before ? QString() : QStringLiteral("failed load changed the record");
    if (skipped >= 0 && !record.slot(skipped).isEmpty())
        return QStringLiteral("the unstored slot came from the file");
    const QByteArray stored = frame::storeSettings(record, skipped);
    SettingsRecord again(slotCount);
    if (!frame::loadSettings(stored, again, skipped))
        return QStringLiteral("a stored record does not load");
    if (frame::storeSettings(again, skipped) != stored)
        return QStringLiteral("a stored record changes on a second round");
    return {};
}

// The slot text of a saved state, as the settings file gives it back.
inline QString slotText(QByteArrayView bytes) { return fromWindows1252(bytes.toByteArray()); }

inline QString frameFaults(QByteArrayView bytes)
{
    QStringList faults;
    for (const QString &f : {settingsFrameFault(bytes, 57, frame::ParamsSkippedSlot), settingsFrameFault(bytes, 32, -1)})
        if (!f.isEmpty())
            faults << f;
    // Bytes of a settings slot: as text they pass through the code page and
    // are framed the same way.
    const QString text = slotText(bytes);
    bool flag = false;
    QString a;
    qint32 n = 0;
    const bool loaded = frame::loadFromString(text, [&](FrameReader &r) { return r.boolean(flag) && r.text(a) && r.int32(n); });
    if (loaded
        && frame::storeAsString([&](FrameWriter &w) {
               w.boolean(flag);
               w.text(a);
               w.int32(n);
           }).size()
            > text.size())
        faults << QStringLiteral("a slot text that loaded stores longer than it was");
    return faults.join(QLatin1String("; "));
}

} // namespace fuzzinput
