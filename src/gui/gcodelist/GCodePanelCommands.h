#pragma once
// What the G-code panel and its MDI line need of the command dispatcher and
// the main form: finding, refreshing and running numbered commands, and
// re-applying the settings. The main form implements it over the command
// object; the panel works without it (slash lines and menus then do nothing).
//
// Threads: message thread only.
#include <juce_core/juce_core.h>

class GCodePanelCommands
{
public:
    virtual ~GCodePanelCommands() = default;
    /// The id of the command bound to MDI text `text` (without the leading
    /// slashes); 0 when none.
    virtual int FindByMDIText(const juce::String& text) = 0;
    /// Refreshes the state of command `id` (CommandId::None: of every
    /// command); true when it is enabled.
    virtual bool RefreshStates(int id) = 0;
    virtual void ExecuteCommand(int id) = 0;
    virtual void RefreshAll() = 0;
    /// The main form re-applies the settings to its windows.
    virtual void ApplySettings() = 0;
};
