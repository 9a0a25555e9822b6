#include "ui/messages.h"

#include <gtest/gtest.h>

TEST(MessagesTest, ScriptedAnswersAndRecord)
{
    ScriptedDialogs s;
    s.answer(ScriptedDialogs::Yes);
    s.answer(ScriptedDialogs::No);
    s.answer(ScriptedDialogs::Cancel);
    s.answer(ScriptedDialogs::Yes);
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
    ScriptedDialogs s;
    EXPECT_FALSE(PromptYesNo(QStringLiteral("?")));
    EXPECT_EQ(PromptYesNoCancel(QStringLiteral("?")), -1);
    s.clear();
    EXPECT_EQ(s.count(), 0);
}
