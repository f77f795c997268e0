#include "core/CommandLine.h"
#include <gtest/gtest.h>

namespace
{
struct RefCase { const char* line; int expected; };

class SettingsReference : public ::testing::TestWithParam<RefCase> {};

TEST_P(SettingsReference, EndsAnArgument)
{
    EXPECT_EQ(CommandLine::FindSettingsReference(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsReference, ::testing::Values(
    RefCase{ "", -1 },
    RefCase{ "/a/Mill.settings", 16 },
    RefCase{ "/a/MILL.SETTINGS", 16 },                // letter case ignored; the text after is empty
    RefCase{ "/a/b.settings start", 13 },             // the rest after one more character goes to the command processor
    RefCase{ "\"/a b/c.settings\" open x", 16 },
    RefCase{ "/x/a.settings.old/p.nc", -1 },          // holds the word without ending an argument there
    RefCase{ "/x/a.settingsX /y/b.settings", 28 },
    RefCase{ "hide", -1 }));
}

TEST(CommandLine, TheProfileSwitchesAndTheirProfilesAreLeftOutOfWhatTheProgramHandles)
{
    struct Case { juce::StringArray args; const char* rest; };
    const Case cases[] = {
        { { "-P", "Lathe", "part.nc" }, "part.nc" },
        { { "part.nc", "/p", "Lathe" }, "part.nc" },
        { { "PROFILE", "Mill", "-P", "Lathe", "my part.nc" }, "\"my part.nc\"" },
        { { "/projects/a.nc" }, "/projects/a.nc" },    // a path is no switch
        { { "-P" }, "" },
        { { "-Px", "a.nc" }, "-Px a.nc" },
        { {}, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine::Join(CommandLine::WithoutProfileSwitches(c.args)), c.rest)
            << c.args.joinIntoString(" ");
}
