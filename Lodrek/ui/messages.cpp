#include "ui/messages.h"

#include "data/globals.h"
#include "ui/busyrun.h"
#include "ui/inputrules.h"
#include "ui/progresswindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

struct Script {
    bool active = false;
    QList<int> answers;
    QStringList files;
    QList<ShownDialog> shown;
    std::function<void(const ShownDialog &)> watch;
};

Script &script()
{
    static Script s;
    return s;
}

QPointer<QWidget> &messageParent()
{
    static QPointer<QWidget> p;
    return p;
}

QWidget *parentWidget()
{
    if (messageParent())
        return messageParent();
    return QApplication::activeWindow();
}

// "[* text]" is shown in bold; everything else as plain text.
void setBoxText(QMessageBox &box, const QString &text)
{
    if (text.startsWith(QLatin1String("[* ")) && text.endsWith(u']')) {
        box.setTextFormat(Qt::RichText);
        box.setText(QStringLiteral("<b>") + text.mid(3, text.size() - 4).toHtmlEscaped().replace(u'\n', QLatin1String("<br>"))
                    + QStringLiteral("</b>"));
    } else {
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
    }
}

// Runs a box with the given buttons; returns the index of the pressed one, or
// escIndex for Esc and the close box.
int runBox(QMessageBox::Icon icon, const QString &text, const QStringList &buttons, int escIndex)
{
    QMessageBox box(icon, programTitle(), QString(), QMessageBox::NoButton, parentWidget());
    setBoxText(box, text);
    QList<QPushButton *> pushes;
    for (const QString &b : buttons)
        pushes.append(box.addButton(b, QMessageBox::ActionRole));
    box.setDefaultButton(pushes.first());
    box.setEscapeButton(pushes.value(escIndex));
    const BusyPause pause;
    box.exec();
    const int i = int(pushes.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    return i < 0 ? escIndex : i;
}

// Every box and dialog starts here: a progress window still open would stay
// on top of it and keep the focus, so it closes first. True when a script
// answers the box instead of the user.
bool scripted(ShownDialog::Kind kind, const QString &text)
{
    ProgressWindow::closeAll();
    Script &s = script();
    if (!s.active)
        return false;
    s.shown.append({kind, text});
    if (s.watch)
        s.watch(s.shown.last());
    return true;
}

int nextAnswer(int fallback)
{
    Script &s = script();
    return s.answers.isEmpty() ? fallback : s.answers.takeFirst();
}

QString nextFile()
{
    Script &s = script();
    return s.files.isEmpty() ? QString() : s.files.takeFirst();
}

enum class FileDialogKind { Open, Save, Directory };

// "19 baiti", "4,88 kB", "3,00 MB".
QString fileSizeText(qint64 bytes)
{
    if (bytes == 1)
        return QStringLiteral("1 bait");
    if (bytes < 1024)
        return QStringLiteral("%1 baiti").arg(bytes);
    return QLocale(QLocale::Estonian, QLocale::Estonia).formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
}

// "ZIP-fail", "PDF-fail"; "Fail" without an extension.
QString fileKindText(const QFileInfo &info)
{
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("Fail") : suffix.toUpper() + QStringLiteral("-fail");
}

// Qt's file list writes a file's size and date in the system's locale ("19
// bytes", "13 Dec 2026") and names its type from the MIME database, which has
// no Estonian names ("Zip archive"): no catalogue reaches them, so the dialog
// shows its list through this model. Folders and drives keep Qt's names,
// which the catalogue gives (ui/qttexts.h).
class EstonianFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        // The columns of Qt's file model: name, size, type, date modified.
        switch (index.column()) {
        case 1:
            if (!files->isDir(source))
                return fileSizeText(files->size(source));
            break;
        case 2:
            if (const QFileInfo info = files->fileInfo(source); info.isFile())
                return fileKindText(info);
            break;
        case 3:
            return files->lastModified(source).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own file dialog, not the desktop's, so that it speaks Estonian: its
// labels set here, the rest of Qt's texts from the program's catalogue, its
// file list through EstonianFileList. start is the folder to show, or a file
// to offer in its folder. The chosen path; "" when cancelled.
QString runFileDialog(FileDialogKind kind, const QString &title, const QString &start, const QString &filter)
{
    QFileDialog dlg(parentWidget());
    // First: what is set before it may stay with the desktop's dialog.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setProxyModel(new EstonianFileList(&dlg));
    dlg.setWindowTitle(title);
    switch (kind) {
    case FileDialogKind::Open:
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogKind::Save:
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        break;
    case FileDialogKind::Directory:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    }
    if (!filter.isEmpty())
        dlg.setNameFilter(filter);
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        if (info.isDir()) {
            dlg.setDirectory(info.absoluteFilePath());
        } else {
            if (QFileInfo(info.absolutePath()).isDir())
                dlg.setDirectory(info.absolutePath());
            dlg.selectFile(info.fileName());
        }
    }
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("Kaust"));
    dlg.setLabelText(QFileDialog::FileName, QStringLiteral("Faili nimi"));
    dlg.setLabelText(QFileDialog::FileType, QStringLiteral("Faili tüüp"));
    dlg.setLabelText(QFileDialog::Accept, kind == FileDialogKind::Save ? QStringLiteral("Salvesta") : QStringLiteral("Ava"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("Loobu"));
    const BusyPause pause;
    if (dlg.exec() != QDialog::Accepted)
        return QString();
    return dlg.selectedFiles().value(0);
}

// A box ends or interrupts the work that ran before it (an information, a
// warning, a question alike: the user cannot know beforehand which comes):
// what the user typed on meanwhile is not played into it, where an Enter
// would close it unread, nor after it. It is dropped by the input rules,
// and the box says how many keys (ui/inputrules.h).
QString endingTheWork(const QString &text)
{
    const int dropped = inputrules::dropKeysTypedDuringWork();
    if (dropped == 0)
        return text;
    const QString note = QStringLiteral("\n\nTöö ajal tehtud klahvivajutusi jäi kasutamata: %1.").arg(dropped);
    const bool bold = text.startsWith(QLatin1String("[* ")) && text.endsWith(u']');
    return bold ? text.chopped(1) + note + u']' : text + note;
}

const QString kOK = QStringLiteral("OK");
const QString kYes = QStringLiteral("Jah");
const QString kNo = QStringLiteral("Ei");
const QString kCancel = QStringLiteral("Tühista");

} // namespace

