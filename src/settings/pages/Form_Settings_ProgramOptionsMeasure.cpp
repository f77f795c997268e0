/*
 * Builds the rows for two sensor pins and the probing lengths and ties each control to its setting
 * as it is created, so the page needs no change handlers of its own. The length controls share the
 * factor from LengthScale(), and the pins are shifted by 1000 to form item ids.
 */
#include "settings/pages/Form_Settings_ProgramOptionsMeasure.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_ProgramOptionsMeasure> registration("502 Program Options:Measure");
}

Form_Settings_ProgramOptionsMeasure::Form_Settings_ProgramOptionsMeasure(Form_Settings* owner)
    : SimplePage(owner, "Measure")
{
    SettingsData& d = *settings;
    for (int s = 0; s < 2; ++s)
    {
        HeadingRow(s == 0 ? "Sensor 1" : "Sensor 2");
        auto& c = Row(std::make_unique<MyComboBox>());
        c.SetCaption("Input Pin:");
        c.preferredWidth = 80;
        c.addItem("---", 1);
        for (int p = 1; p <= 8; ++p) c.addItem(juce::String(p), 1000 + p);
        // Pin 5 is selected as id 1005; a stored 0 or negative number selects "---".
        c.SetSelectedId(d.refSensorPin[s] > 0 ? d.refSensorPin[s] + 1000 : 1);
        // The reverse of the mapping above: id 1005 stores 5, and "---" with id 1 stores 0.
        bindings.Combo(c, "refSensorPin", d.refSensorPin[s], [](int id) { return id <= 1000 ? 0 : id - 1000; });
    }
    SeparatorRow();
    HeadingRow("Probe Parameters");
    const double k = LengthScale();
    SliderRow("Probe Size XY:", UnitText(), 0, 1000000, 0.0001, 1, 1000, 0, "probeSensorSizeXY", d.probeSensorSizeXY, k)
        .preferredWidth = 120;
    SliderRow("Safe Z Distance:", UnitText(), 0, 1000000, 0.0001, 1, 1000, 3, "probeSensorDistZ", d.probeSensorDistZ, k)
        .preferredWidth = 120;
    SliderRow("Safe XY Distance:", UnitText(), 0, 1000000, 0.0001, 1, 1000, 10, "probeSensorDistXY",
              d.probeSensorDistXY, k)
        .preferredWidth = 120;
    SeparatorRow();
    HeadingRow("Fixed Sensor");
    auto& pos = Row(std::make_unique<TripleRow<MySlider>>("Sensor Position:", 0, this));
    pos.SetUnit(UnitText());
    // The row is no slider, so its unit label is not attached: the page shows it.
    addAndMakeVisible(*pos.GetUnitLabel());
    for (int a = 0; a < 3; ++a)
    {
        pos.item[a].SetRange(-1000000, 1000000, 0.0001, 1, 1000, 0);
        // The three sliders share one settings name, but each is bound to its own array element.
        bindings.Slider(pos.item[a], "probeSensorPos", d.probeSensorPos[a], k);
    }
    SeparatorRow();
    HeadingRow("Movable Sensor");
    // This size may be negative, unlike the probe size and distances above, whose ranges start at
    // 0.
    SliderRow("Size Z:", UnitText(), -1000000, 1000000, 0.0001, 1, 1000, 1.6, "probeSensorSizeZ", d.probeSensorSizeZ, k)
        .preferredWidth = 120;
}
