// The page registry keeps registrations in caption order as they come and go.
#include "settings/Form_SettingsBase.h"
#include "settings/SettingsPageList.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Registers pages under numbered captions and checks that the global list stays sorted while
// entries come and go. A registration lasts as long as its SettingsPageListStore object:
// constructing it adds the entry, destroying it removes the entry. Page is the smallest form that
// Create can build.
struct Page : Form_SettingsBase
{
    explicit Page(Form_Settings* d) : Form_SettingsBase(d, "Page") {}
};

std::vector<juce::String> Captions()
{
    std::vector<juce::String> out;
    for (auto* p : SettingsPageList::GetPages()) out.push_back(p->GetCaption());
    return out;
}
}

TEST(SettingsPageList, SortsByCaptionWhateverTheRegistrationOrder)
{
    // The index and size checks below only hold if the list starts empty.
    const size_t before = SettingsPageList::GetPages().size();
    std::vector<std::unique_ptr<SettingsPageList>> regs;
    for (const char* c : { "10 Motors", "022 User interface: Geometry", "00 General", "101 Motors:StepsPerUnit",
                           "02 User Interface", "024 User interface: Shortcuts", "60 Motor Drivers",
                           "021 User interface: Position", "106 Motors:Limit Switches", "20 Motion" })
        regs.push_back(std::make_unique<SettingsPageListStore<Page>>(c));
    // The order is by text, not by number: "101 Motors" comes before "20 Motion", and "02 User"
    // before "021 User" because a space sorts before a digit.
    const std::vector<juce::String> expected = {
        "00 General", "02 User Interface", "021 User interface: Position", "022 User interface: Geometry",
        "024 User interface: Shortcuts", "10 Motors", "101 Motors:StepsPerUnit", "106 Motors:Limit Switches",
        "20 Motion", "60 Motor Drivers",
    };
    ASSERT_EQ(before, 0u) << "the library registers no pages of its own yet";
    EXPECT_EQ(expected, Captions());

    // Create hands over a new form that the caller must delete.
    std::unique_ptr<Form_SettingsBase> page(SettingsPageList::GetPages()[0]->Create(nullptr));
    EXPECT_NE(nullptr, dynamic_cast<Page*>(page.get()));

    regs.erase(regs.begin());  // "10 Motors" leaves
    EXPECT_EQ(9u, SettingsPageList::GetPages().size());
    // With "10 Motors" gone from index 5, its successor moves up.
    EXPECT_EQ(juce::String("101 Motors:StepsPerUnit"), SettingsPageList::GetPages()[5]->GetCaption());
    regs.clear();
    EXPECT_TRUE(SettingsPageList::GetPages().empty());
}
