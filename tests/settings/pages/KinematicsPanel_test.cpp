// The kinematics panels: layouts, unit display and the value round trip.
#include "PageTestSupport.h"
#include "kinematics/KinematicsItem.h"
#include "kinematics/Kinematics_Bipod.h"
#include "settings/pages/Form_Settings_MotionKinematic.h"
#include "settings/pages/KinematicsPanel.h"

using namespace page_test;

namespace
{
// Checks the kinematics panels from three sides: made bare by KinematicsPanel::Create, shown on
// the settings page, and handed out by a kinematics object that finds its maker through a global
// pointer. Values go in and come out in millimetres while the sliders show the chosen unit, so the
// tests compare both ends of that path. The stub type gives id 310 an entry with six parameters,
// built during static initialisation; its Forward, Inverse and Limits just answer false, as
// nothing here needs motion math.
struct SixParams : KinematicsBase
{
    int GetIdx() const override { return 310; }
    void SetParams(const std::vector<double>&) override {}
    void GetParams(std::vector<double>&) const override {}
    bool Forward(const double*, double*) const override { return false; }
    bool Inverse(const double*, double*) const override { return false; }
    bool Limits(void*, void*, void*, void*) const override { return false; }
};
KinematicsItemStore<SixParams> sixParams(310, "TripodLinearTest", "Linear delta", 6, "a", "b", "c", "d", "e", "f");
}

