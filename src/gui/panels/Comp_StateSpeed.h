#pragma once
// The speed page of the state view: the feed and spindle override panels and
// the three active-code rows. The code rows are shown as the display
// settings ask; hidden rows take no room. Registers its rows with the
// machine-state refresh while it lives. Message thread only.
#include "gui/panels/Comp_FeedPanel.h"
#include "gui/panels/Comp_SpindlePanel.h"
#include "gui/panels/Comp_ValueGCodes.h"
#include "gui/panels/Comp_ValueMCodes.h"
#include "gui/panels/Comp_ValueOtherCodes.h"

class Comp_StateSpeed : public juce::Component
{
public:
    Comp_StateSpeed();
    ~Comp_StateSpeed() override;
    Comp_FeedPanel& GetFeedPanel() { return feed; }
    Comp_SpindlePanel& GetSpindlePanel() { return spindle; }
    Comp_ValueGCodes& GetGCodesRow() { return gcodes; }
    /// Sum of the visible rows' preferred heights.
    int GetTotalHeight();
    void resized() override;

private:
    std::vector<Comp_Base*> Rows();
    Comp_FeedPanel feed;
    Comp_SpindlePanel spindle;
    Comp_ValueGCodes gcodes;
    Comp_ValueMCodes mcodes;
    Comp_ValueOtherCodes others;
};
