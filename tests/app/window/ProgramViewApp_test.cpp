// The Program and View menus inside the running application: the camera
// presets, zoom and following move the 3D view's camera as the renderer
// draws it; the display and panel switches keep their ticks with the
// settings; Reset Windows restores the layout; the transformation commands
// rebuild the preview; the clipboard round-trips the whole program.
#include "AppWindowTest.h"
#include "command/settings/SettingsHandOut.h"
#include "command/file/ProgramFiles.h"
#include "command/view/ViewHandlers.h"
#include "core/SettingsData.h"
#include "dialogs/Form_DlgShift.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_Main.h"
#include "interpreter/InterpCls.h"
#include "settings/widgets/MySlider.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/View3DInstances.h"
#include <climits>
#include <cmath>

namespace
{
// The shortcuts read the application's global instances afresh on each call, so a value fetched
// after a command is the one that command left. The tests therefore have to fetch any "before"
// value first.
class ProgramViewApp : public AppWindowTest
{
protected:
    static Comp_OpenGL& View() { return *Comp_OpenGLInstance; }
    static bool Ticked(int id) { return Cmd().GetItem(id)->ticked; }
    static float FieldOfView() { return View().GetFieldOfView(); }
    // Leaves out the third pan component, so that a test can compare the sideways shift as one
    // pair.
    static std::pair<float, float> Pan()
    {
        float x, y, z;
        View().GetPan(x, y, z);
        return { x, y };
    }
    // The bounds come back by value. A copy taken before a rebuild keeps the old numbers, which is
    // why the waits below call this again on each poll.
    static AxisVec FeedMin() { return GCode_LoaderInstance->GetFeedMin(); }
    static AxisVec FeedMax() { return GCode_LoaderInstance->GetFeedMax(); }
};
}

TEST_F(ProgramViewApp, ViewPresetsSetTheCameraAngles)
{
    struct Case { int id; float x, y; };
    // Preset 158 takes its angles from these two settings. Both numbers are exact in binary, so
    // they survive the conversion to float and can be compared with EXPECT_EQ.
    SettingsDataInstance.displayCameraPerspectiveX = -0.25;
    SettingsDataInstance.displayCameraPerspectiveY = 0.75;
    for (const Case c : { Case { 155, 0.0f, 0.0f }, Case { 156, -1.5707964f, -1.5707964f }, Case { 157, -1.5707964f, 0.0f },
                          Case { 158, -0.25f, 0.75f } })
    {
        SCOPED_TRACE(c.id);
        // No preset uses these angles, so a command that did nothing would fail on each axis. The
        // 0.1 also shows that a preset clears the third angle, which the table does not list.
        View().SetAngle(0.3f, 0.2f, 0.1f);
        EXPECT_EQ(Cmd().ExecuteCommand(c.id), 1);
        float x, y, z;
        View().GetAngle(x, y, z);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, 0.0f);
        EXPECT_EQ((float) SettingsDataInstance.displayCameraAngleX, c.x) << "stored in the settings";
    }
}

TEST_F(ProgramViewApp, ZoomInAndOutHaveNoBounds)
{
    View().SetFieldOfView(1.0f);
    Cmd().ExecuteCommand(159);
    // One step in divides the angle by 1.15, so 1.0 becomes about 0.87. The step out multiplies it
    // again, and only rounding keeps it from being exactly 1.0.
    EXPECT_FLOAT_EQ(FieldOfView(), 1.0f / 1.15f);
    Cmd().ExecuteCommand(160);
    EXPECT_NEAR(FieldOfView(), 1.0f, 1e-6);
    // Twenty steps out give about 1.15^20 = 16.4. The ninth step already passes pi (1.15^9 is
    // about 3.52), so a limit at pi would show here.
    for (int i = 0; i < 20; ++i) Cmd().ExecuteCommand(160);
    EXPECT_GT(FieldOfView(), 3.1415927f) << "past pi, unlike the wheel";
}

