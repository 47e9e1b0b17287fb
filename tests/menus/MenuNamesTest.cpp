// Numbered asset names of the menu scenes.
#include <gtest/gtest.h>

#include "menus/MenuParts.h"

namespace {

struct NameCase {
    const char* pattern;
    int n;
    const char* expected;
};

TEST(MenuNames, NumberedNamesFollowTheirPattern) {
    // The 12345 row yields 21 characters from an 18-character pattern, so a result cut to the
    // pattern's length would fail.
    const NameCase cases[] = {
        {"LvlSpineLvl%d.json", 1, "LvlSpineLvl1.json"},
        {"LvlSpineLvl%d.atlas", 5, "LvlSpineLvl5.atlas"},
        {"LvlSpineLvl%d.json", 12345, "LvlSpineLvl12345.json"},
        {"%d", -7, "-7"},
    };
    // EXPECT_EQ lets later rows run after a mismatch; the streamed pattern helps tell which row
    // failed.
    for (const NameCase& c : cases) EXPECT_EQ(menus::numbered(c.pattern, c.n), c.expected) << c.pattern;
}

TEST(MenuNames, NullPatternGivesEmptyName) { EXPECT_EQ(menus::numbered(nullptr, 3), ""); }

}  // namespace
