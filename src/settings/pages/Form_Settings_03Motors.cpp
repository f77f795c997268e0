/*
 * Connects the motor settings to their widgets in two ways. Sliders and toggles are registered in
 * the bindings together with their fields, so their handlers merely forward the event. The axis
 * combo boxes are handled by hand, because their item ids must be translated to axis numbers and
 * back.
 */
#include "settings/pages/Form_Settings_03Motors.h"
#include "core/Axis.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"
#include "settings/pages/PageHelpers.h"
#include "settings/SettingsKeyLimits.h"

namespace
{
SettingsPageListStore<Form_Settings_03Motors> registration("10 Motors");
}

Form_Settings_03Motors::Form_Settings_03Motors(Form_Settings* owner) : Form_SettingsBase(owner, "Motors")
{
    SettingsData& d = *settings;
    PageHelpers::InitSlider(stepWidth, "Step Width:", juce::String::fromUTF8("\xc2\xb5s"), 1, 250, 1, 1, 100, 12,
                            d.motorStepWidth);
    bindings.Slider(stepWidth, "motorStepWidth", d.motorStepWidth);
    PageHelpers::InitButtons(enablePin, "Enable Pin:", { "Enable", "Invert", "On E-Stop", "Dynamic" }, false,
                             [](int) { return false; }, 90);
    // Buttons and fields pair up by position: button 2, "On E-Stop", belongs to motorEnableEStop.
    // A change to the caption order needs the same change here. The pointers lead into the
    // dialog's settings, which must therefore stay in place while the page handles events.
    bindings.Toggles(enablePin, { &d.motorEnable, &d.motorEnableInvert, &d.motorEnableEStop, &d.motorEnableDynamic },
                     true);
    heading.AddLabel("Motor", 0, 100);
    heading.AddLabel("", 150, 100);
    heading.AddLabel("", 250, 100);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &stepWidth, &enablePin, &rule, &heading })
        addAndMakeVisible(c);
    stepWidth.SetListener(this);
    enablePin.SetListener(this);
    for (int i = 0; i < 9; ++i)
    {
        auto& row = outputs[i];
        row = std::make_unique<AxisValueRow>("Axis Output " + juce::String(i + 1) + ":");
        auto& combo = row->UseCombo(0, 0, 100, this);
        combo.addItem("---", 1);
        for (int a = 0; a < 9; ++a) combo.addItem(Axis::LetterText(a), 10 + a);
        // Axis 2 is shown through id 12; a negative value means no axis and selects "---".
        combo.SetSelectedId(d.motorOutputOrder[i] >= 0 ? d.motorOutputOrder[i] + 10 : 1);
        bindings.Toggles(row->UseToggle(0, "Reverse", 150, 90, 110, this), { &d.motorOutputReverse[i] });
        bindings.Toggles(row->UseToggle(1, "Invert", 250, 90, 110, this), { &d.motorOutputInvert[i] });
        addAndMakeVisible(*row);
    }
}

Form_Settings_03Motors::~Form_Settings_03Motors() = default;

void Form_Settings_03Motors::OnIntChanged(MyBaseComp* source, int id)
{
    // Id 12 stores axis 2 and id 1 stores -1. Other rows are left alone, so several outputs may
    // drive the same axis. The loop dereferences all nine rows, so each must exist by the time an
    // event arrives.
    for (int i = 0; i < 9; ++i)
        if (source == &outputs[i]->combo[0]) VT_STORE_INT_AT(settings, motorOutputOrder, i, id >= 10 ? id - 10 : -1);
}

void Form_Settings_03Motors::OnDoubleChanged(MyBaseComp* source, double value)
{
    bindings.OnDouble(source, value);
}

void Form_Settings_03Motors::OnRadioChanged(MyBaseComp* source, int index, bool state, int)
{
    bindings.OnRadio(source, index, state);
}
