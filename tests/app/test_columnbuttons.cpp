#include "app/application.h"
#include "shell/columnbuttons.h"
#include "shell/columnbuttons_fortests.h"

#include <gtest/gtest.h>

// The program is whole when every button of the columns does something: a
// button without a handler would sit on the main page and do nothing.
TEST(ColumnButtons, EveryButtonOfTheColumnsHasItsHandler)
{
    clearColumnHandlers();
    registerColumnButtons();
    for (int i = 0; i < kColumnButtonCount; ++i) {
        const auto id = ColumnButton(i);
        EXPECT_TRUE(hasColumnHandler(id)) << columnButtonInfo(id).member;
    }
    clearColumnHandlers();
}
