// The camera offset dialog reads and writes the two offset points of the
// settings record, and only on OK.
#include "DialogTestSupport.h"
#include "dialogs/Form_DlgWebCamOffset.h"

using DialogTest::UserSets;

namespace
{
struct CameraOffset : DialogTest::GlobalInterpreter {};
}

TEST_F(CameraOffset, ShowsTheStoredPointsAndWritesEditsInMillimetresOnOk)
{
    SettingsDataInstance.units = 1;     // inch mode must not convert
    SettingsDataInstance.cameraOffset1[0] = 12.5;
    SettingsDataInstance.cameraOffset2[2] = -30;
    Form_DlgWebCamOffset d;
    // GetSlider takes the point first and the axis second, both counted from 0, so (1, 2) shows
    // cameraOffset2[2], here -30.
    EXPECT_EQ(d.GetSlider(0, 0).GetValue(), 12.5);
    EXPECT_EQ(d.GetSlider(1, 2).GetValue(), -30.0);
    UserSets(d.GetSlider(0, 1), 1);
    UserSets(d.GetSlider(1, 0), -4.25);
    d.buttonClicked(&d.GetAcceptButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultAccepted);
    // Components without an edit must come through OK unchanged, next to the edited 1 and -4.25. A
    // conversion from inches would turn the 1 into 25.4.
    EXPECT_EQ(SettingsDataInstance.cameraOffset1[0], 12.5);
    EXPECT_EQ(SettingsDataInstance.cameraOffset1[1], 1.0);
    EXPECT_EQ(SettingsDataInstance.cameraOffset2[0], -4.25);
    EXPECT_EQ(SettingsDataInstance.cameraOffset2[2], -30.0);
}

TEST_F(CameraOffset, CancelLeavesTheSettingsAlone)
{
    SettingsDataInstance.cameraOffset1[1] = 3;
    Form_DlgWebCamOffset d;
    // The 99 may live in the slider only: after Cancel the record must still hold the 3 it had
    // before the dialog opened.
    UserSets(d.GetSlider(0, 1), 99);
    d.buttonClicked(&d.GetCancelButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultCancelled);
    EXPECT_EQ(SettingsDataInstance.cameraOffset1[1], 3.0);
}
