#pragma once

#include <QList>
#include <QString>

// A settings record of numbered text slots: the program settings (`Params`,
// 57 slots, kept in "Lodrek.cfg") and the per-company settings
// (`ParamsLocal`, 32 slots, kept in PARAMSLOCAL). Each dialog or list keeps its
// saved state in a slot of its own. Reading a slot out of range gives an empty
// text; writing one out of range is ignored.
class SettingsRecord {
public:
    explicit SettingsRecord(int slotCount) : m_slots(slotCount) {}

    int size() const { return int(m_slots.size()); }
    QString slot(int index) const { return index >= 0 && index < m_slots.size() ? m_slots.at(index) : QString(); }
    void setSlot(int index, const QString &text)
    {
        if (index >= 0 && index < m_slots.size())
            m_slots[index] = text;
    }
    void clear() { m_slots.fill(QString()); }
    const QList<QString> &allSlots() const { return m_slots; } // "slots" is a Qt keyword
    bool operator==(const SettingsRecord &) const = default;

private:
    QList<QString> m_slots;
};
