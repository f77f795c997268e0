// The DXF and HPGL options form: the rules that keep units, origin corner,
// mode, plane and safe height consistent, and OK and Cancel as an import
// shows the form.
#include "dialogs/Form_DlgCAD.h"
#include "dialogs/ImportOptionsOpener.h"
#include "HostedDialog.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>

using HostedDialog::UserClicks;

namespace
{
// SetValue is called through the MySliderBase qualifier, so the base version runs, and the
// synchronous notification means the form has handled the change before the helper returns. A null
// slider ends only this helper, because ASSERT_NE returns from the function it stands in; the
// calling test carries on with the failure recorded.
void UserSets(MySlider* slider, double value)
{
    ASSERT_NE(slider, nullptr);
    slider->MySliderBase::SetValue(value, juce::sendNotificationSync);
}

// Mode 1 is 3D. The other fields keep the defaults of ImportCADOptions, so a case that needs tabs
// sets them itself.
ImportCADOptions Record3D(int plane, bool uvw)
{
    ImportCADOptions r;
    r.Mode = 1;
    r.Plane = plane;
    r.UseUVW = uvw;
    return r;
}
}

TEST(CadForm, OpeningNormalisesTheRecord)
{
    struct Case
    {
        // Printed with each failed expectation, since the loop runs all cases through the same
        // lines.
        const char* what;
        ImportCADOptions in;
        int plane;
        bool uvw, tabs, safe;
    };
    // A record that contradicts itself: 2D, yet with plane 2 and UVW set. Opening the form has to
    // settle it to plane 0 without UVW, while the tabs stay because they belong to 2D.
    ImportCADOptions twoD;
    twoD.Mode = 0;
    twoD.Plane = 2;
    twoD.UseUVW = true;
    twoD.TabEnabled = true;
    ImportCADOptions threeDTabs = Record3D(0, false);
    threeDTabs.TabEnabled = true;
    // The expected values follow plane, uvw, tabs, safe. Safe height survives only with plane 0
    // and UVW off: the third case starts as plane 2 with UVW, ends as plane 0 with UVW, and still
    // loses it.
    const Case cases[] = {
        { "2D drops plane and UVW, keeps tabs", twoD, 0, false, true, true },
        { "3D drops tabs", threeDTabs, 0, false, false, true },
        { "UVW means the XY plane", Record3D(2, true), 0, true, false, false },
        { "another plane has no safe height", Record3D(1, false), 1, false, false, false },
    };
    for (const Case& c : cases)
    {
        // The form writes through the pointer it is given, so each case works on its own copy. The
        // copy is declared before the form and therefore outlives it.
        ImportCADOptions r = c.in;
        // Switched on for every case, so a false afterwards can only come from the form clearing
        // it.
        r.SafeHeightEnabled = true;
        Form_DlgCAD form(&r);
        EXPECT_EQ(r.Plane, c.plane) << c.what;
        EXPECT_EQ(r.UseUVW, c.uvw) << c.what;
        EXPECT_EQ(r.TabEnabled, c.tabs) << c.what;
        EXPECT_EQ(r.SafeHeightEnabled, c.safe) << c.what;
        // Controls are looked up by the address of the record field they edit. The tick has to
        // agree with the normalised record, not with the value passed in.
        EXPECT_EQ(form.GetCheck(&r.SafeHeightEnabled)->GetButtonState(0), c.safe) << c.what;
    }
}

