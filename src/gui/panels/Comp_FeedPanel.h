#pragma once
// The feed panel of the speed page: the path speed per minute in the display
// units, and the feed override, kept in the settings record that the
// planner reads. Re-reads the setting on every refresh, so a change made by
// a command or the pipe shows at the next tick. Message thread only.
#include "gui/panels/Comp_BasePanelOvrd.h"

class Comp_FeedPanel : public Comp_BasePanelOvrd, public Comp_BasePanelOvrd::PanelOvrdListener
{
public:
    Comp_FeedPanel();
    void UpdateState() override;
    void OverrideChanged(Comp_BasePanelOvrd*) override;
};
