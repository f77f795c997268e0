#pragma once
// The left column of the main layout: the position tabs at the top, the
// state tabs below them, the jog pad (only when the settings dock it here)
// and the jog speed panel at the bottom. The panels follow the machine on
// the user-interface timer; the column registers the jog panel and the pages
// register their rows. Threads: message thread.
#include "gui/panels/Comp_Jog.h"
#include "gui/panels/Comp_JogPanel.h"
#include "gui/panels/Comp_PositionTab.h"
#include "gui/panels/Comp_StateTab.h"
#include <juce_gui_basics/juce_gui_basics.h>

class Layout_MainLeft final : public juce::Component
{
public:
    /// Reads the user panel files of the profile the settings name.
    Layout_MainLeft();
    ~Layout_MainLeft() override;
    Comp_PositionTab& GetPositionTab() { return positions; }
    Comp_StateTab& GetStateTab() { return *states; }
    Comp_Jog& GetJog() { return *jog; }
    Comp_JogPanel& GetJogPanel() { return jogPanel; }
    /// After a settings change: rebuilds the jog pad when its crosses changed
    /// and lays out every page and the column again.
    void Refresh();
    /// Shows the feed (or spindle) panel's override row when hidden, hides it when shown.
    void ToggleOverrideControls(bool spindle);

    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;

private:
    Comp_PositionTab positions;
    std::unique_ptr<Comp_StateTab> states;
    std::unique_ptr<Comp_Jog> jog;
    Comp_JogPanel jogPanel;
};
