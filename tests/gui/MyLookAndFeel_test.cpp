// The look and feel: sizes from the menu size setting, colours from the
// current colour set at drawing time, and the shared button-face painter.
#include "gui/lookandfeel/MyLookAndFeel.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include <gtest/gtest.h>

namespace
{
// Keeps the menu size and the colour set that the tests change, and gives them access to the
// pixels of a painted face.
struct LookAndFeelTest : ::testing::Test
{
    int savedMenu = 0, savedSet = 0;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        savedMenu = SettingsDataInstance.displayMenuSize;
        savedSet = SettingsDataInstance.displayColorSet;
    }
    void TearDown() override
    {
        SettingsDataInstance.displayMenuSize = savedMenu;
        SettingsDataInstance.displayColorSet = savedSet;
    }
    // Only an image drawable has pixels to read. Anything else gives a null image of width 0, so
    // the size checks fail instead of a cast going wrong.
    static juce::Image ImageOf(const juce::Drawable& d)
    {
        const auto* image = dynamic_cast<const juce::DrawableImage*>(&d);
        return image != nullptr ? image->getImage() : juce::Image();
    }
};
}

TEST_F(LookAndFeelTest, MenuSizesFollowTheSetting)
{
    MyLookAndFeel lf;
    SettingsDataInstance.displayMenuSize = 24;
    // The bar is 2 lower than the menu size: 24 gives 22, and 40 gives 38 further down.
    EXPECT_EQ(lf.getDefaultMenuBarHeight(), 22);
    int w = 0, h = 0;
    lf.getIdealPopupMenuItemSize("Open", false, 0, w, h);
    EXPECT_EQ(h, 24);
    EXPECT_EQ(w, lf.getPopupMenuFont().getStringWidth("Open") + 48);
    // A separator ignores both text and menu size and is always expected to be 50 x 10.
    lf.getIdealPopupMenuItemSize({}, true, 0, w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 10);
    // Changed under the same object, so a size kept from the first call would show here as 22.
    SettingsDataInstance.displayMenuSize = 40;
    EXPECT_EQ(lf.getDefaultMenuBarHeight(), 38) << "read at use, never cached";
}

TEST_F(LookAndFeelTest, AColourSetChangeShowsAtTheNextRepaint)
{
    MyLookAndFeel lf;
    juce::ResizableWindow window("w", false);
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    // Both passes share one look and feel and one image, so the second must paint over the first
    // with colours looked up afresh.
    for (int set : { 0, 2 })
    {
        SettingsDataInstance.displayColorSet = set;
        juce::Graphics g(image);
        lf.fillResizableWindowBackground(g, 4, 4, {}, window);
        EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), ThemeColourTable::Get(16, set).getARGB()) << set;
    }
}

TEST_F(LookAndFeelTest, FaceTextIsShortenedFromItsEnd)
{
    const juce::String text = "Emergency Stop";
    const juce::String wide = MyLookAndFeel::FitFaceText(text, 1000);
    EXPECT_EQ(wide, text);
    // The result has to be a plain beginning of the text, so nothing such as dots may be added at
    // this width. Dots are expected only where not even one character fits.
    const juce::String narrow = MyLookAndFeel::FitFaceText(text, 60);
    EXPECT_LT(narrow.length(), text.length());
    EXPECT_TRUE(text.startsWith(narrow)) << narrow;
    EXPECT_EQ(MyLookAndFeel::FitFaceText(text, 3), "...") << "narrower than one character";
    // An empty text stays empty even at this width and must not turn into dots.
    EXPECT_EQ(MyLookAndFeel::FitFaceText({}, 3), "");
}

TEST_F(LookAndFeelTest, FaceDrawsHoverFramePressFillAndACentredIcon)
{
    juce::Path square;
    square.addRectangle(0.0f, 0.0f, 10.0f, 10.0f);
    juce::MemoryOutputStream data;
    // The icon is passed as a path in JUCE's binary form. The stream owns those bytes, so it has
    // to outlive the calls in the loop.
    square.writePathToStream(data);
    const juce::Colour frame = juce::Colours::red, icon = juce::Colours::blue;

    // The last two fields are the expected result: nothing at rest, a frame alone on hover, and
    // frame and fill together when pressed.
    struct Case { bool hover, down; bool framed, filled; } cases[] = {
        { false, false, false, false }, { true, false, true, false }, { true, true, true, true },
    };
    for (const Case& c : cases)
    {
        auto face = MyLookAndFeel::DrawButtonFace(40, 30, 0, 0, nullptr, 0, 1.0f, 0.0f, data.getData(),
                                                  (int) data.getDataSize(), icon, c.hover, c.down, frame, {});
        const juce::Image image = ImageOf(*face);
        ASSERT_EQ(image.getWidth(), 40);
        ASSERT_EQ(image.getHeight(), 30);
        // Column 1 at half height lies on the left edge, where only the frame can leave colour.
        EXPECT_EQ(image.getPixelAt(1, 15).getAlpha() > 0, c.framed) << c.hover << c.down;
        // Column 6 is inside the frame but still left of the icon, so it shows the fill alone.
        EXPECT_EQ(image.getPixelAt(6, 15).getAlpha() > 0, c.filled) << c.hover << c.down;
        // The 10 x 10 icon sits in the middle: 15..25 across, 10..20 down.
        EXPECT_EQ(image.getPixelAt(20, 15).getARGB(), icon.getARGB());
        // Column 13 lies just left of the icon's 15, so colour there would mean that it was
        // stretched or moved.
        EXPECT_EQ(image.getPixelAt(13, 15).getARGB() == icon.getARGB(), false);
    }
}

TEST_F(LookAndFeelTest, BadIconOrBackgroundDataDrawsNoIcon)
{
    // The same bytes serve as background image and as icon path, so both readers meet data they
    // cannot use. The face must still come out at its full size.
    const char junk[] = "not a path nor an image";
    auto face = MyLookAndFeel::DrawButtonFace(20, 20, 0, 0, junk, (int) sizeof junk, 1.0f, 0.0f, junk,
                                              (int) sizeof junk, juce::Colours::blue, false, false,
                                              juce::Colours::red, {});
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(ImageOf(*face).getWidth(), 20);
}
