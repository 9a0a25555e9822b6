#include "core/textform.h"

#include "data/codepage.h"

#include <algorithm>

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString comparisonForm(const QString &text, LetterCase letters)
{
    // Plain ASCII, as most codes are, is its own composed form and holds no
    // character left out: the form is the text (upper cased when folded).
    if (isAscii(text))
        return letters == LetterCase::Kept ? text : text.toUpper();
    QString out = carriedText(QString(text).remove(QChar::ReplacementCharacter));
    if (letters == LetterCase::Folded) {
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = out[i].toUpper();
    }
    return out;
}

namespace {

// The most spellings storedSpellings gives past the three whole ones, and
// the most marks of a letter whose partly composed spellings it tries.
constexpr qsizetype kMostSpellings = 64;
constexpr qsizetype kMostMarks = 4;

// One letter's spellings: decomposed (its base, then its marks), and each
// part of its marks composed with the base where one character holds them,
// the rest of the marks after it.
QStringList letterSpellings(const QList<char32_t> &letter)
{
    QStringList out{QString::fromUcs4(letter.constData(), letter.size())};
    const qsizetype marks = letter.size() - 1;
    if (marks < 1 || marks > kMostMarks)
        return out;
    for (quint32 part = 1; part < (1u << marks); ++part) {
        QList<char32_t> joined{letter.front()};
        QList<char32_t> rest;
        for (qsizetype m = 0; m < marks; ++m)
            ((part & (1u << m)) ? joined : rest).append(letter.at(m + 1));
        const QString composed = QString::fromUcs4(joined.constData(), joined.size()).normalized(QString::NormalizationForm_C);
        if (composed.toUcs4().size() != 1)
            continue; // no one character holds them
        const QString spelling = composed + QString::fromUcs4(rest.constData(), rest.size());
        if (!out.contains(spelling))
            out << spelling;
    }
    return out;
}

} // namespace

QStringList storedSpellings(const QString &text)
{
    // Plain ASCII has one spelling.
    if (isAscii(text))
        return {text};
    const QString form = comparisonForm(text, LetterCase::Kept);
    const QString decomposed = form.normalized(QString::NormalizationForm_D);
    QStringList out{text};
    for (const QString &whole : {form, decomposed})
        if (!out.contains(whole))
            out << whole;
    // The letters of the decomposed form: each a base and the marks after it.
    QList<QList<char32_t>> letters;
    for (const char32_t c : decomposed.toUcs4()) {
        if (letters.isEmpty() || QChar::combiningClass(c) == 0)
            letters.append(QList<char32_t>());
        letters.last().append(c);
    }
    QStringList mixed{QString()};
    for (const QList<char32_t> &letter : letters) {
        const QStringList ways = letterSpellings(letter);
        if (mixed.size() * ways.size() > kMostSpellings)
            return out;
        QStringList longer;
        for (const QString &start : mixed)
            for (const QString &way : ways)
                longer << start + way;
        mixed = longer;
    }
    // A mark composed out of its order spells other letters: the form decides.
    for (const QString &spelling : mixed)
        if (!out.contains(spelling) && comparisonForm(spelling, LetterCase::Kept) == form)
            out << spelling;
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