// The view offset the commands pan by is where the renderer's model-view
// puts the point, before the pan and the eye.
TEST_F(ProgramViewApp, TheViewOffsetMatchesTheRenderersCamera)
{
    // The centre stays at the work zero, where the renderer keeps it while
    // the view does not follow the machine.
    View().SetRotation(0.2f, -0.4f, 0.7f);
    // A mirrored Y and a doubled Z beside three rotation angles make the order of scaling and
    // rotating matter. With equal factors, a swapped order would give the same result.
    View().SetScale(1.0f, -1.0f, 2.0f);
    View().SetAngle(-0.6f, 0.3f, 0.0f);
    View().SetPan(5.0f, -7.0f);
    // The camera is a copy, so it is taken after the rotation, scale, angles and pan have been
    // set.
    const Camera camera = View().GetContext().GetCamera();
    const Camera::Matrix m = camera.ModelViewMatrix();
    // The origin tests the translation alone; the other two points bring in the rotation and scale
    // terms of all three axes.
    for (const Point3 p : { Point3 { 0, 0, 0 }, Point3 { 10, 20, -5 }, Point3 { -3.5, 7, 12 } })
    {
        const Point3 v = ViewHandlers::ViewOffset(View(), p.x, p.y, p.z);
        // The matrix is stored by columns, so the X row is elements 0, 4, 8 and 12. Its
        // translation already has the pan and the eye taken off; adding them back below leaves an
        // offset that does not depend on the pan of 5, -7.
        const double mx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const double my = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        EXPECT_NEAR(v.x, mx + camera.pan[0] + camera.eye[0], 1e-4);
        EXPECT_NEAR(v.y, my + camera.pan[1] + camera.eye[1], 1e-4);
    }
}

TEST_F(ProgramViewApp, ZoomPositionCentresTheMachineOrTheSimulatedTool)
{
    // With the view tilted, a point's height also shifts it on the screen, so the Z passed to
    // ViewOffset counts in the comparison.
    View().SetAngle(-0.4f, 0.2f, 0.0f);
    const double eyeZ = View().GetContext().GetCamera().eye[2];
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    ASSERT_TRUE(std::isfinite(s.machinePos[0]));
    // Starts well away from the expected pan, so that a command which leaves the pan alone is
    // noticed.
    View().SetPan(50, 50);
    Cmd().ExecuteCommand(161);
    const Point3 machine = ViewHandlers::ViewOffset(View(), s.machinePos[0], s.machinePos[1], s.machinePos[2]);
    EXPECT_FLOAT_EQ(Pan().first, (float) machine.x);
    EXPECT_FLOAT_EQ(Pan().second, (float) machine.y);
    // At the eye's distance this angle spans 2 x 20 / 1.2, about 33.3 units of height, wherever
    // the machine stands.
    EXPECT_NEAR(FieldOfView(), 2 * std::atan(20.0 / (eyeZ * 1.2)), 1e-6);

    // While the simulated tool is shown, it is the one zoomed to.
    AxisVec sim;
    sim.SetZero();
    sim.axis[0] = 30, sim.axis[1] = -12, sim.axis[2] = 4;
    // From here the same command has to choose these coordinates over the machine position, which
    // has not changed.
    View().SetSimPosition(true, sim);
    Cmd().ExecuteCommand(161);
    const Point3 tool = ViewHandlers::ViewOffset(View(), 30, -12, 4);
    EXPECT_FLOAT_EQ(Pan().first, (float) tool.x);
    EXPECT_FLOAT_EQ(Pan().second, (float) tool.y);
    View().SetSimPosition(false, sim);
}

