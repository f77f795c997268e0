// A change made in a transformation dialog reaches the preview: its extents
// move with the transformation when the settings ask for a reload. A change
// of the tool table rebuilds it too, a preview that failed on a tool included.
#include "DialogTestSupport.h"
#include "dialogs/Form_DlgShift.h"
#include "dialogs/Form_ToolTable.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <climits>
#include <string>

using DialogTest::UserSets;

namespace
{
struct PreviewFollows : DialogTest::GlobalInterpreter
{
    Interpreter::LineListCls program;
    GCode_Loader loader{&program};

    void SetUp() override
    {
        GlobalInterpreter::SetUp();
        const std::string text = "G90 G21\nG1 X10 Y2 F600\nG1 X20 Y4\nM30\n";
        program.LoadFromMemory(text.data(), static_cast<int64_t>(text.size()), nullptr);
        GCode_LoaderInstance = &loader;
        loader.Start();
        ASSERT_TRUE(loader.waitForThreadToExit(60000));
        ASSERT_TRUE(loader.IsLoaded());
    }
    void TearDown() override
    {
        loader.Cancel();
        GCode_LoaderInstance = nullptr;
        GlobalInterpreter::TearDown();
    }
    double FeedMaxX()
    {
        EXPECT_TRUE(loader.waitForThreadToExit(60000));
        return loader.GetFeedMax().Get(0);
    }
};
}

TEST_F(PreviewFollows, AShiftMovesThePreviewedExtents)
{
    interp->state.modal.transformEnabled = 1;
    const double before = FeedMaxX();
    SettingsDataInstance.displayAutoReload1 = 1;
    Form_DlgShift shift;
    UserSets(shift.GetSlider(0), 5);
    shift.buttonClicked(&shift.GetAcceptButton());
    EXPECT_NEAR(FeedMaxX(), before + 5, 1e-9);
}

TEST_F(PreviewFollows, NoReloadWhenTheSettingIsOff)
{
    interp->state.modal.transformEnabled = 1;
    const double before = FeedMaxX();
    SettingsDataInstance.displayAutoReload1 = 0;
    Form_DlgShift shift;
    UserSets(shift.GetSlider(0), 5);
    shift.buttonClicked(&shift.GetAcceptButton());
    EXPECT_EQ(FeedMaxX(), before);
}

// A program whose check stopped at a tool the table lacks is checked again
// once the tool table's OK adds it; the store keeps the program's text.
TEST_F(PreviewFollows, AToolAddedInTheToolTableRebuildsAPreviewThatLackedIt)
{
    const std::string text = "G21 G90\nT3 M6\nG43 H3 Z10\nG0 X10\nM30\n";
    program.Clear();
    program.LoadFromMemory(text.data(), static_cast<int64_t>(text.size()), nullptr);
    loader.Start();
    ASSERT_TRUE(loader.waitForThreadToExit(60000));
    ASSERT_TRUE(loader.HasFailed());
    EXPECT_TRUE(loader.GetErrorText().contains("Tool 3 is not in the tool table")) << loader.GetErrorText();

    Form_ToolTable tools;
    UserSets(tools.GetNumber(), 3);
    UserSets(tools.GetOffset(2), -5);
    tools.buttonClicked(&tools.GetAdd());
    tools.buttonClicked(&tools.GetAcceptButton());
    ASSERT_TRUE(loader.waitForThreadToExit(60000));
    EXPECT_TRUE(loader.IsLoaded()) << loader.GetErrorText();
    EXPECT_FALSE(loader.HasFailed());
    EXPECT_NEAR(loader.GetTraverseMax().Get(0), 10.0, 1e-9);
    EXPECT_EQ(program.GetText(INT_MAX), juce::String(text));

    // A tool's offset changed: a built preview follows it too.
    const double z = loader.GetTraverseMax().Get(2);
    Form_ToolTable again;
    UserSets(again.GetNumber(), 3);
    UserSets(again.GetOffset(2), -7);
    again.buttonClicked(&again.GetUpdate());
    again.buttonClicked(&again.GetAcceptButton());
    ASSERT_TRUE(loader.waitForThreadToExit(60000));
    ASSERT_TRUE(loader.IsLoaded());
    EXPECT_NE(loader.GetTraverseMax().Get(2), z) << "the preview did not follow the new offset";
}
