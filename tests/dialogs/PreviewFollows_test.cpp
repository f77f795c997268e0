// A change made in a transformation dialog reaches the preview: its extents
// move with the transformation when the settings ask for a reload.
#include "DialogTestSupport.h"
#include "dialogs/Form_DlgShift.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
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
