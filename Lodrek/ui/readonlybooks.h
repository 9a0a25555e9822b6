#pragma once

#include <QString>

class QWidget;

// Books the user may read but not change (companyReadOnly, data/globals.h)
// are open to be looked at and printed. Every way to change them is refused
// here, by one rule, before the user types anything in: a save, a delete, a
// new row or document, a run or a task that would write.

// "Raamatuid ei saa muuta, need on avatud ainult lugemiseks" and, below
// it, what refuses the change, naming the file or folder.
QString readOnlyBooksText();
// Told once as the books open: they open to be read alone, and why.
QString readOnlyNoticeText();

// True, after telling readOnlyBooksText(), when the open books take no
// change; false, telling nothing, when they do.
bool refuseBookChange();

// Makes panel a window to look through when the open books take no change:
// its fields read-only, its choices and ticks fixed, its grids taking no
// edit, no new row and no removal. Nothing when they take changes.
void lookOnlyWhenReadOnly(QWidget &panel);
