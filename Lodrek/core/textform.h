#pragma once

#include <QString>
#include <functional>

// The form in which the program searches texts as the user types them: a
// code field's completion by its start, a name finder, every list search
// (Ctrl+F) and the order of a column sorted by its texts. The user types and
// pastes letters composed; names and remarks are kept as another tool
// stored them (letters decomposed, characters no file carries), so they are
// searched in this form, while the stored text itself is kept as it is.
// Codes are stored in one spelling (data/codecolumns.h) and compared as
// stored, never in this form.
//
// The form: the letters composed (NFC) and the noncharacters left out
// (carriedText, data/codepage.h), and so is the replacement character
// U+FFFD, which the database gives back for a stored U+FFFE or U+FFFF; then
// each character upper cased on its own, so case alone tells nothing apart
// (ß stays ß, as in the program's character set; QString::toUpper would
// make it SS).
QString searchForm(const QString &text);

// The search of a list (Ctrl+F in every list): the rows after start in
// turn, wrapping round to start itself (examined last), each at most once;
// from no row (start < 0, or past the last) the rows from the first. The
// first whose text contains the needle, both in their searchForm, or -1.
int findRow(int count, int start, const std::function<QString(int)> &text, const QString &needle);
