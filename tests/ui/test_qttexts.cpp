/*
 * Opens the dialogs, menus and buttons that Qt words itself, with the program's translator
 * installed, and reads their texts. A modal dialog or a popup can hold up the code that opens it,
 * so a test queues its look with a zero timer first and the callback then runs inside the dialog's
 * own event loop. The gathered texts go through englishIn, whose result must be empty, and chosen
 * Estonian texts are compared literally. The callbacks write to locals of the test by reference,
 * so each has to finish before its test function returns.
 */
#include "ui/editfield.h"
#include "ui/messages.h"
#include "ui/qttexts.h"
#include "uitest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Qt ships no Estonian catalogue: the program's own one gives Qt's texts that
// a user meets. Each dialog and menu is opened as the program opens it and
// every text it shows is read; none of Qt's English texts may be among them.

namespace {

// Qt's English texts, as whole words in any case ('&' of mnemonics left out).
// "OK" and "Printer" are Estonian too.
const QStringList kEnglish = QString::fromUtf8(
                                 // the file dialog, its list and its questions
                                 "Name|Size|Type|Date Modified|bytes|KiB|MiB|archive|document|Computer|Folder|Drive|"
                                 "Look in|File name|Files of type|Directory|Back|Forward|Parent|View|Rename|hidden files|"
                                 "Show|already exists|replace|overwrite|not found|Please|"
                                 // context menus
                                 "Undo|Redo|Cut|Copy|Paste|Delete|Select All|Link Location|Step up|Step down|Scroll|"
                                 "edge|Top|Bottom|Page up|Page down|"
                                 // buttons
                                 "Yes|No|Cancel|Open|Save|Close|Apply|Reset|Help|Discard|Abort|Retry|Ignore|"
                                 "Restore Defaults|to All|Details|"
                                 // the print and page-setup dialogs
                                 "Print|Properties|Options|Location|Preview|Output|Local file|Copies|Collate|Reverse|"
                                 "Color|Grayscale|Page|Pages|Selection|Double Sided|binding|Paper|Orientation|Portrait|"
                                 "Landscape|Margins|margin|Width|Height|Advanced|Job|Custom|Envelope|Form")
                                 .split(u'|');

// An empty list gives an empty string, so a comparison with "" passes when nothing was found and
// otherwise prints the finds themselves.
std::string joined(const QStringList &texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

// "Undo in "&Undo"" for each English text found.
QStringList englishIn(const QStringList &texts)
{
    // Every listed text is tried on every text of the window, so one text can give several finds.
    QStringList found;
    for (const QString &english : kEnglish) {
        // The word boundaries keep "Name" from being found in "Rename" and "No" in "Note". For the
        // same reason a plural is not covered by its singular, and the list holds both "Page" and
        // "Pages".
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(english)),
                                      QRegularExpression::CaseInsensitiveOption);
        // Works on a copy, as the mark is taken out: "Cu&t" has to become "Cut", or the mark would
        // split the word and hide it.
        for (QString text : texts) {
            text.remove(u'&');
            if (word.match(text).hasMatch())
                found << english + QStringLiteral(" in \"") + text + u'"';
        }
    }
    return found;
}

// Names of the user's own folders are not Qt's texts.
bool isUsersName(const QString &text) { return text.isEmpty() || QFileInfo::exists(text) || text == QDir::home().dirName(); }

void addItemTexts(const QAbstractItemView *view, QStringList &texts)
{
    const QAbstractItemModel *model = view->model();
    // A view may have no model set, and then it has no texts to give.
    if (!model)
        return;
    for (int i = 0; i < model->columnCount(); ++i)
        texts << model->headerData(i, Qt::Horizontal).toString();
    // A view shows the children of its root index, in the file dialog the folder that is open.
    // Starting from the model's top would read other rows than those on the screen; deeper levels
    // are not read.
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r)
        for (int c = 0; c < model->columnCount(root); ++c) {
            const QModelIndex i = model->index(r, c, root);
            // Names of the user are skipped because a folder called Help would count as English.
            // isUsersName asks the disk, so a bare name is looked up in the working directory.
            for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                if (const QString t = i.data(role).toString(); !isUsersName(t))
                    texts << t;
        }
}

