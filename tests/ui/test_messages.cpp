/*
 * Tests the message and file selection functions in two ways. With a ScriptedDialogs object in
 * place, prompts take queued answers and the calls are recorded for inspection. Without one, real
 * file dialogs open and block their caller, so a timer armed beforehand reads the dialog from
 * inside its event loop and presses a button. That order is essential: readNextFileDialog has to
 * run before the function that opens the dialog.
 */
#include "ui/messages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include <vector>

TEST(MessagesTest, ScriptedAnswersAndRecord)
{
    ScriptedDialogs s;
    // Prompts consume answers in the order queued: Yes makes PromptYesNo true, then No, Cancel and
    // Yes make the three PromptYesNoCancel calls return 0, -1 and 1. Exclamation and PromptOK use
    // none of them.
    s.answer(ScriptedDialogs::Yes);
    s.answer(ScriptedDialogs::No);
    s.answer(ScriptedDialogs::Cancel);
    s.answer(ScriptedDialogs::Yes);
    // One path for two file calls: the save dialog takes it and the open dialog finds nothing
    // left.
    s.file(QStringLiteral("/tmp/a.pdf"));
    Exclamation(QStringLiteral("Kood peab olema täidetud"));
    PromptOK(QStringLiteral("Valmis"));
    EXPECT_TRUE(PromptYesNo(QStringLiteral("Kas kustutada rida?")));
    EXPECT_EQ(PromptYesNoCancel(QStringLiteral("Kas salvestada muutused?")), 0);
    EXPECT_EQ(PromptYesNoCancel(QStringLiteral("Kas salvestada muutused?")), -1);
    EXPECT_EQ(PromptYesNoCancel(QStringLiteral("Kas salvestada muutused?")), 1);
    EXPECT_EQ(SelectFileSave(QStringLiteral("Salvesta PDF")), QStringLiteral("/tmp/a.pdf"));
    EXPECT_EQ(SelectFileOpen(QStringLiteral("Ava")), QString()); // queue empty: cancelled
    ShowDbError(QStringLiteral("constraint failed"));
    // Two notices, one yes/no, three yes/no/cancel, two file dialogs and one database error make
    // 9. A wrong count ends the test here, before the indexes below could run past the record.
    ASSERT_EQ(s.count(), 9);
    EXPECT_EQ(s.shown()[0].kind, ShownDialog::Warning);
    EXPECT_EQ(s.shown()[1].kind, ShownDialog::Information);
    EXPECT_EQ(s.shown()[2].kind, ShownDialog::YesNo);
    EXPECT_EQ(s.shown()[3].kind, ShownDialog::YesNoCancel);
    EXPECT_EQ(s.shown()[6].kind, ShownDialog::SaveFile);
    EXPECT_EQ(s.lastText(), QStringLiteral("[* constraint failed]"));
    EXPECT_EQ(s.pendingAnswers(), 0);
}

TEST(MessagesTest, EmptyQueueAnswersNoAndCancel)
{
    // With nothing queued the prompts still return. The three-way one gives -1 for cancel rather
    // than 0 for no.
    ScriptedDialogs s;
    EXPECT_FALSE(PromptYesNo(QStringLiteral("?")));
    EXPECT_EQ(PromptYesNoCancel(QStringLiteral("?")), -1);
    s.clear();
    EXPECT_EQ(s.count(), 0);
}

