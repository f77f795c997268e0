// The Gerber options form: every control writes its own field, "Holes"
// follows "Pads", and OK and Cancel as an import shows the form.
#include "dialogs/Form_DlgGerber.h"
#include "dialogs/ImportOptionsOpener.h"
#include "HostedDialog.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>

using HostedDialog::UserClicks;
using G = ImportGerberOptions;

namespace
{
// Calls the base class SetValue with a synchronous notification, so the record is up to date on
// return. If the slider is null, only this helper is left and the test goes on with a recorded
// failure.
void UserSets(MySlider* slider, double value)
{
    ASSERT_NE(slider, nullptr);
    slider->MySliderBase::SetValue(value, juce::sendNotificationSync);
}
}

TEST(GerberForm, ChecksWriteTheirOwnField)
{
    // Pointers to members let one loop drive every plain check box. UsePads and UsePadsWithHoles
    // are left out because they affect each other; they have a test of their own below. A new
    // independent check belongs in this list.
    bool G::*const fields[] = { &G::UseToolChange, &G::Mirror, &G::UseSpindle, &G::UseFlood, &G::UseMist,
                                &G::UsePolygons, &G::UseTracks, &G::MarkPadsCircle, &G::MarkPadsRectangle,
                                &G::MarkPadsOval, &G::MarkPadsPolygon, &G::MarkPadsOther, &G::MarkPadsPause,
                                &G::CutModeIsolation, &G::CutModeCenterline, &G::CutModePause,
                                &G::DrillPadsCircle, &G::DrillPadsRectangle, &G::DrillPadsOval,
                                &G::DrillPadsPolygon, &G::DrillPadsOther, &G::DrillPadsPause,
                                &G::ClearCopperEnabled, &G::ClearCopperOutline, &G::ClearCopperPause };
    for (bool G::*field : fields)
    {
        // A new record and form for each field, so that a change made for one cannot hide a wrong
        // binding of the next.
        G record;
        Form_DlgGerber form(&record);
        MyRadioButton* box = form.GetCheck(field);
        ASSERT_NE(box, nullptr);
        // Taken after the form is built, because opening it may itself adjust the record.
        const G before = record;
        const bool was = record.*field;
        EXPECT_EQ(box->GetButtonState(0), was);
        // Clicks to the opposite of the current state, so the test works whatever the default of
        // the field is.
        UserClicks(*box, 0, !was);
        EXPECT_EQ(record.*field, !was);
        // No other field moved.
        record.*field = was;
        // The field under test has been put back, so the comparison can run over the whole list
        // without an exception for it.
        for (bool G::*other : fields) EXPECT_EQ(record.*other, before.*other);
    }
}

TEST(GerberForm, SlidersWriteTheirFieldIntegersTruncated)
{
    G record;
    Form_DlgGerber form(&record);
    UserSets(form.GetSlider(&G::ClearCopperBorder), 2.5);
    UserSets(form.GetSlider(&G::CutModeToolDiameter), 0.35);
    UserSets(form.GetSlider(&G::MarkPadsToolNumber), 7);
    UserSets(form.GetSlider(&G::CutModePasses), 12);
    EXPECT_DOUBLE_EQ(record.ClearCopperBorder, 2.5);
    EXPECT_DOUBLE_EQ(record.CutModeToolDiameter, 0.35);
    EXPECT_EQ(record.MarkPadsToolNumber, 7);
    EXPECT_EQ(record.CutModePasses, 12);
    // Goes straight to the handler to deliver a fraction: the tool number 5.9 is cut to 5, not
    // rounded to 6.
    form.OnDoubleChanged(form.GetSlider(&G::DrillPadsToolNumber), 5.9);
    EXPECT_EQ(record.DrillPadsToolNumber, 5);
}

TEST(GerberForm, HolesFollowPads)
{
    G record;
    // Holes without pads contradict each other. Opening the form must clear the holes field,
    // untick its box and disable it before anything is clicked.
    record.UsePads = false;
    record.UsePadsWithHoles = true;
    Form_DlgGerber form(&record);
    MyRadioButton* holes = form.GetCheck(&G::UsePadsWithHoles);
    EXPECT_FALSE(record.UsePadsWithHoles);
    EXPECT_FALSE(holes->GetButtonState(0));
    EXPECT_FALSE(holes->isEnabled());

    // Turning pads on makes the holes box available; the test then ticks it separately.
    UserClicks(*form.GetCheck(&G::UsePads), 0, true);
    EXPECT_TRUE(holes->isEnabled());
    UserClicks(*holes, 0, true);
    EXPECT_TRUE(record.UsePadsWithHoles);
    // Turning pads off again has to clear the record as well as the box, otherwise the import
    // would still see holes requested behind a disabled control.
    UserClicks(*form.GetCheck(&G::UsePads), 0, false);
    EXPECT_FALSE(record.UsePadsWithHoles);
    EXPECT_FALSE(holes->GetButtonState(0));
    EXPECT_FALSE(holes->isEnabled());
}

TEST(GerberForm, OkCopiesTheRecordIntoTheSettingsAndCancelLeavesThem)
{
    const SettingsData saved = SettingsDataInstance;
    for (const bool ok : { true, false })
    {
        // Set anew in each pass, since the OK pass has already changed the settings when the
        // Cancel pass begins.
        SettingsDataInstance.importGerber_ClearCopperEnabled = 0;
        SettingsDataInstance.importGerber_CutModeCutHeight = -0.15;
        int started = 0;
        // The callback must run once on OK and not at all on Cancel. It receives the edited record
        // together with the file name given here.
        ImportOptionsOpener::ShowGerber(nullptr, "board.gbr", [&](const G& r) {
            ++started;
            EXPECT_EQ(r.FileName, "board.gbr");
            EXPECT_TRUE(r.ClearCopperEnabled);
        });
        auto* form = HostedDialog::OpenForm<Form_DlgGerber>();
        ASSERT_NE(form, nullptr);
        UserClicks(*form->GetCheck(&G::ClearCopperEnabled), 0, true);
        UserSets(form->GetSlider(&G::CutModeCutHeight), -0.2);
        form->buttonClicked(ok ? &form->GetOkButton() : &form->GetCancelButton());
        // Waits until the window is gone before reading the results, and before the counter
        // captured by reference goes out of scope.
        ASSERT_TRUE(HostedDialog::PumpUntil([] { return HostedDialog::OpenWindow() == nullptr; }));
        EXPECT_EQ(started, ok ? 1 : 0);
        EXPECT_EQ(SettingsDataInstance.importGerber_ClearCopperEnabled, ok ? 1 : 0);
        // The two possible heights differ by 0.05, far more than the tolerance, so the check still
        // tells OK from Cancel.
        EXPECT_NEAR(SettingsDataInstance.importGerber_CutModeCutHeight, ok ? -0.2 : -0.15, 1e-6);
    }
    // The settings are global to the test program, so the values found at the start are put back
    // for the tests that follow.
    SettingsDataInstance = saved;
}