// Goes down into submenus, so their items stand in the same flat list after the item that opens
// them.
void addMenuTexts(const QList<QAction *> &actions, QStringList &texts)
{
    for (const QAction *a : actions) {
        // Without the cut at the tab the item would not equal the "&Kopeeri" the tests look for.
        // An action with no tool tip of its own returns its text without the '&' there, so an item
        // can be in the list in both forms.
        texts << a->text().section(u'\t', 0, 0) << a->toolTip(); // "&Kopeeri\tCtrl+C"
        if (a->menu())
            addMenuTexts(a->menu()->actions(), texts);
    }
}

// Every text of a window and its children, shown or on a page not shown yet:
// titles, labels, buttons, boxes, tabs, list items, column heads, actions
// and tool tips.
QStringList textsOf(const QWidget *window)
{
    QStringList texts{window->windowTitle()};
    // Actions of menus that open on a right click, as the file list's.
    addMenuTexts(window->findChildren<QAction *>(), texts);
    // findChildren gives only descendants, so the window itself is put in first.
    QList<const QWidget *> widgets{window};
    for (const QWidget *w : window->findChildren<QWidget *>())
        widgets << w;
    for (const QWidget *w : widgets) {
        texts << w->toolTip();
        // A widget can show actions that belong to an object outside this window, which the search
        // by children above does not reach. An action found both ways is only listed twice.
        addMenuTexts(w->actions(), texts);
        // One widget is at most one of these four kinds, hence the chain. Of a line edit only the
        // placeholder is read: its content is what the user or the test typed, not a text of Qt.
        if (auto *l = qobject_cast<const QLabel *>(w))
            texts << l->text();
        else if (auto *b = qobject_cast<const QAbstractButton *>(w))
            texts << b->text();
        else if (auto *g = qobject_cast<const QGroupBox *>(w))
            texts << g->title();
        else if (auto *e = qobject_cast<const QLineEdit *>(w))
            texts << e->placeholderText();
        // The items can be folders of the user, as in the file dialog's list of places, so they
        // pass the same filter as the rows of a view.
        if (auto *c = qobject_cast<const QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                if (!isUsersName(c->itemText(i)))
                    texts << c->itemText(i);
        if (auto *t = qobject_cast<const QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i) << t->tabToolTip(i);
        if (auto *v = qobject_cast<const QAbstractItemView *>(w))
            addItemTexts(v, texts);
    }
    texts.removeAll(QString());
    return texts;
}

// Null when nothing modal is open and also when the modal window is another kind of dialog, so a
// file dialog waiting underneath is never taken for the question.
QMessageBox *openMessageBox() { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }

// A question that comes up while `cause` runs: its texts, answered with the
// button of `answer`.
QStringList questionOf(const std::function<void()> &cause, QMessageBox::StandardButton answer)
{
    QStringList texts;
    bool seen = false;
    // Queued before the cause runs, because the cause does not return while the box is open. The
    // timer fires in the box's event loop, or in the wait at the end if no box came up.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return openMessageBox() != nullptr; }, 5000))
            return;
        QMessageBox *box = openMessageBox();
        seen = true;
        texts = textsOf(box);
        // The message goes first so that callers can take it with first(); the order of the other
        // texts follows the box's children.
        texts.prepend(box->text());
        if (QAbstractButton *b = box->button(answer))
            QTest::mouseClick(b, Qt::LeftButton);
        // A box that lacks the wanted button, or that stays open after the click, is rejected.
        // Left open, it would keep the cause from returning.
        if (box->isVisible())
            box->reject();
    });
    cause();
    // If no box came up, the callback runs inside this wait and uses its own five seconds here. It
    // is therefore over before the locals it refers to go out of scope.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000)) << "no question came up";
    return texts;
}

// The popup a right click at `at` on w opens, read and closed.
QStringList contextMenuOf(QWidget *w, QPoint at = QPoint(4, 4))
{
    QStringList texts;
    bool seen = false;
    // Queued first for the same reason as in questionOf: a menu run with exec holds up sendEvent
    // below until the callback closes it.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }, 5000))
            return;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            seen = true;
            addMenuTexts(menu->actions(), texts);
            menu->close();
        }
    });
    // The event carries the place both in the widget's own coordinates and on the screen, as the
    // widget may use the one to find what was clicked and the other to place the menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
    // Covers a menu that is only popped up, where sendEvent has returned before the callback had
    // its turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000)) << "no menu came up";
    texts.removeAll(QString());
    return texts;
}

