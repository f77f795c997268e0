#pragma once
// The dialogs the main form and the commands open, made here because the
// dialogs library lies above the main form: the program dialogs and the
// G-code editor for the main form's dialog host, and the modal controller
// parameter and camera offset windows of the controller and camera commands.
//
// Threads: message thread only.
#include "gui/GuiInstances.h"
#include <juce_core/juce_core.h>

class DialogHost final : public MainFormDialogs
{
public:
    juce::Component* CreateDialog(int which) override;
    juce::Component* CreateEditor() override;
    void LoadProgram(juce::Component& editor) override;
    juce::Component* CreateLog(const juce::StringArray& lines) override;
    void AddLogLine(juce::Component& log, const juce::String& line) override;
    void ClearLog(juce::Component& log) override;

    /// Shows `form` (owned from here on) modally in a dialog window titled
    /// "Vantrello " and `name`, behind the main form's busy overlay; when it
    /// closes the overlay goes and, with `refresh`, the commands are refreshed.
    static void ShowModalBehindBusy(juce::Component* form, const juce::String& name, bool refresh);
    static void ShowControllerParams();
    static void ShowCameraOffset();
};
