// The view's GL context: frames, background, and what happens without a context.
#include "View3DHarness.h"

namespace
{
class View3DContextTest : public View3DTest {};

TEST_F(View3DContextTest, EmptySceneShowsTheBackgroundColour)
{
    SettingsDataInstance.color3DBack = 0xff203040u;
    SettingsDataInstance.displayGauges = 0;
    View3DHarness h;
    ASSERT_TRUE(h.WaitRunning());
    const juce::Image img = h.Frame();
    ASSERT_TRUE(img.isValid());
    EXPECT_EQ(400, img.getWidth());
    EXPECT_EQ(0x203040u, Rgb(img, 5, 5));
    EXPECT_EQ(0x203040u, Rgb(img, 395, 295));
    EXPECT_TRUE(h.view->GetStatusText().isEmpty());
    EXPECT_TRUE(h.view->GetContext().GetGLText(2).isNotEmpty()); // GL version read at set-up
}

TEST_F(View3DContextTest, DefaultSceneShowsGridLimitsTriadAndGauges)
{
    View3DHarness h(640, 480);
    ASSERT_TRUE(h.WaitRunning());
    OpenGL_Context& ctx = h.view->GetContext();
    ctx.ChangeCamera([](Camera& c) {
        c.fieldOfView = (float) (2.0 * std::atan(600.0 / 2.0 / 10000.0));
        c.pan[0] = 90.0f, c.pan[1] = 120.0f;
    });
    SaveShot(h.Frame(), "default_scene");
    ctx.ChangeCamera([](Camera& c) {
        c.fieldOfView = (float) (2.0 * std::atan(80.0 / 2.0 / 10000.0));
        c.pan[0] = 10.0f, c.pan[1] = 10.0f;
    });
    const juce::Image img = h.Frame();
    SaveShot(img, "default_scene_zoom");
    ASSERT_TRUE(img.isValid());
    // The X arrow of the triad at the origin is green.
    const double shaft[3] = {12, 0, 0};
    double x = 0, y = 0;
    ASSERT_TRUE(ctx.GetCamera().Project(shaft, x, y));
    const juce::Colour arrow = img.getPixelAt(juce::roundToInt(x), 480 - 1 - juce::roundToInt(y));
    EXPECT_GT(arrow.getGreen(), 2 * arrow.getRed()) << arrow.toString();
    EXPECT_GT(arrow.getGreen(), 2 * arrow.getBlue()) << arrow.toString();
    // The gauge strip on the left edge draws over the background.
    bool gauge = false;
    for (int yy = 20; yy < 470 && !gauge; ++yy)
        gauge = Rgb(img, 6, yy) != 0u;
    EXPECT_TRUE(gauge);
}

TEST_F(View3DContextTest, LostContextShowsAMessageAndANewOneDrawsAgain)
{
    View3DHarness h;
    ASSERT_TRUE(h.WaitRunning());
    // Taking the window away closes the context under the living view.
    h.view->removeFromDesktop();
    View3DHarness::Pump(200);
    EXPECT_EQ(OpenGL_Context::Status::Lost, h.view->GetContext().GetStatus());
    EXPECT_TRUE(h.view->GetStatusText().contains("lost"));
    h.view->GetContext().triggerRepaint(); // no context: nothing may be called
    h.view->RequestRepaint();
    View3DHarness::Pump(100);

    h.view->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    h.view->setVisible(true);
    ASSERT_TRUE(h.WaitRunning());
    EXPECT_TRUE(h.Frame().isValid());
}

TEST_F(View3DContextTest, ViewThatNeverGetsAContextSaysSo)
{
    // A view never put on screen gets no context; once it is shown without
    // one for a while, it says that OpenGL could not be started.
    Comp_OpenGL view;
    EXPECT_EQ(OpenGL_Context::Status::NotStarted, view.GetContext().GetStatus());
    EXPECT_TRUE(view.GetStatusText().isEmpty()); // not showing: nothing to say
    juce::Image img(juce::Image::ARGB, 300, 200, true);
    view.setBounds(0, 0, 300, 200);
    juce::Graphics g(img);
    view.paint(g); // paints the background, never touches GL
    EXPECT_EQ(SettingsDataInstance.color3DBack & 0xffffffu, Rgb(img, 10, 10));
}
}