TEST_F(ProgramViewApp, ZoomPartFramesTheLoadedProgram)
{
    // Without rotation, with unit scale and with the zero angles of command 155, program X and Y
    // are also the view's X and Y. The extents can then be compared directly with the visible
    // height.
    View().SetRotation(0, 0, 0);
    View().SetScale(1, 1, 1);
    Cmd().ExecuteCommand(155);
    View().SetPan(40.0f, -30.0f);
    View().SetFieldOfView(0.1f);
    OpenSample("Bear.nc");
    Shot("loaded-before-zoom.png");
    EXPECT_EQ(Cmd().ExecuteCommand(162), 1);
    // Read only after the sample is loaded, since the bounds belong to the program in the preview.
    const AxisVec lo = FeedMin(), hi = FeedMax();
    const Point3 mid = ViewHandlers::ViewOffset(View(), (FeedMin().axis[0] + FeedMax().axis[0]) / 2,
                                           (FeedMin().axis[1] + FeedMax().axis[1]) / 2,
                                           (FeedMin().axis[2] + FeedMax().axis[2]) / 2);
    EXPECT_FLOAT_EQ(Pan().first, (float) mid.x);
    EXPECT_FLOAT_EQ(Pan().second, (float) mid.y);
    // The cuts fill 0.6 of the view's height or of its width, whichever
    // they reach first.
    const double aspect = (double) View().getWidth() / (double) View().getHeight();
    // The X extent is divided by the aspect so that both candidates are heights. For cuts 100 wide
    // and 40 high in a view of aspect 2 this is max(40, 50) = 50. The visible height is then 2 x
    // 50 / 1.2 = 83.3 and the width 166.7, of which the cuts take 0.6.
    const double half = std::max(hi.axis[1] - lo.axis[1], (hi.axis[0] - lo.axis[0]) / aspect);
    EXPECT_NEAR(View().GetContext().GetCamera().VisibleHeight(), 2 * half / 1.2, half * 1e-4);
    Shot("loaded-zoom-part.png");

    // The middle of the program is drawn in the middle of the view, and its
    // whole height inside it.
    Pump(300);
    // Taken again after the messages have run, so that the projection uses the camera and viewport
    // as they stand after the zoom.
    const Camera camera = View().GetContext().GetCamera();
    const auto project = [&](double x, double y) {
        // Z is fixed at 0 for these points. For the middle that makes no difference: it lies on
        // the line of sight, and such a point lands in the centre at any depth.
        const double p[3] = { x, y, 0.0 };
        double wx = 0, wy = 0;
        camera.Project(p, wx, wy);
        return std::make_pair(wx, wy);
    };
    const auto middle = project((FeedMin().axis[0] + FeedMax().axis[0]) / 2, (FeedMin().axis[1] + FeedMax().axis[1]) / 2);
    EXPECT_NEAR(middle.first, camera.viewportWidth / 2.0, 1.0);
    EXPECT_NEAR(middle.second, camera.viewportHeight / 2.0, 1.0);
    // One X is enough for both Y edges, because in this unrotated view the window's Y does not
    // depend on the program's X. The X edges below rely on the same.
    for (const double y : { lo.axis[1], hi.axis[1] })
    {
        const double wy = project(lo.axis[0], y).second;
        EXPECT_GE(wy, 0);
        EXPECT_LE(wy, camera.viewportHeight);
    }
    for (const double x : { lo.axis[0], hi.axis[0] })
    {
        const double wx = project(x, lo.axis[1]).first;
        EXPECT_GE(wx, 0);
        EXPECT_LE(wx, camera.viewportWidth);
    }
}

TEST_F(ProgramViewApp, ZoomPartWithoutExtentUsesTheXTravelAndThenAFixedHeight)
{
    const double eyeZ = View().GetContext().GetCamera().eye[2];
    // Both moves are in Z only, so the program has no X or Y extent to frame and the command has
    // to fall back on another size.
    ProgramFiles::LoadProgramText("G0 Z5\nG1 Z-1 F100\n");
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    SettingsDataInstance.motionLimitNeg[0] = -10;
    SettingsDataInstance.motionLimitPos[0] = 90;
    SettingsHandOut::HandOut();
    Cmd().ExecuteCommand(162);
    // The travel from -10 to 90 is 100, and half of 1.2 x 100 is 60. Divided by 1.2 again it
    // leaves 50 each way, so the view shows a height of 100 at the eye's distance.
    EXPECT_NEAR(FieldOfView(), 2 * std::atan(60.0 / (eyeZ * 1.2)), 1e-6) << "half of 1.2 x the X travel";
    // Both ends at -10 make the travel zero, so the second fallback applies: 2 x 25 / 1.2, about
    // 41.7 units of height.
    SettingsDataInstance.motionLimitPos[0] = -10;
    SettingsHandOut::HandOut();
    Cmd().ExecuteCommand(162);
    EXPECT_NEAR(FieldOfView(), 2 * std::atan(25.0 / (eyeZ * 1.2)), 1e-6);
}

