/*
 * Fills the page with colour pickers and writes a picked colour straight into the settings field
 * it belongs to. Pickers creates the rows and remembers each widget together with the address of
 * its field; OnIntChanged searches that list for the source. A further colour therefore needs one
 * more entry in a Pickers call and no new handler code. The colour set combo is handled apart,
 * since its value is an index and not a colour.
 */
#include "settings/pages/Form_Settings_UserInterfaceColors.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_UserInterfaceColors> registration("023 User interface: Colors");
}

Form_Settings_UserInterfaceColors::Form_Settings_UserInterfaceColors(Form_Settings* owner)
    : SimplePage(owner, "Colors")
{
    SettingsData& d = *settings;
    colourSet = &Row(std::make_unique<MyComboBox>());
    colourSet->SetCaption("Color set:");
    colourSet->preferredWidth = 150;
    int id = 1;
    for (const char* t : { "Dark", "Medium", "Light", "Custom" }) colourSet->addItem(t, id++);
    // Item ids start at 1 while the stored set starts at 0, so "Light" is id 3 and is stored as 2.
    colourSet->SetSelectedId(d.displayColorSet + 1);
    Pickers({ { "Custom Color:", &d.displayColorCustom } });
    SeparatorRow();
    HeadingRow("3D Colors");
    Pickers({ { "Background:", &d.color3DBack }, { "Axes:", &d.color3DAxes }, { "Grid:", &d.color3DGrid },
              { "Limits:", &d.color3DLimits }, { "Extents:", &d.color3DExtents },
              { "Extents Feed:", &d.color3DExtentsFeed }, { "Gauges:", &d.color3DGauges } });
    SeparatorRow();
    SliderRow("Alpha:", "", 0, 1, 0.1, 0.1, 1.0, 0.3, "color3DAlpha", d.color3DAlpha);
    SliderRow("Thickness:", "", 1, 5, 1, 1, 5, 1, "color3DThickness", d.color3DThickness);
    Pickers({ { "Traverse:", &d.color3DToolpathTraverse }, { "Line:", &d.color3DToolpathLine },
              { "Arc:", &d.color3DToolpathArc }, { "Sync:", &d.color3DToolpathSync },
              { "Probe:", &d.color3DToolpathProbe }, { "Selected:", &d.color3DToolpathSelected },
              { "Hover:", &d.color3DToolpathHover }, { "Completed:", &d.color3DToolpathCompleted },
              { "History:", &d.color3DToolpathHistory } });
    SeparatorRow();
    Pickers({ { "Position:", &d.color3DPositionPos }, { "Simulation:", &d.color3DPositionSim },
              { "G28:", &d.color3DPositionG28 }, { "G30:", &d.color3DPositionG30 }, { "Wire:", &d.color3DWire },
              { "Wire Skin:", &d.color3DWireSkin } });
    SeparatorRow();
    HeadingRow("G-Code Colors");
    Pickers({ { "Line No:", &d.colorGCodeLineNo }, { "G Word:", &d.colorGCodeGWord }, { "M Word:", &d.colorGCodeMWord },
              { "Axis Word:", &d.colorGCodeAxisWord }, { "IJKR Word:", &d.colorGCodeIJKRWord },
              { "N Word:", &d.colorGCodeNWord }, { "O Word:", &d.colorGCodeOWord }, { "S Word:", &d.colorGCodeSWord },
              { "T Word:", &d.colorGCodeTWord }, { "F Word:", &d.colorGCodeFWord },
              { "Numbers:", &d.colorGCodeNumber }, { "Param:", &d.colorGCodeParam },
              { "Expression:", &d.colorGCodeExpression }, { "Comment:", &d.colorGCodeComment },
              { "Script:", &d.colorGCodeScript }, { "Other:", &d.colorGCodeOther } });
}

// Adds one captioned row per entry, in list order. An entry holds the field's address and not its
// value, so it supplies both the first colour shown and the place where a change is stored.
void Form_Settings_UserInterfaceColors::Pickers(std::initializer_list<std::pair<const char*, uint32_t*>> rows)
{
    for (const auto& r : rows)
    {
        auto& p = Row(std::make_unique<MyColorPicker>());
        p.SetCaption(r.first);
        p.preferredWidth = 190;
        p.SetColour(*r.second);
        // The address is kept for as long as the page lives, so the settings object must not be
        // replaced or moved during that time.
        pickers.push_back({ &p, r.second });
    }
}

void Form_Settings_UserInterfaceColors::OnIntChanged(MyBaseComp* source, int value)
{
    if (source == colourSet)
    {
        // Ids outside 1 to 4 are ignored, which keeps the stored set within 0 to 3.
        if (value >= 1 && value <= 4) settings->displayColorSet = value - 1;
        return;
    }
    // The colour arrives as a signed int. One with full alpha, such as 0xFF102030, is negative in
    // that form, and the cast gives the same 32 bits back as unsigned. A source that is not in the
    // list changes nothing.
    for (const auto& p : pickers)
        if (source == p.first) *p.second = (uint32_t) value;
}
