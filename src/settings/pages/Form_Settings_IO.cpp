/*
 * Builds one labelled "Invert" toggle per pin, grouped by separators, and binds each straight to
 * its element in the settings. Pins are numbered from 1 on screen and from 0 in the arrays.
 */
#include "settings/pages/Form_Settings_IO.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_IO> registration("40 Input/Output");
}

Form_Settings_IO::Form_Settings_IO(Form_Settings* owner) : SimplePage(owner, "Input/Output")
{
    SettingsData& d = *settings;
    for (int n = 1; n <= 8; ++n) InvertRow("Input Pin " + juce::String(n) + ":", d.ioInputInvert[n - 1]);
    SeparatorRow();
    for (int n = 1; n <= 8; ++n) InvertRow("Output Pin " + juce::String(n) + ":", d.ioOutputInvert[n - 1]);
    SeparatorRow();
    for (int n = 1; n <= 9; ++n) InvertRow("Limit Pin " + juce::String(n) + ":", d.ioLimitInvert[n - 1]);
    SeparatorRow();
    for (int n = 1; n <= 8; ++n) InvertRow("Jog Pin " + juce::String(n) + ":", d.ioJogInvert[n - 1]);
    // The three modifier pins follow the eight numbered ones, so the jog array needs at least 11
    // elements.
    InvertRow("Jog Pin SHIFT:", d.ioJogInvert[8]);
    InvertRow("Jog Pin ALT1:", d.ioJogInvert[9]);
    InvertRow("Jog Pin ALT2:", d.ioJogInvert[10]);
}

// The address of field is bound to the toggle, so the argument must be a settings element that
// outlives the call, not a local copy.
void Form_Settings_IO::InvertRow(const juce::String& caption, int& field)
{
    auto& row = Row(std::make_unique<AxisValueRow>(caption));
    bindings.Toggles(row.UseToggle(0, "Invert", 20, 90, 110, this), { &field });
}