TEST_F(ProgramViewApp, FollowPositionKeepsTheViewInPlaceAndCenterZeroStopsIt)
{
    // Following: the renderer keeps the centre on the machine position.
    SettingsDataInstance.displayFollowPosition = 1;
    // The setting was written directly, without the command, so the centre moves only once the
    // view's own update has run.
    Pump(400);
    View().SetPan(1.0f, 2.0f);
    float cx, cy, cz;
    View().GetCenter(cx, cy, cz);
    // Measures how far the old centre lies from the work zero as seen on the screen. The centre is
    // zeroed for the measurement and put back before the command, with no messages run in between,
    // so the command finds the view as it was.
    const Point3 v = [&] {
        const float old[3] = { cx, cy, cz };
        View().SetCenter(0, 0, 0);
        const Point3 r = ViewHandlers::ViewOffset(View(), old[0], old[1], old[2]);
        View().SetCenter(old[0], old[1], old[2]);
        return r;
    }();
    // Switched off: the old centre's offset moves into the pan.
    Cmd().ExecuteCommand(163);
    EXPECT_EQ(SettingsDataInstance.displayFollowPosition, 0);
    EXPECT_FALSE(Ticked(163));
    View().GetCenter(cx, cy, cz);
    EXPECT_EQ(cx, 0.0f);
    // The model-view subtracts both the centre's offset and the pan. A centre at offset v.x with a
    // pan of 1 therefore shows the same picture as a centre at 0 with a pan of 1 + v.x.
    EXPECT_FLOAT_EQ(Pan().first, 1.0f + (float) v.x);
    EXPECT_FLOAT_EQ(Pan().second, 2.0f + (float) v.y);

    // On: centred on the machine position, the pan practically 0.
    Cmd().ExecuteCommand(163);
    EXPECT_TRUE(Ticked(163));
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    View().GetCenter(cx, cy, cz);
    // Exact equality needs the machine at rest, because the command and this snapshot read the
    // position at different moments.
    EXPECT_EQ(cx, (float) s.machinePos[0]);
    EXPECT_EQ(cy, (float) s.machinePos[1]);
    // The pan of 1 set at the start is gone too, so switching on recentres the view, while
    // switching off kept the picture in place.
    EXPECT_NEAR(Pan().first, 0.0f, 1e-4);

    // Following is on at this point, so the command has to switch it off as well as clear the pan.
    Cmd().ExecuteCommand(164);
    EXPECT_EQ(SettingsDataInstance.displayFollowPosition, 0);
    EXPECT_FALSE(Ticked(163));
    EXPECT_EQ(Pan(), std::make_pair(0.0f, 0.0f));
}

TEST_F(ProgramViewApp, DisplaySwitchesToggleTheirSettingAndTick)
{
    struct Case { int id; int SettingsData::*field; };
    // Command 172 is left out because its setting is a mask that changes sign instead of going to
    // 0 or 1; it is tested after the loop.
    const Case cases[] = { { 166, &SettingsData::displayGrid },           { 167, &SettingsData::displayAxesLines },
                           { 168, &SettingsData::displayAxesCenter },     { 169, &SettingsData::displayLimits },
                           { 170, &SettingsData::displayExtents },        { 171, &SettingsData::displayToolpathHistory },
                           { 173, &SettingsData::displayHoover },         { 174, &SettingsData::displayCompleted },
                           { 175, &SettingsData::displayDepthTest },      { 176, &SettingsData::displayMultisample },
                           { 177, &SettingsData::displayObjects } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // A reference, so each check below sees what the last command wrote.
        int& value = SettingsDataInstance.*(c.field);
        const int first = value;
        Cmd().ExecuteCommand(c.id);
        EXPECT_EQ(value, first == 0 ? 1 : 0);
        EXPECT_EQ(Ticked(c.id), value != 0);
        Cmd().ExecuteCommand(c.id);
        // Compared as on or off, not by number: a setting that began as 2 would go to 0 and come
        // back as 1.
        EXPECT_EQ(value != 0, first != 0);
        EXPECT_EQ(Ticked(c.id), value != 0);
    }
    // The gauges' mask comes back whole; an empty mask stays empty.
    SettingsDataInstance.displayGauges = 5;
    Cmd().ExecuteCommand(172);
    // The sign carries the switch and the magnitude the mask, so 5 becomes -5 and then 5 again.
    // Zero has no sign to flip, so it stays 0 and unticked.
    EXPECT_EQ(SettingsDataInstance.displayGauges, -5);
    EXPECT_FALSE(Ticked(172));
    Cmd().ExecuteCommand(172);
    EXPECT_EQ(SettingsDataInstance.displayGauges, 5);
    EXPECT_TRUE(Ticked(172));
    SettingsDataInstance.displayGauges = 0;
    Cmd().ExecuteCommand(172);
    EXPECT_EQ(SettingsDataInstance.displayGauges, 0);
    EXPECT_FALSE(Ticked(172));
}

