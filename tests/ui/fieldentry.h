#pragma once

#include "ui/editfield.h"
#include "ui/qttexts.h"

#include "uitest.h"
#include "ui/editfield_fortests.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

// The ways text enters a field as the user puts it there, for tables of
// fields x ways: each puts text into the focused field. The selection the
// middle button pastes, which the headless platform lacks, and the Estonian
// context menu come from FieldEntryScope.

namespace fieldentry {

// One way in: puts text into the focused field w as the user would.
struct Way {
    const char *name;
    std::function<void(EditField &, const QString &)> enter;
};

inline QString g_selection;

inline void pasteFromMenu(EditField &f, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QContextMenuEvent open(QContextMenuEvent::Mouse, f.rect().center(), f.mapToGlobal(f.rect().center()));
    QApplication::sendEvent(&f, &open);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().startsWith(QStringLiteral("Kl&eebi")))
            paste = a;
    // A read-only field's menu offers no paste.
    EXPECT_EQ(paste != nullptr, !f.isReadOnly()) << "the Estonian paste in the menu";
    if (paste) {
        EXPECT_TRUE(paste->isEnabled());
        paste->trigger();
    }
    menu->close();
}

inline void drop(EditField &f, const QString &text)
{
    QMimeData data;
    data.setText(text);
    const QPoint at = f.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &enter);
    EXPECT_EQ(enter.isAccepted(), !f.isReadOnly());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &dropped);
}

inline const std::vector<Way> &ways()
{
    static const std::vector<Way> all{
        {"Ctrl+V",
         [](EditField &f, const QString &t) {
             QGuiApplication::clipboard()->setText(t);
             QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier);
         }},
        {"Shift+Insert",
         [](EditField &f, const QString &t) {
             QGuiApplication::clipboard()->setText(t);
             QTest::keyClick(&f, Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"menu", pasteFromMenu},
        {"middle button",
         [](EditField &f, const QString &t) {
             g_selection = t;
             QTest::mouseClick(&f, Qt::MiddleButton, Qt::NoModifier, f.rect().center());
         }},
        {"drop", drop},
        {"input method",
         [](EditField &f, const QString &t) {
             QInputMethodEvent commit;
             commit.setCommitString(t);
             QApplication::sendEvent(&f, &commit);
         }},
        {"AltGr key",
         [](EditField &f, const QString &t) {
             // Windows reports AltGr as Ctrl+Alt; each character one key.
             for (const char32_t ch : t.toUcs4()) {
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::ControlModifier | Qt::AltModifier,
                                 QString::fromUcs4(&ch, 1));
                 QApplication::sendEvent(&f, &press);
             }
         }},
    };
    return all;
}

// While it lives: Qt's texts in Estonian, and the middle button's selection
// read from g_selection.
class FieldEntryScope {
public:
    FieldEntryScope() : m_translator(qtTextsTranslator())
    {
        if (m_translator)
            QCoreApplication::installTranslator(m_translator.get());
        editfield::setPasteSource([](QClipboard::Mode mode) -> std::optional<QString> {
            if (mode == QClipboard::Selection)
                return g_selection;
            return QGuiApplication::clipboard()->text(mode);
        });
    }
    ~FieldEntryScope()
    {
        editfield::setPasteSource({});
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
        QGuiApplication::clipboard()->clear();
    }
    FieldEntryScope(const FieldEntryScope &) = delete;
    FieldEntryScope &operator=(const FieldEntryScope &) = delete;
    bool translated() const { return m_translator != nullptr; }

private:
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace fieldentry
