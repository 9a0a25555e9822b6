#include "forms/formbuilder.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

// A button that keeps its access key takes it from every other button of its
// owner, whose caption then underlines nothing and otherwise stays as it was.

namespace {

struct KeptKeyCase {
    const char *keyed;    // the caption of the button that keeps its key
    const char *other;    // the caption of another button of the owner
    bool nested;          // the other stands in a part of the owner
    const char *shown;    // the other's caption afterwards
    const char *otherKey; // the other's key afterwards
};

class KeepAccessKeys : public ::testing::TestWithParam<KeptKeyCase> {};

} // namespace

TEST_P(KeepAccessKeys, OtherButtonsGiveUpTheKeyAndItsUnderline)
{
    const KeptKeyCase &c = GetParam();
    QWidget owner;
    QWidget part(&owner);
    QPushButton keyed(QString::fromUtf8(c.keyed), &owner);
    QPushButton other(QString::fromUtf8(c.other), c.nested ? &part : &owner);
    const QKeySequence keyedKey = keyed.shortcut();

    form::keepAccessKeys(&owner, {&keyed});

    EXPECT_EQ(other.text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(other.shortcut(), QKeySequence(QString::fromLatin1(c.otherKey)));
    EXPECT_EQ(keyed.text(), QString::fromUtf8(c.keyed));
    EXPECT_EQ(keyed.shortcut(), keyedKey);
}

INSTANTIATE_TEST_SUITE_P(Captions, KeepAccessKeys,
                         ::testing::Values(KeptKeyCase{"&Arvuta", "&Abi", false, "Abi", ""},
                                           KeptKeyCase{"&Arvuta", "&Abi", true, "Abi", ""},
                                           KeptKeyCase{"&Arvuta", "K&irje", false, "K&irje", "Alt+I"},
                                           KeptKeyCase{"&Arvuta", "Arve && &arvutus", false, "Arve && arvutus", ""},
                                           KeptKeyCase{"&Toimingud", "&Taasta varukoopiast", true, "Taasta varukoopiast", ""},
                                           KeptKeyCase{"&Ülevaade", "Ü&lemine", false, "Ü&lemine", "Alt+L"},
                                           KeptKeyCase{"&Ülevaade", "&Ühik", false, "Ühik", ""},
                                           KeptKeyCase{"Arvuta", "&Abi", false, "&Abi", "Alt+A"},
                                           KeptKeyCase{"Arvuta", "Abi F1", false, "Abi F1", ""}));
