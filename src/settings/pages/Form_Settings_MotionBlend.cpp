/*
 * Builds a tolerance row, a three-way choice and then the same block of rows for three axis
 * groups, binding each block to element g of the settings arrays. The scale passed to a binding
 * converts between the stored and the shown unit.
 */
#include "settings/pages/Form_Settings_MotionBlend.h"
#include "core/Axis.h"
#include "core/SettingsData.h"
#include "core/Units.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_MotionBlend> registration("202 Motion:Blend");
}

Form_Settings_MotionBlend::Form_Settings_MotionBlend(Form_Settings* owner) : SimplePage(owner, "Motion Blend")
{
    SettingsData& d = *settings;
    const juce::String degree = juce::String::fromUTF8("\xc2\xb0");
    SliderRow("CAM Tolerance:", UnitText(), 0, 100, 0.00001, 1, 10, 0.001, "motionCAMTolerance", d.motionCAMTolerance,
              LengthScale());
    GroupRow("Blend Backlash:", { "Disable", "Precise", "Loose" }, 90, "motionBlendBacklash", d.motionBlendBacklash);
    for (int g = 0; g < 3; ++g)
    {
        SeparatorRow();
        HeadingRow(Axis::GroupText(g));
        // Group 1 is the rotary one: its tolerance is in degrees and must not be converted as a
        // length.
        const bool rotary = g == 1;
        SliderRow("Blend Tolerance:", rotary ? degree : UnitText(), 0, 100, 0.0001, 1, 10, 1.5, "motionBlendTolerance",
                  d.motionBlendTolerance[g], rotary ? 1.0 : LengthScale());
        auto& row = Row(std::make_unique<AxisValueRow>("Join Angle:"));
        row.preferredWidth = 440;
        // The join and break angles share one row, the second slider starting 240 pixels in.
        MySlider& join = row.UseSlider(0, 0, 50, this);
        join.SetRange(0, 180, 1, 1, 180, 0);
        // A stored pi / 2 shows as 90 degrees.
        bindings.Slider(join, "motionJoinAngle", d.motionJoinAngle[g], Units::DegPerRad);
        MySlider& brk = row.UseSlider(1, 240, 50, this);
        brk.SetCaption("Break Angle:");
        brk.SetUnit(degree);
        brk.SetRange(0, 180, 1, 1, 180, 135);
        bindings.Slider(brk, "motionBreakAngle", d.motionBreakAngle[g], Units::DegPerRad);
    }
    SeparatorRow();
}