// The text is compared with its mnemonic mark, so the print button is found as "&Prindi" and not
// as "Prindi". With several alike the first child wins, and null means there is none.
QAbstractButton *buttonWithText(const QWidget *window, const QString &text)
{
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Clicks the button with the text, as the user does.
void clickButton(const QWidget *window, const QString &text)
{
    QAbstractButton *b = buttonWithText(window, text);
    // Records the failure and returns, so that the caller goes on to close its dialogs.
    if (!b) {
        ADD_FAILURE() << "no button " << text.toStdString();
        return;
    }
    QTest::mouseClick(b, Qt::LeftButton);
}

// Closes the dialog open at its start however the look at it ended, so that
// a failed look never leaves the test waiting for ever.
struct RejectAtEnd {
    // Taken when the object is made, so it has to be the first thing in a callback, while the
    // dialog to close is still the active one. A failed ASSERT leaves the callback early and still
    // runs the destructor. The QPointer turns null if the dialog is deleted meanwhile.
    QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    ~RejectAtEnd()
    {
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
};

// Looks the name up in column 0 and gives the text of another column in that row. The result is
// empty both when the row is not there and when the cell has no text yet, which the wait for the
// folder uses as its sign to go on waiting.
QString itemText(const QAbstractItemView *view, const QString &name, int column)
{
    const QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r)
        if (model->index(r, 0, root).data().toString() == name)
            return model->index(r, column, root).data().toString();
    return QString();
}

// One translator serves all the tests of the suite: it is installed once before the first and
// deleted after the last. If the catalogue cannot be had, each test stops in SetUp instead of
// failing on text after text.
class QtTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        translator = qtTextsTranslator();
        if (translator)
            QCoreApplication::installTranslator(translator.get());
    }
    static void TearDownTestSuite() { translator.reset(); } // leaves the application as well
    void SetUp() override { ASSERT_NE(translator, nullptr) << "the catalogue is not built into the program"; }

    static inline std::unique_ptr<QTranslator> translator;
};

} // namespace