// A View command's switch shows in the very next frame, not only after the
// view's timer has run again: the frame is read back on the render thread
// while the message thread waits, so no timer runs in between.
TEST_F(ProgramViewApp, ADisplaySwitchShowsInTheNextFrame)
{
    OpenGL_Context& context = View().GetContext();
    const auto frame = [&context] {
        juce::Image img;
        // The final true makes the call wait until the render thread is done. Without it the image
        // could be returned unfilled, and the captured reference could outlive this function.
        context.executeOnGLThread([&](juce::OpenGLContext&) { img = context.ReadFrame(); }, true);
        return img;
    };
    // Walks the size of the first image only, so both must be equally large; the bounds are
    // asserted before it is called.
    const auto differing = [](const juce::Image& a, const juce::Image& b) {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        return n;
    };
    // The first command must switch the grid off. If it started hidden, the two frames would be
    // the wrong way round.
    ASSERT_NE(SettingsDataInstance.displayGrid, 0);
    // The baseline from inputs taken now, not from the view timer's last take,
    // which may still miss what the loaded program changed.
    View().RequestRepaint();
    const juce::Image withGrid = frame();
    ASSERT_TRUE(withGrid.isValid());
    // No messages may be pumped between a command and its frame, or the view's timer could run and
    // hide a missing update.
    Cmd().ExecuteCommand(166);
    const juce::Image withoutGrid = frame();
    Cmd().ExecuteCommand(166);
    const juce::Image gridAgain = frame();
    ASSERT_EQ(withoutGrid.getBounds(), withGrid.getBounds());
    ASSERT_EQ(gridAgain.getBounds(), withGrid.getBounds());
    EXPECT_GT(differing(withGrid, withoutGrid), 0) << "the grid went with the command";
    // Not one pixel may differ, so nothing else in the view may change between the three frames.
    EXPECT_EQ(differing(withGrid, gridAgain), 0) << "and came back with the second";
}

TEST_F(ProgramViewApp, PanelSwitchesAndResetWindowsRestoreTheLayout)
{
    Layout_Main& layout = MainFormInstance->GetLayoutMain();
    Comp_GCode* gcode = layout.GetLayoutMainRight().GetGCode();
    Cmd().ExecuteCommand(179);
    Cmd().ExecuteCommand(180);
    EXPECT_EQ(SettingsDataInstance.displayPanelPos, 0);
    EXPECT_FALSE(layout.GetLayoutMainLeft().isVisible());
    EXPECT_FALSE(View().isVisible());
    EXPECT_TRUE(gcode->isVisible());
    EXPECT_FALSE(Ticked(180));
    Cmd().ExecuteCommand(181);
    EXPECT_FALSE(layout.GetLayoutMainRight().isVisible()) << "neither of the right panes: the right area goes";
    Shot("panels-hidden.png");

    // These values all differ from what the reset should leave, so each check below shows a real
    // change. The -7 is a hidden mask, which has to come back as 7 with its bits kept.
    SettingsDataInstance.displayGrid = 0;
    SettingsDataInstance.displayGauges = -7;
    SettingsDataInstance.displayDlgX = 300;
    SettingsDataInstance.displayFollowPosition = 1;
    View().SetPan(10, 10);
    EXPECT_EQ(Cmd().ExecuteCommand(182), 1);
    EXPECT_TRUE(layout.GetLayoutMainLeft().isVisible());
    EXPECT_TRUE(View().isVisible());
    EXPECT_TRUE(gcode->isVisible());
    EXPECT_TRUE(layout.GetLayoutMainRight().isVisible());
    for (int id : { 166, 172, 179, 180, 181 }) EXPECT_TRUE(Ticked(id)) << id;
    EXPECT_FALSE(Ticked(163));
    EXPECT_FALSE(Ticked(175)) << "depth test off";
    EXPECT_EQ(SettingsDataInstance.displayGauges, 7);
    EXPECT_EQ(SettingsDataInstance.displayDlgX, -1);
    EXPECT_EQ(Pan(), std::make_pair(0.0f, 0.0f));
    const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().displays.getReference(0).userArea;
    int w, h;
    // The expected size comes from the same function the reset is measured by; its own results are
    // checked against fixed numbers in the next test.
    ViewHandlers::ResetWindowSize(area.getWidth(), area.getHeight(), w, h);
    const juce::Rectangle<int> bounds = MainWindowInstance->getBounds();
    EXPECT_EQ(bounds.getWidth(), w);
    EXPECT_EQ(bounds.getHeight(), h);
    // Each half is rounded down on its own, which can differ by a pixel from halving the
    // difference: 10 / 2 - 5 / 2 is 3, but (10 - 5) / 2 is 2.
    EXPECT_EQ(bounds.getX(), area.getX() + area.getWidth() / 2 - w / 2);
    EXPECT_EQ(bounds.getY(), area.getY() + area.getHeight() / 2 - h / 2);
    EXPECT_EQ(SettingsDataInstance.displayBar1, 260);
}

