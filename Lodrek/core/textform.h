#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The one form in which the program compares texts: every look-up (a code
// field's completion and match, a key's row, a name finder), every list
// search and every uniqueness check. Books from elsewhere hold letters
// decomposed (a base letter and its mark) and characters no file carries
// (noncharacters); the user types and pastes them composed. Compared in
// this form, the stored and the typed text of the same letters are one
// text, while the stored text itself is kept as it is.
//
// The form: the letters composed (NFC) and the noncharacters left out
// (carriedText, data/codepage.h), and so is the replacement character
// U+FFFD, which the database gives back for a stored U+FFFE or U+FFFF; with
// Folded, then each character upper cased on its own, so case alone tells
// nothing apart (ß stays ß, as in the program's character set;
// QString::toUpper would make it SS). Codes are told apart by case (Kept):
// "ab" and "AB" are two codes, "Õ" typed and "O" with its tilde are one.
enum class LetterCase { Kept, Folded };
QString comparisonForm(const QString &text, LetterCase letters = LetterCase::Folded);

// The spellings under which the books may hold text, for a look-up by an
// index, which finds a stored text by its bytes alone: text as given, all
// composed, all decomposed, and each letter (a base and its marks) composed
// or decomposed on its own, as tools that write letter by letter store them.
// Each has text's comparisonForm, case kept: the caller still decides by
// that form, the spellings only say where to look. Past a few dozen mixed
// spellings (a code of many marked letters) the mixed ones are left out.
// A spelling with characters the form leaves out (noncharacters) is none
// of them.
QStringList storedSpellings(const QString &text);

// The search of a list (Ctrl+F in every list): the rows after start in
// turn, wrapping round to start itself (examined last), each at most once;
// from no row (start < 0, or past the last) the rows from the first. The
// first whose text contains the needle, both in their comparisonForm, or -1.
int findRow(int count, int start, const std::function<QString(int)> &text, const QString &needle);