TEST(CadForm, ExactlyOneUnitIsTickedAndOneCornerAtMost)
{
    ImportCADOptions r;
    // Extents counts from 1 and the boxes from 0, so 3 is shown by box 2; 0 stands for no corner.
    r.Extents = 3;
    Form_DlgCAD form(&r);
    UserClicks(form.GetImperial(), 0, true);
    EXPECT_FALSE(r.UnitsMM);
    EXPECT_FALSE(form.GetMetric().GetButtonState(0));
    // Unticking the active unit switches to the other one, so the pair is never left empty. The
    // same is tried from the metric side below.
    UserClicks(form.GetImperial(), 0, false);
    EXPECT_TRUE(r.UnitsMM);
    EXPECT_TRUE(form.GetMetric().GetButtonState(0));
    UserClicks(form.GetMetric(), 0, false);
    EXPECT_FALSE(r.UnitsMM);
    EXPECT_TRUE(form.GetImperial().GetButtonState(0));

    EXPECT_TRUE(form.GetExtents().GetBox(2).GetButtonState(0));
    // Box 4 writes 4 + 1 = 5 and takes the tick away from box 2, which the loop over the first
    // four boxes confirms.
    UserClicks(form.GetExtents().GetBox(4), 0, true);
    EXPECT_EQ(r.Extents, 5);
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(form.GetExtents().GetBox(k).GetButtonState(0)) << k;
    // Unlike the units, the corner may be left unchosen: unticking the active box writes 0.
    UserClicks(form.GetExtents().GetBox(4), 0, false);
    EXPECT_EQ(r.Extents, 0);
}

TEST(CadForm, ModeAndPlaneDecideWhatCanBeChosen)
{
    // Starts in 2D with tabs and tangential knife on, so that the change to 3D has something to
    // clear.
    ImportCADOptions r;
    r.Mode = 0;
    r.TabEnabled = true;
    r.TangKnifeEnabled = true;
    Form_DlgCAD form(&r);
    EXPECT_FALSE(form.GetPlanes().isEnabled());
    EXPECT_TRUE(form.GetSlider(&r.TabDistance)->isEnabled());

    // The button index runs against the stored value: button 0 gives Mode 1 and button 1 gives
    // Mode 0.
    UserClicks(form.GetMode(), 0, true);  // 3D
    EXPECT_EQ(r.Mode, 1);
    EXPECT_FALSE(r.TabEnabled);
    EXPECT_FALSE(r.TangKnifeEnabled);
    EXPECT_FALSE(form.GetCheck(&r.TabEnabled)->GetButtonState(0));
    EXPECT_FALSE(form.GetCheck(&r.TabEnabled)->isEnabled());
    EXPECT_FALSE(form.GetSlider(&r.StepDown)->isEnabled());
    EXPECT_TRUE(form.GetPlanes().isEnabled());

    // Leaving the XY plane clears the safe height and disables both its check and its slider.
    UserClicks(form.GetPlanes(), 1, true);  // ZXY
    EXPECT_EQ(r.Plane, 1);
    EXPECT_FALSE(r.SafeHeightEnabled);
    EXPECT_FALSE(form.GetCheck(&r.SafeHeightEnabled)->isEnabled());
    EXPECT_FALSE(form.GetSlider(&r.SafeHeight)->isEnabled());

    // UVW shares the button group with the planes but has its own field. Choosing it moves Plane
    // from 1 back to 0 and releases button 1.
    UserClicks(form.GetPlanes(), 0, true);  // UVW
    EXPECT_TRUE(r.UseUVW);
    EXPECT_EQ(r.Plane, 0);
    EXPECT_TRUE(form.GetPlanes().GetButtonState(0));
    EXPECT_FALSE(form.GetPlanes().GetButtonState(1));
    UserClicks(form.GetPlanes(), 0, false);
    EXPECT_FALSE(r.UseUVW);
    EXPECT_TRUE(form.GetCheck(&r.SafeHeightEnabled)->isEnabled());
    // The slider depends on the check as well as on the plane, so the box is ticked before the
    // slider is expected to be enabled.
    UserClicks(*form.GetCheck(&r.SafeHeightEnabled), 0, true);
    EXPECT_TRUE(form.GetSlider(&r.SafeHeight)->isEnabled());

    UserClicks(form.GetPlanes(), 2, true);  // YZX, then back to 2D
    UserClicks(form.GetMode(), 1, true);
    EXPECT_EQ(r.Mode, 0);
    EXPECT_EQ(r.Plane, 0);
    EXPECT_FALSE(r.UseUVW);
    EXPECT_FALSE(form.GetPlanes().isEnabled());
    EXPECT_TRUE(form.GetSlider(&r.StepDown)->isEnabled());
}