TEST_F(ProgramViewApp, ResetWindowSizeFollowsTheDisplay)
{
    struct Case { int w, h, width, height; };
    // The cases 1024 x 601 and 1024 x 600 differ by one pixel and get different sizes, so a height
    // of exactly 600 already counts as the smaller display.
    for (const Case c : { Case { 1920, 1080, 900, 680 }, Case { 2560, 1440, 1280, 720 }, Case { 1280, 1000, 800, 600 },
                          Case { 1024, 601, 800, 600 }, Case { 1024, 600, 640, 480 }, Case { 800, 481, 640, 480 },
                          Case { 640, 480, 600, 400 } })
    {
        int w = 0, h = 0;
        ViewHandlers::ResetWindowSize(c.w, c.h, w, h);
        EXPECT_EQ(w, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.height) << c.w << "x" << c.h;
    }
}

TEST_F(ProgramViewApp, TransformationCommandsRebuildThePreview)
{
    SettingsDataInstance.displayAutoReload1 = 1;
    // Begins from the identity, so that x0 below is the untransformed minimum and the later shifts
    // can be measured from it.
    Interpreter::InterpreterInstance->transform.Reset();
    OpenSample("Square.nc");
    const double x0 = FeedMin().axis[0];

    // A shift through its dialog moves the previewed program.
    Cmd().ExecuteCommand(212);
    auto* shift = dynamic_cast<Form_DlgShift*>(MainFormInstance->GetDialogWindow()->getContentComponent());
    ASSERT_NE(shift, nullptr);
    // The synchronous notification lets the slider's listeners run before the accept button is
    // handled on the next line.
    shift->GetSlider(0).MySliderBase::SetValue(25.0, juce::sendNotificationSync);
    shift->buttonClicked(&shift->GetAcceptButton());
    // IsLoaded alone could still be true for the old preview. Asking for the shifted minimum as
    // well makes the wait end only on the rebuilt one.
    ASSERT_TRUE(PumpUntil([&] { return GCode_LoaderInstance->IsLoaded() && std::fabs(FeedMin().axis[0] - (x0 + 25)) < 1e-6; }))
        << FeedMin().axis[0];
    Shot("shifted.png");

    // The builder's last messages (the busy overlay goes) come after its end.
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsBusy(); }));
    // Brings the menu items up to date, so that the undo item's enabled state reflects the shift
    // just made.
    Cmd().RefreshAll();
    EXPECT_TRUE(Cmd().GetItem(217)->enabled);
    Cmd().ExecuteCommand(217);   // undo
    ASSERT_TRUE(PumpUntil([&] { return GCode_LoaderInstance->IsLoaded() && std::fabs(FeedMin().axis[0] - x0) < 1e-6; }));
    EXPECT_EQ(Interpreter::InterpreterInstance->transform.GetUndoCount(), 0);
    Cmd().ExecuteCommand(217);   // nothing left to undo
    // Checked at once, without pumping: with an empty undo list the command must not start a
    // rebuild.
    EXPECT_TRUE(GCode_LoaderInstance->IsLoaded());

    // Reset with the automatic reload off leaves the preview as it is.
    Interpreter::InterpreterInstance->transform.SetAffine(1, 0, 7, 0, 1, 0);
    SettingsDataInstance.displayAutoReload1 = 0;
    Cmd().ExecuteCommand(218);
    Pump(300);
    EXPECT_FALSE(Interpreter::InterpreterInstance->transform.IsNonIdentity());
    EXPECT_DOUBLE_EQ(FeedMin().axis[0], x0);
    SettingsDataInstance.displayAutoReload1 = 1;

    // Reload rebuilds it from the program as it stands.
    Interpreter::InterpreterInstance->transform.SetAffine(1, 0, -3, 0, 1, 0);
    // The third argument of SetAffine is the X shift. Setting it directly leaves the preview
    // alone, so the minimum reaches x0 - 3 only through this command.
    Cmd().ExecuteCommand(185);
    ASSERT_TRUE(PumpUntil([&] { return GCode_LoaderInstance->IsLoaded() && std::fabs(FeedMin().axis[0] - (x0 - 3)) < 1e-6; }));
    Interpreter::InterpreterInstance->transform.Reset();
}