void SetMessageParent(QWidget *parent) { messageParent() = parent; }

void Exclamation(const QString &text)
{
    const QString said = endingTheWork(text);
    if (scripted(ShownDialog::Warning, said))
        return;
    runBox(QMessageBox::Warning, said, {kOK}, 0);
}

void PromptOK(const QString &text)
{
    const QString said = endingTheWork(text);
    if (scripted(ShownDialog::Information, said))
        return;
    runBox(QMessageBox::Information, said, {kOK}, 0);
}

bool PromptYesNo(const QString &text)
{
    const QString said = endingTheWork(text);
    if (scripted(ShownDialog::YesNo, said))
        return nextAnswer(ScriptedDialogs::No) == ScriptedDialogs::Yes;
    return runBox(QMessageBox::Question, said, {kYes, kNo}, 1) == 0;
}

int PromptYesNoCancel(const QString &text)
{
    const QString said = endingTheWork(text);
    if (scripted(ShownDialog::YesNoCancel, said)) {
        const int a = nextAnswer(ScriptedDialogs::Cancel);
        return a == ScriptedDialogs::Yes ? 1 : a == ScriptedDialogs::No ? 0 : -1;
    }
    switch (runBox(QMessageBox::Question, said, {kYes, kNo, kCancel}, 2)) {
    case 0:
        return 1;
    case 1:
        return 0;
    default:
        return -1;
    }
}

void ShowDbError(const QString &errorText) { Exclamation(QStringLiteral("[* ") + errorText + QStringLiteral("]")); }

QString SelectFileOpen(const QString &title, const QString &dir, const QString &filter)
{
    if (scripted(ShownDialog::OpenFile, title))
        return nextFile();
    return runFileDialog(FileDialogKind::Open, title, dir, filter);
}

QString SelectFileSave(const QString &title, const QString &fileName, const QString &filter)
{
    if (scripted(ShownDialog::SaveFile, title))
        return nextFile();
    return runFileDialog(FileDialogKind::Save, title, fileName, filter);
}

QString SelectDirectory(const QString &title, const QString &dir)
{
    if (scripted(ShownDialog::Directory, title))
        return nextFile();
    return runFileDialog(FileDialogKind::Directory, title, dir, QString());
}

// ---- ScriptedDialogs

ScriptedDialogs::ScriptedDialogs()
{
    Script &s = script();
    s = Script();
    s.active = true;
}

ScriptedDialogs::~ScriptedDialogs() { script() = Script(); }

void ScriptedDialogs::answer(Answer a) { script().answers.append(int(a)); }

void ScriptedDialogs::file(const QString &path) { script().files.append(path); }

void ScriptedDialogs::watch(std::function<void(const ShownDialog &)> watcher) { script().watch = std::move(watcher); }

const QList<ShownDialog> &ScriptedDialogs::shown() const { return script().shown; }

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const ShownDialog &d : script().shown)
        out.append(d.text);
    return out;
}

QString ScriptedDialogs::lastText() const { return script().shown.isEmpty() ? QString() : script().shown.last().text; }

int ScriptedDialogs::pendingAnswers() const { return int(script().answers.size() + script().files.size()); }

void ScriptedDialogs::clear() { script().shown.clear(); }
