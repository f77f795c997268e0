/*
 * Edits the jogging values and keeps two things derived from them current: the response constants
 * computed from the pot centre, and the caption of each step-mode row. Both handlers let
 * `bindings` store the edit first and then read the field back from the settings, so what is
 * derived follows the stored value and not the raw entry.
 */
#include "settings/pages/Form_Settings_Jogging.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"
#include <cmath>

namespace
{
SettingsPageListStore<Form_Settings_Jogging> registration("301 Control:Jogging");

const char* ModeCaption(int mode)
{
    // Mode 0 makes the row's value a speed factor; any other mode makes it a step distance.
    return mode != 0 ? "Step Distance:" : "Speed Factor:";
}
}

Form_Settings_Jogging::Form_Settings_Jogging(Form_Settings* owner) : SimplePage(owner, "Jogging")
{
    SettingsData& d = *settings;
    // The step is raised to 0.001 mm by its key's range.
    SliderRow("Step Distance:", UnitText(), 0.001, 25, 0.001, 1, 25, 0.1, "jogStep", d.jogStep, LengthScale());
    SliderRow("Timeout:", "ms", 1000, 30000, 1, 1000, 30000, 5000, "jogTimeout", d.jogTimeout);
    SeparatorRow();
    HeadingRow("Keyboard");
    potCenter = &SliderRow("PotCenter:", "", 1, 1023, 1, 1, 1023, 167, "jogPotCenter", d.jogPotCenter);
    SeparatorRow();
    HeadingRow("Handwheel");
    ToggleRow("", { "Enable" }, 90, { &d.ioMPGEnabled }, true);
    MySlider& ppr = SliderRow("PPR:", "", 0, 6000, 1, 1, 6000, 100, "ioMPGPPR", d.ioMPGPPR);
    MyRadioButton& reverse = ToggleRow("", { "Reverse" }, 150, { &d.ioMPGReverse }, true);
    reverse.preferredWidth = 120;
    reverse.SetIndent(ppr.preferredWidth + 20);
    reverse.SetSpaceAbove(-11 - ppr.preferredHeight);  // on the "PPR:" row, right of the slider
    SeparatorRow();
    for (int n = 0; n < 7; ++n)
    {
        auto& row = Row(std::make_unique<AxisValueRow>("Step Mode " + juce::String(n) + ":"));
        modes[n] = &row;
        bindings.Toggles(row.UseToggle(0, "", 0, 90, 25, this), { &d.ioMPGMode[n] }, true);
        MySlider& s = row.UseSlider(0, 150, 100, this, 120);
        s.SetRange(0, 25, 0.001, 0.001, 25, 0);
        s.SetCaption(ModeCaption(d.ioMPGMode[n]));
        bindings.Slider(s, "ioMPGModeValue", d.ioMPGModeValue[n]);
    }
}

void Form_Settings_Jogging::OnDoubleChanged(MyBaseComp* source, double value)
{
    bindings.OnDouble(source, value);
    if (source != potCenter) return;
    // The key keeps the centre at most 341, so q is at least 3 and both
    // constants stay finite.
    const int c = settings->jogPotCenter;
    // Integer division drops the remainder: c = 167 gives q = 6, so R1 = 2 ln 5, about 3.22, and
    // R0 = 167 / 4 = 41.75. At c = 341, q is 3, R1 is about 1.39 and R0 is 341.
    const int q = 1023 / c;
    settings->jogPotCenterR1 = 2.0 * std::log((double) (q - 1));
    settings->jogPotCenterR0 = (double) c / (double) (q - 2);
}

void Form_Settings_Jogging::OnRadioChanged(MyBaseComp* source, int index, bool state, int)
{
    bindings.OnRadio(source, index, state);
    // Every `modes` entry is dereferenced here, so the constructor must have filled all seven
    // before a toggle reports a change.
    for (int n = 0; n < 7; ++n)
        if (source == &modes[n]->toggle[0]) modes[n]->slider[0].SetCaption(ModeCaption(settings->ioMPGMode[n]));
}