namespace {

// What a file dialog showed while it was open.
struct SeenFileDialog {
    // Stays false if no visible file dialog was found; the other members then hold only their
    // defaults.
    bool found = false;
    bool qtOwn = false;
    QString title;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QStringList nameFilters;
    // The order matters: readNextFileDialog takes entry 3 as the text of the accept button.
    QStringList labels;  // labelText of LookIn, FileName, FileType, Accept, Reject
    QStringList shown;   // the texts of its labels
    // Sorted because the button order in a dialog depends on the platform style.
    QStringList buttons; // the texts of its buttons under the file list, sorted
};

// Converts to std::string so that a failed comparison prints readable text. A list becomes one
// line, such as "Ava | Loobu".
std::string text(const QString &s) { return s.toStdString(); }
std::string text(const QStringList &l) { return l.join(QStringLiteral(" | ")).toStdString(); }

// Reads the file dialog that opens next and closes it with its own button:
// accepted as it opened, or cancelled.
void readNextFileDialog(SeenFileDialog &seen, bool accept)
{
    // The zero timer fires once the dialog's own event loop runs. The lambda writes through a
    // reference, so seen has to outlive the call that opens the dialog.
    QTimer::singleShot(0, [&seen, accept] {
        QFileDialog *dlg = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                dlg = d;
        if (!dlg)
            return;
        seen.found = true;
        seen.qtOwn = dlg->testOption(QFileDialog::DontUseNativeDialog);
        seen.title = dlg->windowTitle();
        seen.acceptMode = dlg->acceptMode();
        seen.fileMode = dlg->fileMode();
        seen.nameFilters = dlg->nameFilters();
        for (const QFileDialog::DialogLabel l :
             {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept, QFileDialog::Reject})
            seen.labels << dlg->labelText(l);
        for (const QLabel *l : dlg->findChildren<QLabel *>())
            seen.shown << l->text();
        // Only buttons in button boxes are collected, which leaves out the navigation tool buttons
        // above the file list.
        QList<QAbstractButton *> buttons;
        for (const QDialogButtonBox *box : dlg->findChildren<QDialogButtonBox *>())
            buttons << box->buttons();
        for (const QAbstractButton *b : buttons)
            seen.buttons << b->text();
        seen.buttons.sort();
        // Pressed as the user presses it: the button with the label.
        const QString press = accept ? seen.labels.value(3) : QStringLiteral("Loobu");
        for (QAbstractButton *b : buttons)
            if (b->text() == press && b->isEnabled()) {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
        // A dialog left open would block the caller for good. Rejecting it returns an empty path,
        // which then fails the path check of an accepted run.
        if (dlg->isVisible())
            dlg->reject(); // whatever failed above, the test goes on
    });
}

} // namespace

// Qt has no Estonian translation: every file dialog is Qt's own, its labels
// set in Estonian, and it still starts where asked and hands back the choice.
TEST(MessagesTest, FileDialogsAreQtsOwnWithEstonianLabels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString archive = dir.filePath(QStringLiteral("varukoopia.zip"));
    {
        // The open dialog accepts only an existing file, so an empty one is created for it.
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Only the name is prepared. If the file existed, saving could raise an overwrite question
    // that nothing here answers.
    const QString pdf = dir.filePath(QStringLiteral("aruanne.pdf"));

    struct Case {
        const char *name;
        QString title;
        std::function<QString(const QString &title)> open;
        QFileDialog::AcceptMode acceptMode;
        QFileDialog::FileMode fileMode;
        QStringList nameFilters; // none: not looked at
        QString accept;
        QString chosen; // when accepted as it opened
    };
    const std::vector<Case> cases = {
        {"open", QStringLiteral("Vali arhiiv"),
         [&](const QString &title) { return SelectFileOpen(title, archive, QStringLiteral("ZIP failid (*.zip)")); },
         QFileDialog::AcceptOpen, QFileDialog::ExistingFile, QStringList{QStringLiteral("ZIP failid (*.zip)")},
         QStringLiteral("Ava"), archive},
        {"save", QStringLiteral("Salvesta PDF"),
         [&](const QString &title) { return SelectFileSave(title, pdf, QStringLiteral("Pdf fail (*.pdf);;Kõik failid (*)")); },
         QFileDialog::AcceptSave, QFileDialog::AnyFile,
         QStringList{QStringLiteral("Pdf fail (*.pdf)"), QStringLiteral("Kõik failid (*)")}, QStringLiteral("Salvesta"), pdf},
        {"directory", QStringLiteral("Vali kaust"), [&](const QString &title) { return SelectDirectory(title, dir.path()); },
         QFileDialog::AcceptOpen, QFileDialog::Directory, QStringList{}, QStringLiteral("Ava"), dir.path()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each dialog is opened twice, with a fresh record each time, to check both the chosen
        // path and the empty result of a cancel.
        for (const bool accept : {true, false}) {
            SCOPED_TRACE(accept ? "accepted" : "cancelled");
            SeenFileDialog seen;
            // Has to come before c.open, which returns only when the dialog has closed.
            readNextFileDialog(seen, accept);
            const QString path = c.open(c.title);
            ASSERT_TRUE(seen.found);
            EXPECT_TRUE(seen.qtOwn);
            EXPECT_EQ(text(seen.title), text(c.title));
            EXPECT_EQ(seen.acceptMode, c.acceptMode);
            EXPECT_EQ(seen.fileMode, c.fileMode);
            if (!c.nameFilters.isEmpty()) {
                EXPECT_EQ(text(seen.nameFilters), text(c.nameFilters));
            }
            EXPECT_EQ(text(seen.labels),
                      text({QStringLiteral("Kaust"), QStringLiteral("Faili nimi"), QStringLiteral("Faili tüüp"), c.accept,
                            QStringLiteral("Loobu")}));
            // labelText reports what was set; this checks that the label widgets really display
            // it.
            for (const char *label : {"Kaust", "Faili nimi", "Faili tüüp"})
                EXPECT_TRUE(seen.shown.contains(QString::fromUtf8(label))) << label << " in " << text(seen.shown);
            QStringList buttons{c.accept, QStringLiteral("Loobu")};
            buttons.sort();
            EXPECT_EQ(text(seen.buttons), text(buttons));
            EXPECT_EQ(text(path), text(accept ? c.chosen : QString()));
        }
    }
}
