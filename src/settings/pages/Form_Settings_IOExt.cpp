/*
 * Builds one settings page entirely in its constructor, binding each slider and toggle to a field
 * of the settings object. No handler is overridden here, so edits go through the inherited
 * SimplePage handling. Rows follow one another in the order of the calls.
 */
#include "settings/pages/Form_Settings_IOExt.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_IOExt> registration("403 Input/Output:I2C, TX, Enc, RC");
}

Form_Settings_IOExt::Form_Settings_IOExt(Form_Settings* owner) : SimplePage(owner, "")
{
    // A reference is needed: the toggles take field addresses, and a local copy would die when the
    // constructor returns.
    SettingsData& d = *settings;
    HeadingRow("I2C");
    SliderRow("Frequency:", "", 1000, 3400000, 1, 10000, 1000000, 400000, "ioI2CFreq", d.ioI2CFreq);
    SeparatorRow();
    HeadingRow("TX");
    SliderRow("Baudrate:", "", 1200, 2000000, 1, 1, 2000000, 115200, "ioTXBaudRate", d.ioTXBaudRate);
    SeparatorRow();
    HeadingRow("Encoder");
    MySlider& ppr = SliderRow("PPR:", "", 0, 6000, 1, 1, 6000, 100, "ioEncPPR", d.ioEncPPR);
    MyRadioButton& reverse = ToggleRow("", { "Reverse" }, 150, { &d.ioEncReverse }, true);
    reverse.preferredWidth = 120;
    reverse.SetIndent(ppr.preferredWidth + 20);
    // The negative space lifts the toggle onto the PPR row: a slider height of 25 would give -36.
    reverse.SetSpaceAbove(-11 - ppr.preferredHeight);
    SeparatorRow();
    HeadingRow("RCServo");
    SliderRow("RC Servo Lo:", "", 200, 3000, 1, 10, 1000, 800, "ioOutputRCServoLo", d.ioOutputRCServoLo);
    SliderRow("RC Servo Hi:", "", 200, 3000, 1, 10, 1000, 2400, "ioOutputRCServoHi", d.ioOutputRCServoHi);
    SeparatorRow();
    HeadingRow("Ext");
    SliderRow("Frequency:", "", 1000, 10000000, 1, 10000, 1000000, 100000, "ioExtFreq", d.ioExtFreq);
    ToggleRow("SEL1 Pin:", { "Invert" }, 110, { &d.ioExtSEL1Invert });
    ToggleRow("SEL2 Pin:", { "Invert" }, 110, { &d.ioExtSEL2Invert });
}
