#include "core/textform.h"

#include "data/codepage.h"

#include <algorithm>

QString comparisonForm(const QString &text, LetterCase letters)
{
    // Plain ASCII, as most codes are, is its own composed form and holds no
    // character left out: the form is the text (upper cased when folded).
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return letters == LetterCase::Kept ? text : text.toUpper();
    QString out = carriedText(QString(text).remove(QChar::ReplacementCharacter));
    if (letters == LetterCase::Folded) {
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = out[i].toUpper();
    }
    return out;
}

int findRow(int count, int start, const std::function<QString(int)> &text, const QString &needle)
{
    if (count <= 0)
        return -1;
    const QString n = comparisonForm(needle);
    const bool fromTop = start < 0 || start >= count;
    for (int step = 1; step <= count; ++step) {
        const int row = fromTop ? step - 1 : (start + step) % count;
        if (comparisonForm(text(row)).contains(n))
            return row;
    }
    return -1;
}