TEST(CadForm, EventGroupsAndSlidersWriteTheirOwnFields)
{
    ImportCADOptions r;
    Form_DlgCAD form(&r);
    // The event groups have members of the same name. Setting one and reading its sibling shows
    // that a control is not bound to the wrong group.
    UserClicks(*form.GetCheck(&r.TopOn.Mist), 0, true);
    UserClicks(*form.GetCheck(&r.BottomOff.Pause), 0, true);
    UserSets(form.GetSlider(&r.BottomOn.Delay), 2.5);
    UserSets(form.GetSlider(&r.Loops), 3);
    // The handler is called directly to hand it a fraction: Loops is a whole number, and 4.9
    // becomes 4 by truncation, not 5 by rounding.
    form.OnDoubleChanged(form.GetSlider(&r.Loops), 4.9);
    EXPECT_TRUE(r.TopOn.Mist);
    EXPECT_FALSE(r.TopOff.Mist);
    EXPECT_TRUE(r.BottomOff.Pause);
    EXPECT_FALSE(r.BottomOn.Pause);
    EXPECT_DOUBLE_EQ(r.BottomOn.Delay, 2.5);
    EXPECT_EQ(r.Loops, 4);
}

TEST(CadForm, OkCopiesTheRecordIntoTheSettingsAndCancelLeavesThem)
{
    const SettingsData saved = SettingsDataInstance;
    for (const bool ok : { true, false })
    {
        // The starting values differ from what is entered below, so both outcomes are visible: OK
        // must change them and Cancel must keep them.
        SettingsDataInstance.importCAD_TopOffFlood = 0;
        SettingsDataInstance.importCAD_FeedSpeed = 1500;
        SettingsDataInstance.importCAD_Mode = 0;
        int started = 0;
        // The callback captures the local counter by reference, so the window has to be gone
        // before this pass of the loop ends.
        ImportOptionsOpener::ShowCAD(nullptr, "part.plt", "HPGL/PLT", [&](const ImportCADOptions& o) {
            ++started;
            EXPECT_EQ(o.FilePath, "part.plt");
            EXPECT_EQ(o.FileType, "HPGL/PLT");
            EXPECT_TRUE(o.TopOff.Flood);
        });
        auto* form = HostedDialog::OpenForm<Form_DlgCAD>();
        ASSERT_NE(form, nullptr);
        // Here the record belongs to the form, and the lookups below need addresses inside that
        // very record.
        ImportCADOptions& r = form->GetRecord();
        UserClicks(*form->GetCheck(&r.TopOff.Flood), 0, true);
        UserSets(form->GetSlider(&r.FeedSpeed), 900);
        UserClicks(form->GetMode(), 0, true);
        form->buttonClicked(ok ? &form->GetOkButton() : &form->GetCancelButton());
        // The results are read once the window is gone. From here on the test uses only the
        // counter and the settings, not the form or its record.
        ASSERT_TRUE(HostedDialog::PumpUntil([] { return HostedDialog::OpenWindow() == nullptr; }));
        EXPECT_EQ(started, ok ? 1 : 0);
        EXPECT_EQ(SettingsDataInstance.importCAD_Mode, ok ? 1 : 0);
        EXPECT_EQ(SettingsDataInstance.importCAD_TopOffFlood, ok ? 1 : 0);
        EXPECT_DOUBLE_EQ(SettingsDataInstance.importCAD_FeedSpeed, ok ? 900 : 1500);
    }
    SettingsDataInstance = saved;
}