// Saving over a file: the list of files as Qt draws it and the question of
// overwriting it.
TEST_F(QtTexts, SaveDialogListAndOverwriteQuestion)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kaust-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString archive = dir.filePath(QStringLiteral("arhiiv.zip"));
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x05\x06", 4);
        f.write(QByteArray(15, '\0')); // 19 bytes, an empty ZIP archive
        // Written out before the time is set, as bytes that reach the file later would move its
        // modification time to the present again.
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7)), QFileDevice::FileModificationTime));
    }
    {
        QFile f(dir.filePath(QStringLiteral("aruanne.pdf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 9 bytes of heading and 4991 blanks make 5000, and 5000 / 1024 = 4.88, the size expected
        // below with a decimal comma.
        f.write("%PDF-1.4\n" + QByteArray(4991, ' '));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("alamkaust")));

    QStringList dialogTexts, question;
    QString zipSize, zipType, zipDate, pdfSize, folderType;
    // Runs once SelectFileSave below has opened its dialog. An ASSERT in here leaves only this
    // lambda, and the dialog is then closed by the object on the next line.
    QTimer::singleShot(0, [&] {
        const RejectAtEnd end;
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // These object names belong to the parts of Qt's own file dialog. The detailed view has
        // the columns name, size, type and date, numbered from 0 as itemText takes them.
        if (auto *detail = dlg->findChild<QAbstractButton *>(QStringLiteral("detailModeButton")))
            detail->click();
        auto *list = dlg->findChild<QAbstractItemView *>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        // The folder is read in the background.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The type column is empty until a row has been read, so all three rows must have
                // it before any value is taken.
                for (const char *name : {"arhiiv.zip", "aruanne.pdf", "alamkaust"})
                    if (itemText(list, QString::fromUtf8(name), 2).isEmpty())
                        return false;
                return true;
            },
            60000));
        zipSize = itemText(list, QStringLiteral("arhiiv.zip"), 1);
        zipType = itemText(list, QStringLiteral("arhiiv.zip"), 2);
        zipDate = itemText(list, QStringLiteral("arhiiv.zip"), 3);
        pdfSize = itemText(list, QStringLiteral("aruanne.pdf"), 1);
        folderType = itemText(list, QStringLiteral("alamkaust"), 2);
        // Read before the name is typed, while no question is open.
        dialogTexts = textsOf(dlg);

        auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("arhiiv.zip"));
        question = questionOf([&] { clickButton(dlg, QStringLiteral("Salvesta")); }, QMessageBox::No);
        EXPECT_TRUE(dlg->isVisible()); // "Ei": the user chooses again
    });
    // The callback answers "Ei" and then rejects the dialog, so no file is chosen and the path
    // comes back empty.
    EXPECT_EQ(SelectFileSave(QStringLiteral("Salvesta"), archive, QStringLiteral("Failid (*.zip *.pdf)")).toStdString(), "");

    EXPECT_EQ(joined(englishIn(dialogTexts)), "") << joined(dialogTexts);
    for (const char *t : {"Nimi", "Suurus", "Tüüp", "Muutmise kuupäev", "Arvuti", "&Nimeta ümber", "&Kustuta",
                          "Näita &peidetud faile", "&Uus kaust", "Tagasi", "Loo uus kaust", "Üksikasjalik vaade",
                          "Näita veergu Suurus", "Kaust", "Faili nimi", "Salvesta", "Loobu"})
        EXPECT_TRUE(dialogTexts.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(zipSize.toStdString(), "19 baiti");
    EXPECT_EQ(zipType.toStdString(), "ZIP-fail");
    EXPECT_EQ(zipDate.toStdString(), "05.03.2024 14:07");
    EXPECT_EQ(pdfSize.toStdString(), "4,88 kB");
    EXPECT_EQ(folderType.toStdString(), "Kaust");

    ASSERT_FALSE(question.isEmpty());
    EXPECT_EQ(question.first().toStdString(), "arhiiv.zip on juba olemas.\nKas asendada see?");
    EXPECT_TRUE(question.contains(QStringLiteral("&Jah")) && question.contains(QStringLiteral("&Ei"))) << joined(question);
    EXPECT_EQ(joined(englishIn(question)), "");
    EXPECT_TRUE(QFileInfo(archive).size() == 19); // not replaced
}

TEST_F(QtTexts, OpenDialogFileNotFound)
{
    // Nothing is put into the folder, so the name typed below cannot exist there.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kaust-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QStringList dialogTexts, question;
    QTimer::singleShot(0, [&] {
        const RejectAtEnd end;
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dialogTexts = textsOf(dlg);
        auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("puudub.zip"));
        // Return in the name field accepts the dialog as its button would. The box only informs
        // and is answered with OK, after which the dialog is still open until the end object
        // rejects it.
        question = questionOf([&] { QTest::keyClick(name, Qt::Key_Return); }, QMessageBox::Ok);
    });
    EXPECT_EQ(SelectFileOpen(QStringLiteral("Vali arhiiv"), dir.path(), QStringLiteral("ZIP failid (*.zip)")).toStdString(), "");

    EXPECT_EQ(joined(englishIn(dialogTexts)), "") << joined(dialogTexts);
    ASSERT_FALSE(question.isEmpty());
    EXPECT_EQ(question.first().toStdString(), "puudub.zip\nFaili ei leitud.\nKontrolli, kas faili nimi on õige.");
    EXPECT_EQ(joined(englishIn(question)), "");
}