TEST(KinematicsPanel, LayoutsOfTheFamily)
{
    struct Case
    {
        int id, rows, height;
        const char* firstCaption;
        double firstInitial;
    };
    // The height is not proportional to the row count (no rows give 112, one gives 130, four 327,
    // six 437), so each id lists its own.
    const Case cases[] = {
        { 1, 0, 112, nullptr, 0 },    { 100, 0, 112, nullptr, 0 },  { 200, 1, 130, "Distance:", 100 }, { 800, 1, 130, "Distance:", 0 },
        { 810, 1, 130, "Distance:", 0 }, { 500, 0, 112, nullptr, 0 },   { 1000, 0, 112, nullptr, 0 },
        { 1210, 0, 112, nullptr, 0 }, { 300, 4, 327, "Arm Length:", 150 }, { 310, 6, 437, "Arm Length:", 269 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto panel = KinematicsPanel::Create(c.id);
        ASSERT_NE(nullptr, panel);
        EXPECT_EQ(KinematicsPanel::kWidth, panel->getWidth());
        EXPECT_EQ(c.height, panel->getHeight());
        // A wrong count has to stop the test here: slider 0 is read only when there are rows, and
        // ids without rows carry a null caption.
        ASSERT_EQ(c.rows, panel->GetRowCount());
        if (c.rows > 0)
        {
            EXPECT_EQ(juce::String(c.firstCaption), panel->GetSlider(0)->GetCaptionLabel()->getText());
            EXPECT_EQ(c.firstInitial, panel->GetSlider(0)->GetValue());
        }
    }
    EXPECT_EQ(nullptr, KinematicsPanel::Create(9999));
    EXPECT_TRUE(KinematicsPanel::Create(100)->GetDescription().isEmpty());
}

TEST(KinematicsPanel, InchDisplayAndRoundTrip)
{
    auto bipod = KinematicsPanel::Create(200);
    bipod->SetUnits(1);
    bipod->SetValues({ 25.4 });
    EXPECT_EQ(1.0, bipod->GetSlider(0)->GetValue());
    EXPECT_EQ(juce::String("in"), bipod->GetSlider(0)->GetUnitLabel()->getText());
    std::vector<double> out;
    bipod->GetValues(out);
    EXPECT_EQ(std::vector<double>({ 25.4 }), out);

    // 150 mm shows rounded in inches; read back untouched it stays 150.
    auto delta = KinematicsPanel::Create(300);
    delta->SetUnits(1);
    delta->SetValues({ 150, 70 });
    // GetValues writes one entry per row and leaves a longer vector's tail alone. With four rows
    // and two values set, 1, 2, 3, 4, 5, 6 becomes 150, 70, 0, 0, 5, 6.
    std::vector<double> longer = { 1, 2, 3, 4, 5, 6 };
    delta->GetValues(longer);
    EXPECT_EQ(std::vector<double>({ 150, 70, 0, 0, 5, 6 }), longer);
    delta->GetSlider(1)->SetValue(3.0);  // as the user sets it
    // A changed row is converted from what it shows: 3.0 in times 25.4 is 76.2 mm.
    delta->GetValues(longer);
    EXPECT_NEAR(76.2, longer[1], 1e-9);

    auto none = KinematicsPanel::Create(500);
    std::vector<double> kept = { 7 };
    none->GetValues(kept);
    EXPECT_EQ(std::vector<double>({ 7 }), kept);
}

TEST(KinematicsPanel, KinematicsPageShowsThePanelAndKeepsItsValues)
{
    SettingsData copy = Defaults(1);
    copy.motionKinematicsId = 310;
    PageHost host(copy, "203 Motion:Kinematic");
    auto* page = dynamic_cast<Form_Settings_MotionKinematic*>(host.Page());
    ASSERT_NE(nullptr, page);
    ASSERT_NE(nullptr, page->panel);
    EXPECT_TRUE(page->params.empty());
    EXPECT_EQ(juce::String("in"), page->panel->GetSlider(0)->GetUnitLabel()->getText());
    page->panel->GetSlider(2)->SetValue(4.0);
    // Leaving the page hands the panel's values to the dialog, so this must come before
    // GetKinematicsParams. Row 2 then arrives as 4.0 in times 25.4, or 101.6 mm.
    host.dialog->SelectPage(0);
    std::vector<double> kept;
    host.dialog->GetKinematicsParams(310, kept);
    ASSERT_EQ(6u, kept.size());
    EXPECT_NEAR(101.6, kept[2], 1e-9);
    EXPECT_EQ(0.0, kept[0]);  // shown and not touched: unchanged
}

// A kinematics object's own panel (GetComp) is the table-driven panel of its
// class, made once the panel maker is published, owned by the object, and
// seen through the kinematics' panel interface: units, values in and out.
TEST(KinematicsPanel, AKinematicsObjectGetsItsPanelThroughTheMaker)
{
    // The null case has an object of its own, so bipod below has never been asked for a panel
    // before the maker is there.
    Kinematics_Bipod headless;
    EXPECT_EQ(nullptr, headless.GetComp()) << "no panel before the maker is published";

    KinematicsPanels maker;
    KinematicsPanelMakerInstance = &maker;
    Kinematics_Bipod bipod;
    KinematicsBaseComp* comp = bipod.GetComp();
    // Cleared before any assert can leave the test, or the global would point at a destroyed
    // local. It also means the second GetComp has no maker to call and must return the panel
    // already made.
    KinematicsPanelMakerInstance = nullptr;
    ASSERT_NE(nullptr, comp);
    EXPECT_EQ(comp, bipod.GetComp()) << "made once";
    auto* panel = dynamic_cast<KinematicsPanel*>(comp);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(1, panel->GetRowCount());

    comp->SetUnits(1);
    EXPECT_EQ("in", comp->GetUnitText());
    comp->SetValues({ 25.4 });
    EXPECT_DOUBLE_EQ(1.0, panel->GetSlider(0)->GetValue());
    std::vector<double> back;
    comp->GetValues(back);
    ASSERT_EQ(1u, back.size());
    EXPECT_DOUBLE_EQ(25.4, back[0]);
    comp->SetUnits(0);
    EXPECT_EQ("mm", comp->GetUnitText());
    EXPECT_DOUBLE_EQ(2.0, comp->FromDisplay(2.0));
}
