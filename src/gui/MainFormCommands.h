#pragma once
// The G-code panel's and MDI line's way to the command dispatcher and the
// main form, over the program-wide command object and main form (nothing
// while they do not exist). Message thread.
#include "gui/gcodelist/GCodePanelCommands.h"

class MainFormCommands final : public GCodePanelCommands
{
public:
    int FindByMDIText(const juce::String& text) override;
    bool RefreshStates(int id) override;
    void ExecuteCommand(int id) override;
    void RefreshAll() override;
    void ApplySettings() override;
};
