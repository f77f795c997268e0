#pragma once
// The spindle panel of the speed page: the spindle speed as the settings
// choose it, and the spindle override; a changed override is sent to a
// connected controller at once with the running spindle state.
// Message thread only.
#include "gui/panels/Comp_BasePanelOvrd.h"

class Comp_SpindlePanel : public Comp_BasePanelOvrd, public Comp_BasePanelOvrd::PanelOvrdListener
{
public:
    Comp_SpindlePanel();
    void UpdateState() override;
    void OverrideChanged(Comp_BasePanelOvrd*) override;
};
