/*
 * Offers the controlled axis, three input pins, a height range and a speed. The sliders are tied
 * to their settings when their rows are made, while the combos report to OnIntChanged, which turns
 * item ids back into stored numbers. The id offsets used in the constructor and in the handler
 * must therefore match.
 */
#include "settings/pages/Form_Settings_THC.h"
#include "core/Axis.h"
#include "core/SettingsData.h"
#include "settings/SettingsKeyLimits.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_THC> registration("302 Control:THC");
}

Form_Settings_THC::Form_Settings_THC(Form_Settings* owner) : SimplePage(owner, "THC")
{
    SettingsData& d = *settings;
    axis = &Row(std::make_unique<MyComboBox>());
    axis->SetCaption("Axis:");
    axis->preferredWidth = 150;
    axis->addItem("---", 1);
    for (int a = 0; a < 9; ++a) axis->addItem(Axis::LetterText(a), 10 + a);
    // Axis 2 is selected as id 12. Since 0 is a real axis, "no axis" is stored as -1 and shown as
    // id 1.
    axis->SetSelectedId(d.thcAxis >= 0 ? d.thcAxis + 10 : 1);
    const char* const captions[] = { "Dec Pin:", "Inc Pin:", "OK Pin:" };
    for (int k = 0; k < 3; ++k)
    {
        MyComboBox& c = Row(std::make_unique<MyComboBox>());
        pins[k] = &c;
        c.SetCaption(captions[k]);
        c.preferredWidth = 80;
        c.addItem("---", 1);
        for (int p = 1; p <= 8; ++p) c.addItem(juce::String(p), 1000 + p);
        // Pin 3 is selected as id 1003, and 0 shows "---".
        c.SetSelectedId(d.thcPin[k] > 0 ? 1000 + d.thcPin[k] : 1);
    }
    // Back up over the previous row and its gap, so "Inc Pin:" shares the "Dec Pin:" row.
    pins[1]->SetIndent(200);
    pins[1]->SetSpaceAbove(-11 - pins[0]->preferredHeight);
    SliderRow("Range Min:", UnitText(), -1000000, 1000000, 0.001, 1, 1000, 0, "thcRangeMin", d.thcRangeMin,
              LengthScale())
        .preferredWidth = 120;
    MySlider& max = SliderRow("Max:", UnitText(), -1000000, 1000000, 0.0001, 1, 1000, 0, "thcRangeMax", d.thcRangeMax,
                              LengthScale());
    max.preferredWidth = 120;
    max.SetIndent(220);
    // Lifts "Max:" onto the "Range Min:" row in the same way as the pins above; its own height can
    // be used because both rows are sliders.
    max.SetSpaceAbove(-11 - max.preferredHeight);
    SliderRow("Speed:", "", 1, 1000, 1, 1, 1000, 10, "thcSpeed", d.thcSpeed).preferredWidth = 120;
}

void Form_Settings_THC::OnIntChanged(MyBaseComp* source, int id)
{
    // Id 12 stores axis 2, and "---" stores -1.
    if (source == axis) VT_STORE_INT(settings, thcAxis, id >= 10 ? id - 10 : -1);
    for (int k = 0; k < 3; ++k)
        if (source == pins[k]) VT_STORE_INT_AT(settings, thcPin, k, id >= 1001 ? id - 1000 : 0);
}
