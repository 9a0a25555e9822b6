/*
 * Turns a list's filter into a slot text and back, and finds the slot it belongs to. storeFilter
 * and loadFilter go through ParamsLocal, storeAsString and loadFromString through the frame
 * functions, which call write and read for the fields. The fields carry no names, so write and
 * read must keep the same order.
 */
#include "core/filtersettings.h"

#include "data/frame.h"
#include "data/globals.h"

void FilterSettings::write(FrameWriter &w) const
{
    w.boolean(active);
    w.text(dateFrom);
    w.text(dateTo);
    w.text(client);
    w.text(account);
    w.text(department);
    w.text(project);
    w.int32(paid);
}

bool FilterSettings::read(FrameReader &r)
{
    // Filled apart from *this, since a read that fails midway has already set some fields.
    FilterSettings f;
    qint32 p = 0;
    if (!(r.boolean(f.active) && r.text(f.dateFrom) && r.text(f.dateTo) && r.text(f.client) && r.text(f.account)
          && r.text(f.department) && r.text(f.project) && r.int32(p)))
        return false;
    f.paid = p;
    *this = f;
    return true;
}

QString FilterSettings::storeAsString() const
{
    return frame::storeAsString([this](FrameWriter &w) { write(w); });
}

bool FilterSettings::loadFromString(const QString &slotText)
{
    FilterSettings loaded;
    if (!frame::loadFromString(slotText, [&loaded](FrameReader &r) { return loaded.read(r); }))
        return false;
    *this = loaded;
    return true;
}

QString FilterSettings::buttonImage() const { return active ? QStringLiteral("FilterOn") : QStringLiteral("Filter"); }

int FilterSlot::forDocType(const QString &docType)
{
    // A letter's position is its slot: "B" gives 0, "A" 1, "J" 9.
    static const char *const order = "BACDEFGHIJ";
    if (docType.size() != 1)
        return -1;
    const char c = docType.at(0).toLatin1();
    // Slot 11 lies past the string's positions, so "L" is answered apart.
    if (c == 'L')
        return Depreciations;
    for (int i = 0; order[i]; ++i)
        if (order[i] == c)
            return i;
    return -1;
}

FilterSettings loadFilter(int slot)
{
    FilterSettings f;
    const QString text = ParamsLocal().slot(slot);
    if (!text.isEmpty())
        f.loadFromString(text);
    return f;
}

void storeFilter(int slot, const FilterSettings &filter) { ParamsLocal().setSlot(slot, filter.storeAsString()); }

bool FilterSettings::Restricts() const
{
    // active takes no part: UpdateActive sets it from this result.
    return HasPeriod() || !client.isEmpty() || !account.isEmpty() || !department.isEmpty() || !project.isEmpty() || paid != All;
}
