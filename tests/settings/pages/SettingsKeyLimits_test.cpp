// Values a page stores stay inside the range the next load accepts.
#include "settings/SettingsKeyLimits.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

TEST(SettingsKeyLimits, ValuesAreKeptInsideTheKeysRange)
{
    struct Case
    {
        const char* key;
        double value, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "displayRefresh", 10, 50 },          // Range 50..1000
        { "displayRefresh", 5000, 1000 },
        { "displayHint", 7, 1 },               // Flag
        { "displayAxisOrder", 12, 9 },         // array key, by its name
        { "displayResolution", nan, 0 },       // never a NaN into the record
        { "machineType", 123456, 123456 },     // read as it is
        { "noSuchKey", -3.5, -3.5 },
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, SettingsKeyLimits::Clamp(c.key, c.value)) << c.key;
    EXPECT_EQ(2, SettingsKeyLimits::ClampInt("displayWorkPosBtnMode", 2.5));  // halves to even
    EXPECT_EQ(2, SettingsKeyLimits::ClampInt("displayWorkPosBtnMode", 1.5));
    EXPECT_EQ(2147483647, SettingsKeyLimits::ClampInt("noSuchKey", 1e300));
}
