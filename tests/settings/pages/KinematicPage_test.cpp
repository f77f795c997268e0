// The kinematics page: choosing a kinematics and editing its parameters,
// which stay in the dialog until it is confirmed.
#include "PageTestSupport.h"
#include "kinematics/KinematicsItem.h"
#include "settings/pages/Form_Settings_MotionKinematic.h"

using namespace page_test;

namespace
{
// Must match the registered caption, as the tests find the page by it.
const char* const kKinematic = "203 Motion:Kinematic";

// A kinematics with two parameters, registered for these tests only.
struct TwoArmKinematics : KinematicsBase
{
    // Has to agree with the id 77 given to the store below.
    int GetIdx() const override { return 77; }
    void SetParams(const std::vector<double>&) override {}
    void GetParams(std::vector<double>&) const override {}
    // Both transforms report failure and the parameter calls do nothing. The page tests need only
    // the entry's names and parameter count, not working motion.
    bool Forward(const double*, double*) const override { return false; }
    bool Inverse(const double*, double*) const override { return false; }
    bool Limits(void*, void*, void*, void*) const override { return false; }
};
// Being at namespace scope, it is built before the tests run and stays registered for the whole
// program, so tests that walk the registry see it too.
KinematicsItemStore<TwoArmKinematics> twoArm(77, "TwoArm", "Two arms", 2, "Arm", "Offset");

// Skips id 1, the direct mapping, and anything without parameters. The result depends on registry
// order and need not be TwoArm, but that entry ensures there is something to find.
const KinematicsItem* FirstWithParams()
{
    for (const KinematicsItem* k : KinematicsItem::GetRegistry())
        if (k->id > 1 && k->GetParamCount() > 0) return k;
    return nullptr;
}
}

TEST(KinematicPage, ListsTheRegistryAndFallsBackToDirectMapping)
{
    // The fallback needs the direct mapping to be registered; without it the checks below would
    // dereference null.
    ASSERT_NE(nullptr, KinematicsItem::FindById(1));
    SettingsData copy = Defaults(0);
    // An unknown id leaves the choice empty and shows the direct mapping's panel, but the stored
    // 300 must survive until the user picks something.
    copy.motionKinematicsId = 300;
    PageHost host(copy, kKinematic);
    auto* page = dynamic_cast<Form_Settings_MotionKinematic*>(host.Page());
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(0, page->kinematics.getSelectedId());
    EXPECT_EQ(1, page->GetShownId());
    EXPECT_EQ(300, copy.motionKinematicsId);
    EXPECT_EQ(juce::String(KinematicsItem::FindById(1)->description), page->kinematics.getItemText(0));
    Pick(page->kinematics, 9999);  // not registered
    // Picking an id the registry lacks stores the direct mapping's id 1, while the page then shows
    // no kinematics at all.
    EXPECT_EQ(1, copy.motionKinematicsId);
    EXPECT_EQ(0, page->GetShownId());
}

TEST(KinematicPage, DirectMappingShowsThatItNeedsNoConfiguration)
{
    SettingsData copy = Defaults(0);
    copy.motionKinematicsId = 1;
    PageHost host(copy, kKinematic);
    auto* page = dynamic_cast<Form_Settings_MotionKinematic*>(host.Page());
    ASSERT_NE(nullptr, page);
    ASSERT_NE(nullptr, page->panel);
    EXPECT_TRUE(page->panel->isVisible());
    // The panel must really be a child of the page: a visible flag alone would not put it on
    // screen.
    EXPECT_EQ(page, page->panel->getParentComponent());
    EXPECT_TRUE(page->params.empty());
    const juce::Label* none = nullptr;
    // The label is found by its text among the panel's direct children, so nesting it deeper or
    // rewording it breaks this search.
    for (auto* c : page->panel->getChildren())
        if (auto* l = dynamic_cast<juce::Label*>(c); l != nullptr && l->getText() == "No configuration needed") none = l;
    ASSERT_NE(nullptr, none);
    EXPECT_TRUE(none->isVisible());
    // Below the choice, inside the page.
    const auto at = page->getLocalArea(none, none->getLocalBounds());
    // The label's bounds are first converted to page coordinates, since its own position is
    // relative to the panel and cannot be compared with the choice box.
    EXPECT_GT(at.getY(), page->kinematics.getBottom());
    EXPECT_LE(at.getBottom(), page->getHeight());
}

TEST(KinematicPage, EditedParametersStayInTheDialogUntilOk)
{
    const KinematicsItem* k = FirstWithParams();
    ASSERT_NE(nullptr, k);
    // Registry entries are shared by the whole program, so an edit that leaked into one would also
    // affect later tests.
    const double before = k->GetParamValue(0);
    SettingsData copy = Defaults(0);
    PageHost host(copy, kKinematic);
    auto* page = dynamic_cast<Form_Settings_MotionKinematic*>(host.Page());
    ASSERT_NE(nullptr, page);
    Pick(page->kinematics, k->id);
    EXPECT_EQ(k->id, copy.motionKinematicsId);
    // One editor per parameter; the check guards the access to params[0] below.
    ASSERT_EQ((size_t) k->GetParamCount(), page->params.size());
    EXPECT_EQ(juce::String(k->GetParamName(0)) + ":", page->params[0]->GetCaptionLabel()->getText());
    Type(*page->params[0], juce::String(before + 12.5));
    host.dialog->SelectPage(0);  // leaving the page hands nothing to the registry
    EXPECT_EQ(before, k->GetParamValue(0));
    std::vector<double> kept;
    // The dialog keeps edited parameters by kinematics id, so they outlive the page that was just
    // left.
    host.dialog->GetKinematicsParams(k->id, kept);
    ASSERT_FALSE(kept.empty());
    // The number went through text on its way into the slider, hence the tolerance.
    EXPECT_NEAR(before + 12.5, kept[0], 1e-9);
}
