// What holds for every registered page: it is built, it writes nothing into
// the copy while being built, and it shows the title its caption names.
#include "PageTestSupport.h"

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
