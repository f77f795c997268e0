#pragma once
// The position view: tabs "Work", "Machine", "Motors" and "GCode", one page
// of position panels each. The selected tab is kept in the settings
// (displayTabPos). Owns its pages and their viewports. Message thread only.
#include "gui/panels/Comp_PositionPanels.h"
#include "gui/panels/Comp_TabViewport.h"
#include "gui/panels/Comp_ThemedTab.h"

class Comp_PositionTab : public Comp_ThemedTab
{
public:
    Comp_PositionTab();
    ~Comp_PositionTab() override;
    Comp_PositionPanels& GetWorkPage() { return work; }
    Comp_PositionPanels& GetMachinePage() { return machine; }
    Comp_PositionPanels& GetMotorsPage() { return motors; }
    Comp_PositionPanels& GetGCodePage() { return gcode; }

    void resized() override;

private:
    Comp_PositionPanels work { Comp_PositionPanel::Work }, machine { Comp_PositionPanel::Machine },
        motors { Comp_PositionPanel::Motors }, gcode { Comp_PositionPanel::GCode };
    Comp_TabViewport workView { &work, -1 }, machineView { &machine, -1 }, motorsView { &motors, -1 },
        gcodeView { &gcode, -1 };
};
