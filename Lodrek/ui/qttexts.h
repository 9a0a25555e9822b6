#pragma once

#include <QTranslator>
#include <memory>

// Qt's own texts that a user of the program meets (the file dialog and its
// questions, the context menus of text fields and scroll bars, the standard
// buttons, the print and page-setup dialogs) in Estonian. Qt ships no Estonian
// catalogue; the program carries its own (ui/qttexts_et.ts), built into it.

// The catalogue, loaded; null when it cannot be read.
std::unique_ptr<QTranslator> qtTextsTranslator();

// Installs the catalogue in the running application, once: later calls keep
// the first. False when it cannot be read (Qt's texts stay English).
bool installQtTexts();