TEST_F(ProgramViewApp, TheClipboardCarriesTheWholeProgram)
{
    OpenSample("Mickey.nc");
    // The largest int as the limit asks for the whole text, so that it can be compared with the
    // clipboard's character by character.
    const juce::String text = Interpreter::ProgramStoreInstance->GetText(INT_MAX);
    const int lines = Interpreter::ProgramStoreInstance->GetLineCount();
    Cmd().ExecuteCommand(223);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), text);
    EXPECT_FALSE(juce::SystemClipboard::getTextFromClipboard().contains("MEMORY LIMIT"));

    // The program is closed first, so that the text found after the paste can only have come from
    // the clipboard.
    Cmd().ExecuteCommand(Command::IdFileClose);
    ASSERT_EQ(Interpreter::ProgramStoreInstance->GetLineCount(), 0);
    Cmd().ExecuteCommand(224);
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    EXPECT_EQ(Interpreter::ProgramStoreInstance->GetLineCount(), lines);
    EXPECT_EQ(Interpreter::ProgramStoreInstance->GetText(INT_MAX), text);

    // An empty clipboard changes nothing.
    juce::SystemClipboard::copyTextToClipboard({});
    Cmd().ExecuteCommand(224);
    // Gives a load started by mistake time to show itself before the line count is checked.
    Pump(100);
    EXPECT_EQ(Interpreter::ProgramStoreInstance->GetLineCount(), lines);
}

TEST_F(ProgramViewApp, OptionalBlockSwitchReachesTheInterpreterAndThePreview)
{
    SettingsDataInstance.gcodeOptionalBlock = 0;
    SettingsHandOut::HandOut();
    Interpreter::InterpreterInstance->setup.optionalBlock = false;
    // In G-code a leading slash marks a block that can be skipped. Here it holds the farthest
    // move, so the X maximum depends on the switch: 50 with the block, 10 without it.
    ProgramFiles::LoadProgramText("G1 X10 F100\n/G1 X50\n");
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    const double withBlock = FeedMax().axis[0];
    Cmd().ExecuteCommand(197);
    EXPECT_TRUE(Ticked(197));
    EXPECT_TRUE(Interpreter::InterpreterInstance->setup.optionalBlock);
    // Waits for a different maximum, since the old preview may still count as loaded just after
    // the command.
    ASSERT_TRUE(PumpUntil([&] { return GCode_LoaderInstance->IsLoaded() && FeedMax().axis[0] != withBlock; }))
        << "the preview follows the switch";
    Cmd().ExecuteCommand(197);
    EXPECT_FALSE(Ticked(197));
    EXPECT_FALSE(Interpreter::InterpreterInstance->setup.optionalBlock);
}
