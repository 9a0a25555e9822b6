#pragma once

// What the tests ask of the list editors (masterdata/dialogs/listeditor.h);
// the program itself asks none of it.

class ListEditor;

// The codes are still being read ahead.
bool readingCodes(const ListEditor &editor);