TEST_F(QtTexts, ContextMenusOfTextFieldsAndScrollBars)
{
    QWidget window;
    auto *field = new EditField(&window);
    field->setText(QStringLiteral("Arve 12"));
    field->selectAll();
    auto *text = new QTextEdit(&window);
    text->setPlainText(QStringLiteral("Märkus"));
    text->selectAll();
    auto *plain = new QPlainTextEdit(QStringLiteral("Märkus"), &window);
    auto *browser = new QTextBrowser(&window);
    browser->setHtml(QStringLiteral("<a href=\"#abi\">Abi</a>"));
    auto *spin = new QSpinBox(&window);
    auto *across = new QScrollBar(Qt::Horizontal, &window);
    auto *down = new QScrollBar(Qt::Vertical, &window);
    int y = 0;
    // Rows 40 high at steps of 45 keep the widgets from covering each other, and a click at 4, 4
    // falls inside each of them.
    for (QWidget *w : std::initializer_list<QWidget *>{field, text, plain, browser, spin, across, down}) {
        w->setGeometry(0, y, 200, 40);
        y += 45;
    }
    ASSERT_TRUE(showActive(window));

    // Text fields take the click on their viewport; the browser's on its link.
    QTextCursor onLink(browser->document());
    // Position 1 lies between the first two letters of the link "Abi". Its rectangle is known only
    // once the text is laid out, so it is asked for after the window is shown, and it is in the
    // coordinates of the viewport that gets the click.
    onLink.setPosition(1);
    struct Case {
        const char *name;
        QWidget *widget;
        QPoint at;
        QStringList expected; // among the menu's items
    };
    // The marks are part of the comparison. The number field words its own select-all item, "V&ali
    // kõik", which is why that item is not in this common list.
    const QStringList editing{QStringLiteral("&Võta tagasi"), QStringLiteral("&Tee uuesti"), QStringLiteral("&Lõika"),
                              QStringLiteral("&Kopeeri"),     QStringLiteral("Kl&eebi"),     QStringLiteral("Kustuta")};
    const std::vector<Case> cases = {
        {"line field", field, QPoint(4, 4), editing + QStringList{QStringLiteral("Vali kõik")}},
        {"text field", text->viewport(), QPoint(4, 4), editing + QStringList{QStringLiteral("Vali kõik")}},
        {"plain text field", plain->viewport(), QPoint(4, 4), editing + QStringList{QStringLiteral("Vali kõik")}},
        {"link in a read-only text",
         browser->viewport(),
         browser->cursorRect(onLink).center(),
         {QStringLiteral("Kopeeri li&ngi aadress"), QStringLiteral("&Kopeeri"), QStringLiteral("Vali kõik")}},
        {"number field", spin, QPoint(4, 4),
         editing + QStringList{QStringLiteral("V&ali kõik"), QStringLiteral("&Suurenda"), QStringLiteral("Vä&henda")}},
        {"scroll bar across",
         across,
         QPoint(4, 4),
         {QStringLiteral("Keri siia"), QStringLiteral("Vasak serv"), QStringLiteral("Keri paremale")}},
        {"scroll bar down",
         down,
         QPoint(4, 4),
         {QStringLiteral("Keri siia"), QStringLiteral("Ülaserv"), QStringLiteral("Lehekülg alla")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList menu = contextMenuOf(c.widget, c.at);
        EXPECT_EQ(joined(englishIn(menu)), "") << joined(menu);
        // Only these items must be there; others may stand in the menu too, but the check above
        // has read them for English.
        for (const QString &item : c.expected)
            EXPECT_TRUE(menu.contains(item)) << item.toStdString() << " in " << joined(menu);
    }
}

// Every standard button, in a message box and in a row of dialog buttons.
TEST_F(QtTexts, StandardButtons)
{
    const std::vector<std::pair<QDialogButtonBox::StandardButton, const char *>> buttons = {
        {QDialogButtonBox::Ok, "OK"},
        {QDialogButtonBox::Cancel, "Loobu"},
        {QDialogButtonBox::Yes, "&Jah"},
        {QDialogButtonBox::No, "&Ei"},
        {QDialogButtonBox::Open, "Ava"},
        {QDialogButtonBox::Save, "Salvesta"},
        {QDialogButtonBox::SaveAll, "Salvesta kõik"},
        {QDialogButtonBox::YesToAll, "Jah &kõigile"},
        {QDialogButtonBox::NoToAll, "E&i kõigile"},
        {QDialogButtonBox::Abort, "Katkesta"},
        {QDialogButtonBox::Retry, "Proovi uuesti"},
        {QDialogButtonBox::Ignore, "Eira"},
        {QDialogButtonBox::Close, "Sulge"},
        {QDialogButtonBox::Discard, "Hülga"},
        {QDialogButtonBox::Help, "Abi"},
        {QDialogButtonBox::Apply, "Rakenda"},
        {QDialogButtonBox::Reset, "Lähtesta"},
        {QDialogButtonBox::RestoreDefaults, "Taasta vaikeväärtused"},
    };
    QDialogButtonBox row;
    QMessageBox box;
    box.setText(QStringLiteral("Kas jätkame?"));
    // A detailed text makes the message box add a button of its own for showing the details, and
    // the last check of this test looks for its text.
    box.setDetailedText(QStringLiteral("Üksikasjad"));
    for (const auto &[button, estonian] : buttons) {
        row.addButton(button);
        // The two enums give a standard button the same value, so the cast names the same button
        // in the message box.
        box.addButton(QMessageBox::StandardButton(button));
    }
    box.show();
    for (const auto &[button, estonian] : buttons) {
        // The text of the button is read through this pointer next, so a missing one must end the
        // test.
        ASSERT_NE(row.button(button), nullptr);
        EXPECT_EQ(row.button(button)->text().toStdString(), estonian);
        EXPECT_EQ(box.button(QMessageBox::StandardButton(button))->text().toStdString(), estonian);
    }
    const QStringList texts = textsOf(&box) + textsOf(&row);
    EXPECT_EQ(joined(englishIn(texts)), "") << joined(texts);
    EXPECT_TRUE(texts.contains(QStringLiteral("Näita üksikasju..."))) << joined(texts);
}

// The print dialog with its options, its printer's properties (the page
// setup among them) and the question of printing over a file.
TEST_F(QtTexts, PrintDialogAndPageSetup)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kaust-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString earlier = dir.filePath(QStringLiteral("aruanne.pdf"));
    {
        // Opening for writing creates the file, and an empty one is enough: the question depends
        // on its being there.
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    // Shown and not run with exec, so the test goes on beside the open dialog and needs callbacks
    // only for the windows that open on top of it.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The button bears this text only while the options are folded away, so a dialog that opens
    // unfolded is left as it is.
    if (QAbstractButton *options = buttonWithText(&dialog, QStringLiteral("&Valikud >>")))
        options->click();
    QStringList texts = textsOf(&dialog);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Printimine");
    for (const char *t : {"&Prindi", "Loobu", "&Omadused", "Koopiaid:", "Leheküljed", "Kõik leheküljed"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << " in " << joined(texts);

    // The printer's properties: the page setup and the job's options.
    QStringList properties;
    bool propertiesSeen = false;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000))
            return;
        QWidget *dlg = QApplication::activeModalWidget();
        // Should the active dialog be the print dialog itself, the flag stays false and the check
        // after the click fails, instead of its texts passing for those of the properties.
        propertiesSeen = dlg != &dialog;
        properties = textsOf(dlg);
        dlg->close();
    });
    if (QAbstractButton *b = buttonWithText(&dialog, QStringLiteral("&Omadused")); b && b->isEnabled()) {
        // Returns only when the properties dialog is closed, which the callback queued above does.
        // The texts are therefore complete on the next lines.
        b->click();
        EXPECT_TRUE(propertiesSeen);
        for (const char *t : {"Printeri omadused", "Paberi formaat:", "Paigutus", "Püstpaigutus", "Rõhtpaigutus", "Veerised"})
            EXPECT_TRUE(properties.contains(QString::fromUtf8(t))) << t << " in " << joined(properties);
    } else {
        ADD_FAILURE() << "no properties button";
    }

    // Printing to the file of an earlier report asks first.
    auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    QStringList question;
    // The field can be used only where the dialog prints to a file. With a real printer chosen the
    // question is left out, and its empty list adds nothing to the check at the end.
    if (file && file->isEnabled()) {
        file->setText(earlier);
        question = questionOf([&] { clickButton(&dialog, QStringLiteral("&Prindi")); }, QMessageBox::No);
        ASSERT_FALSE(question.isEmpty());
        // The print dialog asks in other words than the file dialog and names the whole path, not
        // just the file.
        EXPECT_EQ(question.first().toStdString(), earlier.toStdString() + " on juba olemas.\nKas kirjutada see üle?");
    }
    // The answer was "Ei", so the print dialog is still open.
    dialog.reject();

    // The texts of all three windows are checked together, so a find does not say which window it
    // came from; the printed list has them in the order dialog, properties, question.
    texts << properties << question;
    EXPECT_EQ(joined(englishIn(texts)), "") << joined(texts);
}
