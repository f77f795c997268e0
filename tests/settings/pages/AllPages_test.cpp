// What holds for every registered page: it is built, it writes nothing into
// the copy while being built, and it shows the title its caption names.
#include "PageTestSupport.h"
#include "ReadableText.h"
#include "core/ThemeColourTable.h"

using namespace page_test;

TEST(AllPages, BuildingAPageWritesNothing)
{
    const auto& pages = SettingsPageList::GetPages();
    ASSERT_FALSE(pages.empty());
    for (int units : { 0, 1 })
        for (const auto* entry : pages)
        {
            SCOPED_TRACE(entry->GetCaption() + (units ? " (in)" : " (mm)"));
            SettingsData copy = Defaults(units);
            // Values outside the keys' ranges must survive a look at the page too.
            copy.displayHint = 5;
            copy.displayResolution = 0.123456789;
            PageHost host(copy, entry->GetCaption());
            SettingsData before;
            std::memcpy(&before, &copy, sizeof before);
            host.dialog->SelectPage(PageIndex(entry->GetCaption()));
            ASSERT_NE(nullptr, host.Page());
            EXPECT_EQ(entry->GetCaption(), host.Page()->getName());
            // The backlash page turns compensation off when no axis has backlash.
            if (entry->GetCaption() == "104 Motors:Backlash") before.motorBacklashType = 0;
            EXPECT_EQ(0, std::memcmp(&before, &copy, sizeof copy));
        }
}

namespace
{
// A colour set current for as long as it lives: a fixed one (0 dark, 1
// medium, 2 light) or the custom set built from `base`.
struct ColoursInUse
{
    SettingsData live;
    ColoursInUse(int set, uint32_t base)
    {
        std::memcpy(&live, &SettingsDataInstance, sizeof live);
        SettingsDataInstance.displayColorSet = set;
        if (set == 3)
        {
            SettingsDataInstance.displayColorCustom = base;
            ThemeColourTable::BuildFromBaseColour(3, juce::Colour(base));
        }
    }
    ~ColoursInUse()
    {
        std::memcpy(&SettingsDataInstance, &live, sizeof live);
        ThemeColourTable::ResetCustomSet();
    }
};
}

TEST(AllPages, EveryTextReadsInEveryColourSet)
{
    // The program's look draws from the framework's V3 look; the pages' own
    // colours must come from the theme on top of it.
    juce::LookAndFeel_V3 look;
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    // Taken before the custom set is built: loading the defaults rebuilds it
    // from the default base colour.
    const SettingsData defaults = Defaults(0);
    const struct
    {
        const char* name;
        int set;
        uint32_t base;
    } sets[] = { { "dark", 0, 0 }, { "medium", 1, 0 }, { "light", 2, 0 },
                 { "custom light", 3, 0xFFE6E2D6u }, { "custom dark", 3, 0xFF1C2630u } };
    for (const auto& c : sets)
    {
        ColoursInUse colours(c.set, c.base);
        for (const auto* entry : SettingsPageList::GetPages())
        {
            SCOPED_TRACE(entry->GetCaption() + " in the " + c.name + " set");
            SettingsData copy = defaults;
            copy.displayColorSet = c.set;
            if (c.set == 3) copy.displayColorCustom = c.base;
            PageHost host(copy, entry->GetCaption());
            ASSERT_NE(nullptr, host.Page());
            // The page lies on the panel gradient from role 8 to role 7.
            for (const auto& p : ReadableText::Check(*host.Page(), { ThemeColourTable::Current(8), ThemeColourTable::Current(7) }))
                ADD_FAILURE() << p.what << ": " << p.text.toDisplayString(true) << " on " << p.back.toDisplayString(true);
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
