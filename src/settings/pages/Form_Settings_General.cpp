/*
 * Fills the general settings widgets from the dialog's copy, then starts listening, so each later
 * edit goes to the field of the widget that sent it. Texts are copied into fields of limited size,
 * and the input limits set in the constructor have to agree with the sizes given in OnTextChanged.
 */
#include "settings/pages/Form_Settings_General.h"
#include "core/SettingsData.h"
#include "settings/SettingsKeyLimits.h"
#include "settings/SettingsPageList.h"
#include "settings/pages/PageHelpers.h"

namespace
{
SettingsPageListStore<Form_Settings_General> registration("00 General");

// The second value is both the item id and the number stored in the settings. Entries may be
// reordered freely, but a changed number would no longer match settings already saved with the old
// one.
const std::pair<const char*, int> kMachineTypes[] = {
    { "CNC", 1 },           { "Router", 1000 },      { "Mill", 2000 },        { "Horizontal mill", 2100 },
    { "Vertical mill", 2200 }, { "Lathe", 3000 },    { "Plasma", 4000 },      { "Laser", 5000 },
    { "Water Jet", 6000 },  { "Plotter", 7000 },     { "Printer3D", 8000 },   { "Foam Cutter", 9000 },
    { "EDM", 10000 },       { "Wire EDM", 10100 },   { "Sinker EDM", 10200 }, { "Robot", 11000 },
    { "Pick'n'Place", 12000 }, { "Other", 999999 },
};
}

Form_Settings_General::Form_Settings_General(Form_Settings* owner) : Form_SettingsBase(owner, "General")
{
    description.SetCaption("Description:");
    // One less than the 260 passed to CopyText, which leaves room for the terminator. The notes
    // follow the same rule with 1039 and 1040.
    description.setInputRestrictions(259);
    description.SetText(juce::String(settings->description));
    PageHelpers::InitGroup(units, "Units:", { "Metric (mm)", "Imperial (in)" }, settings->units);
    machineType.SetCaption("Machine Type:");
    for (const auto& t : kMachineTypes) machineType.addItem(t.first, t.second);
    machineType.SetSelectedId(settings->machineType);
    notes.SetCaption("Notes:");
    notes.preferredHeight = 160;
    notes.setInputRestrictions(1039);
    notes.SetText(juce::String(settings->notes));
    password.SetCaption("Password:");
    password.setInputRestrictions(31);
    // Draws a bullet for each character; the text itself is unchanged.
    password.setPasswordCharacter((juce::juce_wchar) 0x2022);
    password.SetText(juce::String(settings->password));
    for (juce::Component* c : std::initializer_list<juce::Component*> { &description, &units, &machineType, &notes,
                                                                          &rule, &password })
        addAndMakeVisible(c);
    for (MyBaseComp* w : std::initializer_list<MyBaseComp*> { &description, &units, &machineType, &notes, &password })
        w->SetListener(this);
}

Form_Settings_General::~Form_Settings_General() = default;

void Form_Settings_General::OnIntChanged(MyBaseComp* source, int value)
{
    if (source == &machineType) settings->machineType = value;
}

void Form_Settings_General::OnTextChanged(MyBaseComp* source, const juce::String& text)
{
    // Each size must not exceed its destination array, so a resized field needs a new number here
    // and a new input limit above.
    if (source == &description) PageHelpers::CopyText(settings->description, 260, text);
    else if (source == &notes) PageHelpers::CopyText(settings->notes, 1040, text);
    else if (source == &password) PageHelpers::CopyText(settings->password, 33, text);
}

void Form_Settings_General::OnRadioChanged(MyBaseComp* source, int index, bool state, int)
{
    // Only the button going on is stored, as its index: 0 for metric, 1 for imperial.
    if (source == &units && state && index >= 0) VT_STORE_INT(settings, units, index);
}
