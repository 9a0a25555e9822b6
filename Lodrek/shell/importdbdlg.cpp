/*
 * The window that asks for the typed confirmation and an archive, then runs the import. The
 * confirmation is checked before the file choice, and the import's result decides whether the
 * window closes or stays open.
 */
#include "shell/importdbdlg.h"

#include "companies/archiveshared.h"
#include "shell/companytasks.h"
#include "companies/importdb.h"
#include "core/convert.h"
#include "forms/formbuilder.h"
#include "ui/busyrun.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"

ImportDlg::ImportDlg(QWidget *parent) : WithImportDlgLayout<QDialog>(parent)
{
    setWindowTitle(QStringLiteral("Andmebaasi import"));
    importBtn.setIcon(LodrekImg::icon(u"Import"));
    cancelBtn.setIcon(LodrekImg::icon(u"Cancel"));
    // Typed letters become upper-case ASCII, as in every code field.
    connect(&confirmEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited comes only from the user's typing, so the setText below does not call this
        // again. setText moves the cursor to the end, hence the position taken beforehand: at 3 in
        // a text that filtering shortens from 3 to 2 characters, it becomes 2.
        static const convertToUpperAscii upper;
        const QString filtered = upper.FilterText(text);
        if (filtered != text) {
            const int pos = confirmEdit.cursorPosition() - int(text.size() - filtered.size());
            confirmEdit.setText(filtered);
            confirmEdit.setCursorPosition(std::max(0, pos));
        }
    });
    connect(&importBtn, &QPushButton::clicked, this, [this] { DoImport(); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

ImportDlg::~ImportDlg() = default;

void ImportDlg::DoImport()
{
    if (!importConfirmed(confirmEdit.text())) {
        PromptOK(QStringLiteral("Kinnitus JAH on kirjutamata"));
        done(IDCANCEL);
        return;
    }
    const QString archive = SelectFileOpen(archivetext::chooseArchiveTitle(), lastArchiveFolder(), archivetext::zipFilter());
    if (archive.isEmpty())
        return;
    setLastArchiveFolder(archive);
    // One run, as the backup's.
    const BusyRun busy;
    switch (ImportFromArchive(archive, shellTaskIo())) {
    case ImportResult::Imported:
    // A partial import may already have replaced databases, so it closes with IDOK like a full
    // one.
    case ImportResult::Partial:
        done(IDOK);
        break;
    case ImportResult::Unchanged:
    case ImportResult::Stopped:
        break; // the window stays for another try
    }
}
