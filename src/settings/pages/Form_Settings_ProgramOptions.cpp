/*
 * Binds the program speeds to sliders and handles two text fields separately. The constructor
 * fills the editors from the settings and keeps pointers to them; OnTextChanged uses those
 * pointers to pick the buffer to write.
 */
#include "settings/pages/Form_Settings_ProgramOptions.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"
#include "settings/pages/PageHelpers.h"

namespace
{
SettingsPageListStore<Form_Settings_ProgramOptions> registration("50 Program Options");
}

Form_Settings_ProgramOptions::Form_Settings_ProgramOptions(Form_Settings* owner) : SimplePage(owner, "Program Options")
{
    SettingsData& d = *settings;
    // These speeds are stored per minute, unlike the motion limits, so only the length scale
    // applies and no factor of 60.
    const juce::String perMin = UnitText() + "/min";
    // The keys' ranges keep every speed above zero.
    SliderRow("Traverse Speed:", perMin, 0.001, 1000000, 0.01, 1, 2500, 2400, "speedTraverse", d.speedTraverse,
              LengthScale());
    // Degrees are the same in either unit system, so no length scale is passed.
    SliderRow("Traverse Speed ABC:", juce::String::fromUTF8("\xc2\xb0/min"), 0.001, 1000000, 0.01, 1, 2500, 2400,
              "speedTraverseABC", d.speedTraverseABC);
    SliderRow("Feed Speed:", perMin, 0.001, 1000000, 0.01, 1, 2500, 2100, "speedFeed", d.speedFeed, LengthScale());
    SliderRow("Home Speed:", perMin, 0.001, 1000000, 0.01, 1, 2500, 100, "speedHome", d.speedHome, LengthScale());
    SliderRow("Probe Speed:", perMin, 0.001, 1000000, 0.01, 1, 2500, 100, "speedProbe", d.speedProbe, LengthScale());
    SeparatorRow();
    SliderRow("Spindle Speed:", "RPM", 0, 1000000, 0.01, 1, 10000, 24000, "speedSpindle", d.speedSpindle);
    SeparatorRow();
    folders = &Row(std::make_unique<MyTextMulti>());
    folders->SetCaption("G-Code Folders:");
    folders->preferredHeight = 80;
    // The limit counts characters: 5199 leaves one place for the terminating null in the 5200
    // passed to CopyText, as 1039 does for 1040.
    folders->setInputRestrictions(5199);
    folders->SetText(juce::String(d.gcodeSubprocedureFolders));
    whitelist = &Row(std::make_unique<MyTextEditor>());
    whitelist->SetCaption("G-Code Exec Whitelist:");
    whitelist->setInputRestrictions(1039);
    whitelist->SetText(juce::String(d.gcodeExecWhitelist));
}

void Form_Settings_ProgramOptions::OnTextChanged(MyBaseComp* source, const juce::String& text)
{
    // The sizes must stay in step with the buffers in SettingsData and with the input limits set
    // in the constructor.
    if (source == folders) PageHelpers::CopyText(settings->gcodeSubprocedureFolders, 5200, text);
    else if (source == whitelist) PageHelpers::CopyText(settings->gcodeExecWhitelist, 1040, text);
}
