// The coordinate dialog hands its values to G-code through named parameters.
#include "DialogTestSupport.h"
#include "dialogs/Form_DlgCoord.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyRadioButton.h"
#include <cmath>

using DialogTest::UserSets;

namespace
{
struct CoordDialog : DialogTest::GlobalInterpreter
{
    // Reads what a G-code program would get for a named parameter after the dialog closes.
    double Param(const char* name) { return interp->state.globals.GetValue(name); }
};
}

TEST_F(CoordDialog, OkWritesValuesInMillimetresAndTheEnableBoxes)
{
    // Units 1 is inch mode, so the linear value entered below must come out multiplied by 25.4.
    SettingsDataInstance.units = 1;
    Form_DlgCoord d("Move To");
    EXPECT_EQ(d.getName(), "Move To");
    UserSets(*d.GetAxisSlider(2), 1);    // Z, inches
    // Rotary axes are not scaled: 90 stays 90 even in inch mode. Its enable box is never ticked,
    // yet the value is written, because values and enable flags are separate parameters.
    UserSets(*d.GetAxisSlider(3), 90);   // A, degrees stay
    d.GetEnableBox(2).GetButton(0)->setToggleState(true, juce::sendNotificationSync);
    // The handler tells the buttons apart by address, so the test passes the dialog's own button
    // and needs no real mouse click.
    d.buttonClicked(&d.GetAcceptButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultAccepted);
    EXPECT_NEAR(Param("_coord_z_dlg"), 25.4, 1e-12);
    EXPECT_EQ(Param("_coord_a_dlg"), 90.0);
    EXPECT_EQ(Param("_coord_w_dlg"), 0.0);
    EXPECT_EQ(Param("_coord_z_en_dlg"), 1.0);
    EXPECT_EQ(Param("_coord_x_en_dlg"), 0.0);
    EXPECT_EQ(Param("_coord_w_en_dlg"), 0.0);
}

TEST_F(CoordDialog, CancelWritesNothing)
{
    Form_DlgCoord d("Move To");
    UserSets(*d.GetAxisSlider(0), 5);
    d.buttonClicked(&d.GetCancelButton());
    // Find returning null shows that the parameter was not even created, which a value of 0 could
    // not prove.
    EXPECT_EQ(interp->state.globals.Find("_coord_x_dlg"), nullptr);
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultCancelled);
}

TEST_F(CoordDialog, ZeroClearsValuesKeepsBoxesAndUnknownSourcesAreAbsentOrIdle)
{
    // A different number for each axis, so a slider filled from the wrong axis would show. Slider
    // 8 must show the ninth value.
    interp->state.modal.workOffset.Set(1, 2, 3, 4, 5, 6, 7, 8, 9);
    Form_DlgCoord d("Offset");
    // No previewed program and no selected line: those items are not offered.
    EXPECT_EQ(d.GetCopyFrom().getNumItems(), 4);
    d.GetEnableBox(1).GetButton(0)->setToggleState(true, juce::sendNotificationSync);
    // Item 4 copies the work offset and item 1 sets all axes to zero. Zeroing touches the values
    // only; the box ticked above stays ticked.
    d.GetCopyFrom().setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(d.GetAxisSlider(8)->GetValue(), 9.0);
    d.GetCopyFrom().setSelectedId(1, juce::sendNotificationSync);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(d.GetAxisSlider(i)->GetValue(), 0.0);
    EXPECT_TRUE(d.GetEnableBox(1).GetButtonState(0));
    UserSets(*d.GetAxisSlider(0), 2);
    // Id 0 means nothing is selected. After a manual edit the values no longer match a source, so
    // the choice is dropped.
    EXPECT_EQ(d.GetCopyFrom().getSelectedId(), 0);
    // Without a controller the machine position is unknown: nothing changes.
    EXPECT_FALSE(d.CopyFrom(2));
    EXPECT_EQ(d.GetAxisSlider(0)->GetValue(), 2.0);
}

TEST_F(CoordDialog, AnEnabledAxisWithoutANumberIsRefusedAndNothingIsWritten)
{
    Form_DlgCoord d("Move To");
    // X is valid and enabled, so its absence from the parameters later shows that one bad axis
    // holds back the whole answer.
    UserSets(*d.GetAxisSlider(0), 5);
    d.GetEnableBox(0).GetButton(0)->setToggleState(true, juce::sendNotificationSync);
    // An axis whose position is unknown is shown without a number.
    d.GetAxisSlider(4)->SetValue(std::nan(""));
    // The missing number matters only once the axis is enabled; the same value is accepted further
    // down with the box off.
    d.GetEnableBox(4).GetButton(0)->setToggleState(true, juce::sendNotificationSync);
    d.buttonClicked(&d.GetAcceptButton());
    // Result 0 means the dialog has not been closed. The message begins with the letter of the
    // axis at fault, here index 4, B.
    EXPECT_EQ(d.GetCloseResult(), 0) << "the dialog stays open";
    EXPECT_TRUE(d.GetLastMessage().startsWith("B: ")) << d.GetLastMessage();
    EXPECT_EQ(interp->state.globals.Find("_coord_x_dlg"), nullptr) << "nothing of the answer was written";

    // Left off, the unknown axis does not stand in the way.
    d.GetEnableBox(4).GetButton(0)->setToggleState(false, juce::sendNotificationSync);
    // The same dialog is confirmed a second time, so a refusal must leave it usable with the
    // entered values intact.
    d.buttonClicked(&d.GetAcceptButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultAccepted);
    EXPECT_EQ(Param("_coord_x_dlg"), 5.0);
    EXPECT_EQ(Param("_coord_b_en_dlg"), 0.0);
}
