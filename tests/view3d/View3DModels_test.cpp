// Machine models from the profile's model list and the trail of past machine
// positions, drawn by the renderer: a model fills the view in its colour, the
// trail crosses it in the trail colour, and a list entry naming a missing
// file is reported while the rest is shown.
#include "View3DHarness.h"
#include "LogCapture.h"
#include "TempFolderTest.h"
#include <cstring>

namespace
{
// A square from -1000 to 1000 in the XY plane, both windings, so it faces
// the camera whichever way the default view looks.
void WriteSquareStl(const juce::File& f)
{
    const float c[4][3] = { { -1000, -1000, 0 }, { 1000, -1000, 0 }, { 1000, 1000, 0 }, { -1000, 1000, 0 } };
    const int tris[4][3] = { { 0, 1, 2 }, { 0, 2, 3 }, { 0, 2, 1 }, { 0, 3, 2 } };
    juce::MemoryOutputStream out;
    for (int i = 0; i < 80; ++i) out.writeByte(' ');
    // After the 80 header bytes comes the facet count, then 50 bytes a facet, 284 in all. The
    // stream writes numbers in little-endian order, as binary STL needs.
    out.writeInt(4);
    for (const auto& t : tris)
    {
        // The loop variable is a reference, so its address tells the first two triangles, which
        // face up, from the reversed pair.
        const float nz = &t == &tris[0] || &t == &tris[1] ? 1.0f : -1.0f;
        for (float v : { 0.0f, 0.0f, nz }) out.writeFloat(v);
        for (int k = 0; k < 3; ++k)
            for (float v : c[t[k]]) out.writeFloat(v);
        out.writeShort(0);
    }
    ASSERT_TRUE(f.replaceWithData(out.getData(), out.getDataSize()));
}

class View3DModelsTest : public TempFolderTest
{
protected:
    static void SetUpTestSuite()
    {
        // Returning null means that JUCE gets no application object from the test program.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The skip leaves SetUp at this point, but TearDown still runs, so it must not depend on
        // the profile set up below.
        if (!View3DHarness::HaveDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        SettingsData::Load();
        SettingsData& s = SettingsDataInstance;
        const juce::String folder = dir.getFullPathName() + "/";
        // wcsncpy fills the rest of the 4096 characters with zeros, so nothing of a longer earlier
        // path remains.
        std::wcsncpy(s.profilesFolder, folder.toWideCharPointer(), 4096);
        std::wcsncpy(s.profileName, L"p", 4096);
        // With these switched off, the pixels tested below come from the model, the trail or the
        // black background.
        s.displayGrid = s.displayLimits = s.displayAxesLines = s.displayAxesCenter = s.displayGauges = 0;
        s.displayObjects = 1;
        s.displayToolpathHistory = 1;
        s.color3DBack = 0xff000000u;
        s.color3DToolpathHistory = 0xff00ff00u;
        // This must be the profiles folder joined with the profile name set above, or the renderer
        // would look for the models elsewhere.
        profile = dir.getChildFile("p");
        ASSERT_TRUE(profile.getChildFile("3dObj").createDirectory());
    }
    void TearDown() override
    {
        // The global settings still name the temporary folder, so they are loaded anew before the
        // base class finishes.
        SettingsData::Load();
        TempFolderTest::TearDown();
    }
    juce::File profile;
};
}

TEST_F(View3DModelsTest, AModelFillsTheViewInItsColourAndTheTrailCrossesIt)
{
    WriteSquareStl(profile.getChildFile("3dObj/table.stl"));
    // The number at the end of a tag ties it to its file entry. The missing file comes first to
    // show that it does not stop the second, and z -5 puts the square below the trail at z 0.
    ASSERT_TRUE(profile.getChildFile("3dObj.txt").replaceWithText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Obj3D>\n  <count>2</count>\n  <file0>missing.stl</file0>\n"
        "  <file1>table.stl</file1>\n  <color1>0xffff0000</color1>\n  <translatez1>-5</translatez1>\n</Obj3D>\n"));
    // Capturing must begin before the view exists, since the missing file is reported while the
    // models load.
    LogCapture log;
    View3DHarness h(400, 300);
    ASSERT_TRUE(h.WaitRunning());
    // This angle spans 100 units at a distance of 10000, far less than the square's 2000, so the
    // model covers the corners too.
    h.view->GetContext().ChangeCamera([](Camera& c) { c.fieldOfView = (float) (2.0 * std::atan(100.0 / 2.0 / 10000.0)); });
    juce::Image img = h.Frame();
    EXPECT_EQ(h.view->GetContext().GetModelCount(), 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "3D model: missing.stl: file not found\n");
    const juce::Colour model = img.getPixelAt(50, 50);
    // Shading may darken the red, so the test asks for its share and a minimum brightness, not an
    // exact colour.
    EXPECT_GT(model.getRed(), 3 * model.getGreen()) << model.toString();
    EXPECT_GT(model.getRed(), 60) << model.toString();
    SaveShot(img, "model");

    AxisVec p {};
    for (double& a : p.axis) a = 0.0;
    for (int i = -30; i <= 30; i += 5)
    {
        p.axis[0] = i;
        h.view->GetContext().AddHistoryPoint(p);
    }
    img = h.Frame();
    SaveShot(img, "model_trail");
    const double mid[3] = { 10.0, 0.0, 0.0 };
    double x = 0, y = 0;
    ASSERT_TRUE(h.view->GetContext().GetCamera().Project(mid, x, y));
    bool green = false;
    // Project counts y from the bottom and the image from the top, hence the flip.
    const int px = juce::roundToInt(x), py = 300 - 1 - juce::roundToInt(y);
    // The trail is thin and its projected place is rounded, so two rows either way are searched as
    // well.
    for (int dy = -2; dy <= 2 && !green; ++dy)
    {
        const juce::Colour at = img.getPixelAt(px, py + dy);
        green = at.getGreen() > 200 && at.getRed() < 60;
    }
    EXPECT_TRUE(green) << "no trail pixel near " << px << "," << py;

    h.view->ClearToolpathHistory();
    EXPECT_TRUE(h.view->GetContext().GetHistory().GetStrip().empty());
    img = h.Frame();
    const juce::Colour after = img.getPixelAt(px, py);
    EXPECT_GT(after.getRed(), after.getGreen()) << "the trail is gone, the model shows again";
}

TEST_F(View3DModelsTest, ModelsAreHiddenWhenSwitchedOffAndABrokenFileIsReported)
{
    // At 21 bytes the text is shorter than the 80-byte header of a binary STL.
    ASSERT_TRUE(profile.getChildFile("3dObj/bad.stl").replaceWithText("solid ascii\nendsolid\n"));
    ASSERT_TRUE(profile.getChildFile("3dObj.txt").replaceWithText(
        "<Obj3D><count>1</count><file0>bad.stl</file0></Obj3D>"));
    // Hiding the models does not stop the list from being read: the broken file is still logged.
    SettingsDataInstance.displayObjects = 0;
    LogCapture log;
    View3DHarness h(200, 150);
    ASSERT_TRUE(h.WaitRunning());
    const juce::Image img = h.Frame();
    EXPECT_EQ(h.view->GetContext().GetModelCount(), 0);
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind from position 0 can match only at the start, so this compares the beginning and leaves
    // the rest of the message open.
    EXPECT_EQ(log.lines[0].rfind("3D model: bad.stl: Input file is not a valid STL file", 0), 0u) << log.lines[0];
    EXPECT_EQ(Rgb(img, 100, 75), 0u);
}
