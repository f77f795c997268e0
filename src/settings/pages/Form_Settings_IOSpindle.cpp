/*
 * Builds the spindle rows and keeps two of the toggles exclusive. The constructor binds the
 * controls to the settings object and remembers those toggles in `usePWM` and `useRC`;
 * OnRadioChanged later compares the source with these pointers. Several controls are created as
 * rows of their own and then pulled up beside the row before, so the order of creation decides the
 * layout.
 */
#include "settings/pages/Form_Settings_IOSpindle.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_IOSpindle> registration("401 Input/Output:Spindle");

// Puts `w` on the previous row, `indent` pixels in.
void SameRow(MyBaseComp& w, int indent, int previousHeight)
{
    w.SetIndent(indent);
    // Cancels the previous row's height plus 11 pixels, so a height of 25 gives -36. The row to
    // join must therefore be the one laid out just before.
    w.SetSpaceAbove(-11 - previousHeight);
}
}

Form_Settings_IOSpindle::Form_Settings_IOSpindle(Form_Settings* owner) : SimplePage(owner, "Spindle")
{
    SettingsData& d = *settings;
    const std::initializer_list<int> all = { 1, 2, 3, 4, 5, 6, 7, 8 };
    PinRow("Output Pin - On/Off:", all, "ioOutputSpindlePin", d.ioOutputSpindlePin);
    PinRow("Output Pin - Direction:", all, "ioOutputSpindleDirPin", d.ioOutputSpindleDirPin);
    // The speed output offers only pins 1, 2 and 6, while the on/off and direction outputs offer
    // all eight.
    MyComboBox& speedPin = PinRow("Output Pin - Speed:", { 1, 2, 6 }, "ioOutputSpindleSpeedPin",
                                  d.ioOutputSpindleSpeedPin);
    MySlider& min = SliderRow("Min:", "", 0, 1000000, 0.1, 100, 10000, 1200, "ioOutputSpindleSpeedMin",
                              d.ioOutputSpindleSpeedMin);
    min.preferredWidth = 120;
    SameRow(min, 120, speedPin.preferredHeight);
    MySlider& max = SliderRow("Max:", "", 0, 1000000, 0.1, 100, 10000, 24000, "ioOutputSpindleSpeedMax",
                              d.ioOutputSpindleSpeedMax);
    max.preferredWidth = 120;
    SameRow(max, 280, speedPin.preferredHeight);
    usePWM = &ToggleRow("Use PWM:", { "" }, 25, { &d.ioOutputSpindleUsePWM }, true);
    MySlider& freq = SliderRow("Freq:", "", 10, 500000, 1, 1000, 10000, 12000, "ioOutputSpindleUsePWMFreq",
                               d.ioOutputSpindleUsePWMFreq);
    freq.preferredWidth = 120;
    SameRow(freq, 120, usePWM->preferredHeight);
    useRC = &ToggleRow("Use RC Servo:", { "" }, 25, { &d.ioOutputSpindleUseRC }, true);
    SliderRow("Start Time:", "s", 0, 30, 0.1, 1, 30, 0, "ioOutputSpindleTimeStart", d.ioOutputSpindleTimeStart)
        .preferredWidth = 120;
    SliderRow("Stop Time:", "s", 0, 30, 0.1, 1, 30, 0, "ioOutputSpindleTimeStop", d.ioOutputSpindleTimeStop)
        .preferredWidth = 120;
    SeparatorRow();
    HeadingRow("Encoder");
    MySlider& ppr = SliderRow("PPR:", "", 0, 6000, 1, 1, 6000, 100, "ioSpindlePPR", d.ioSpindlePPR);
    MyRadioButton& reverse = ToggleRow("", { "Reverse" }, 150, { &d.ioSpindleReverse }, true);
    reverse.preferredWidth = 120;
    SameRow(reverse, ppr.preferredWidth + 20, ppr.preferredHeight);
    MySlider& idx = SliderRow("Index PPR:", "", 0, 6000, 1, 1, 6000, 1, "ioSpindleIdxPPR", d.ioSpindleIdxPPR);
    MyRadioButton& invert = ToggleRow("", { "Invert" }, 150, { &d.ioSpindleIdxInvert }, true);
    invert.preferredWidth = 120;
    SameRow(invert, idx.preferredWidth + 20, idx.preferredHeight);
    // The micro sign is not ASCII, so the unit goes through fromUTF8 instead of a plain literal.
    SliderRow("Debounce:", juce::String::fromUTF8("\xc2\xb5s"), 0, 50000, 1, 100, 10000, 1000, "ioSpindleIdxDebounce",
              d.ioSpindleIdxDebounce);
}

// Runs the inherited handling first, then clears the other toggle when one is switched on.
// Switching one off changes nothing else, so both may be off together.
void Form_Settings_IOSpindle::OnRadioChanged(MyBaseComp* source, int index, bool state, int count)
{
    SimplePage::OnRadioChanged(source, index, state, count);
    // The speed output is either PWM or an RC-servo pulse, never both.
    if (source == usePWM && state)
    {
        settings->ioOutputSpindleUseRC = 0;
        // Field and button change together so that the page and the settings agree. A callback
        // from this call would carry false and match neither branch.
        useRC->SetButtonState(0, false);
    }
    else if (source == useRC && state)
    {
        settings->ioOutputSpindleUsePWM = 0;
        usePWM->SetButtonState(0, false);
    }
}
