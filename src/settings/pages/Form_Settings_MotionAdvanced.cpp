/*
 * Binds timing, buffer and read-ahead values to sliders, choosing for each how the entry is
 * stored: whole counts are truncated, while the cycle time and the tolerance keep their fractions.
 */
#include "settings/pages/Form_Settings_MotionAdvanced.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_MotionAdvanced> registration("204 Motion:Advanced");
}

Form_Settings_MotionAdvanced::Form_Settings_MotionAdvanced(Form_Settings* owner)
    : SimplePage(owner, "Motion Advanced")
{
    SettingsData& d = *settings;
    // Truncation drops the fraction, so 5.7 is stored as 5. The cycle time must not use it, since
    // 0.001 would become 0.
    const auto trunc = FieldBindings::IntStore::Truncate;
    // The cycle time and the curve tolerance are raised to their minimum by the keys' ranges.
    SliderRow("Cycle Time:", "sec", 0.001, 0.5, 0.001, 0.001, 0.5, 0.001, "cycleTime", d.cycleTime);
    // The scale of 1.0 is spelled out because the truncation argument comes after it.
    SliderRow("Motion Engine Buffer:", "", 32, 1048576, 1, 256, 32768, 131072, "motionEngineBuffer",
              d.motionEngineBuffer, 1.0, trunc);
    SliderRow("Device Buffer:", "", 4, 128, 1, 1, 128, 128, "deviceBuffer", d.deviceBuffer, 1.0, trunc);
    SliderRow("Device Max Packet:", "", 1, 20, 1, 1, 20, 5, "deviceMaxPacket", d.deviceMaxPacket, 1.0, trunc);
    SeparatorRow();
    SliderRow("Read Ahead:", "", 2, 10000, 1, 10, 1000, 500, "readAhead", d.readAhead, 1.0, trunc);
    SliderRow("Curve Tolerance:", UnitText(), 0.0001, 100, 0.0001, 0.1, 2, 0.05, "curveTolerance", d.curveTolerance,
              LengthScale());
}
