// Mouse input of the view: which drags turn or pan the camera, the wheel zoom,
// and what reaches the settings record.
#include "View3DHarness.h"

namespace
{
class ViewMouseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // JUCE regards the process as a standalone application when this pointer is set; the
        // function itself supplies no application object.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
    void SetUp() override
    {
        SettingsData::Load();
        view = std::make_unique<Comp_OpenGL>(); // takes its camera from the loaded settings
        view->setBounds(0, 0, 400, 300);
    }
    // Drags and wheel moves write to the global settings, so they are loaded again to keep one
    // test's camera out of the next.
    void TearDown() override { SettingsData::Load(); }

    // The press position inside the event is always (0, 0). The view therefore has to measure a
    // drag from its own mouseDown: 100 to 300 is 200 pixels, or one radian, whereas the event's
    // press position would give 300.
    juce::MouseEvent Event(int x, int y, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {(float) x, (float) y}, mods,
                                0.0f, 0.0f, 0.0f, 0.0f, 0.0f, view.get(), view.get(), now, {0.0f, 0.0f}, now, 1, true);
    }

    std::unique_ptr<Comp_OpenGL> view;
};

using M = juce::ModifierKeys;

struct DragCase
{
    const char* name;
    // Button and key flags combined with |, passed unchanged to both the press and the drag.
    int mods;
    bool turns, pans;
};

class ViewDrag : public ViewMouseTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ViewDrag, OnlyOneButtonWithoutKeysMovesTheCamera)
{
    const DragCase& c = GetParam();
    float ax, ay, az, px, py, pz;
    view->GetAngle(ax, ay, az);
    view->GetPan(px, py, pz);
    view->mouseDown(Event(100, 100, M(c.mods)));
    view->mouseDrag(Event(300, 100, M(c.mods)));
    float bx, by, bz, qx, qy, qz;
    view->GetAngle(bx, by, bz);
    view->GetPan(qx, qy, qz);
    EXPECT_EQ(c.turns, std::abs(by - ay - 1.0f) < 1e-5f) << c.name; // 200 px: one radian
    // The second condition is needed because the view took its camera from these settings: without
    // a turn the two could agree anyway.
    EXPECT_EQ(c.turns, SettingsDataInstance.displayCameraAngleY == by && by != ay) << c.name;
    EXPECT_EQ(c.pans, qx != px) << c.name;
    // The check above rules out only a turn of one radian; here the angle must not have changed at
    // all.
    if (!c.turns)
    {
        EXPECT_EQ(ay, by) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewDrag,
    ::testing::Values(DragCase{"right", M::rightButtonModifier, true, false},
                      DragCase{"left", M::leftButtonModifier, false, true},
                      DragCase{"rightShift", M::rightButtonModifier | M::shiftModifier, false, false},
                      DragCase{"leftCtrl", M::leftButtonModifier | M::ctrlModifier, false, false},
                      DragCase{"both", M::leftButtonModifier | M::rightButtonModifier, false, false},
                      DragCase{"none", 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewMouseTest, WheelZoomsAndStoresTheFieldOfView)
{
    juce::MouseWheelDetails in{};
    in.deltaY = 1.0f;
    const float before = view->GetFieldOfView();
    view->mouseWheelMove(Event(10, 10, M()), in);
    // One wheel unit divides the field of view by 1.1, so a positive delta zooms in.
    EXPECT_FLOAT_EQ(before / 1.1f, view->GetFieldOfView());
    EXPECT_FLOAT_EQ(view->GetFieldOfView(), (float) SettingsDataInstance.displayCameraFieldOfView);
}

TEST_F(ViewMouseTest, DoubleClickWithoutAHoveredLineSelectsNothing)
{
    // Stands in for the line list and records each row that the view asks it to select.
    struct Recorder : LineListSelection
    {
        void SelectRow(int row) override { rows.push_back(row); }
        std::vector<int> rows;
    } recorder;
    LineListSelectionInstance = &recorder;
    view->mouseDoubleClick(Event(10, 10, M(M::leftButtonModifier)));
    // The global points to a local object, so it is cleared before that object goes out of scope.
    LineListSelectionInstance = nullptr;
    EXPECT_TRUE(recorder.rows.empty());
}
}
