#include "core/textform.h"

#include "data/codepage.h"

#include <algorithm>

QString searchForm(const QString &text)
{
    // Plain ASCII, as most texts are, is its own composed form and holds no
    // character left out: the form is the text upper cased.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toUpper();
    QString out = carriedText(QString(text).remove(QChar::ReplacementCharacter));
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = out[i].toUpper();
    return out;
}

int findRow(int count, int start, const std::function<QString(int)> &text, const QString &needle)
{
    if (count <= 0)
        return -1;
    const QString n = searchForm(needle);
    const bool fromTop = start < 0 || start >= count;
    for (int step = 1; step <= count; ++step) {
        const int row = fromTop ? step - 1 : (start + step) % count;
        if (searchForm(text(row)).contains(n))
            return row;
    }
    return -1;
}
