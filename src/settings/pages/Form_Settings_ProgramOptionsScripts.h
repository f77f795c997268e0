#pragma once
// Settings page "503 Program Options:Scripts": the user's own versions of the
// built-in machine scripts. Each group lists commands (or M-codes); "Edit
// Script" creates the script file in the profile's "Scripts" folder from the
// built-in script when it is missing or empty, then opens it with the
// desktop's opener. The files exist at once, whatever the dialog's outcome.
// Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/widgets/MyButton.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MySeparatorH.h"
#include <memory>
#include <vector>

class Form_Settings_ProgramOptionsScripts : public Form_SettingsBase, public MyBaseComp::Listener
{
public:
    explicit Form_Settings_ProgramOptionsScripts(Form_Settings* dialog);
    ~Form_Settings_ProgramOptionsScripts() override;

    void OnButtonClicked(MyBaseComp* source) override;
    void OnIntChanged(MyBaseComp* source, int id) override;

    /// The script file name of a command's menu path ("Machine/Move/To G28"
    /// gives "_Move.To_G28"), as the command object looks the script up.
    static juce::String ScriptName(const juce::String& menuPath);
    /// The script file of group `g` for its current choice; empty when "---".
    juce::File ScriptFile(int g) const;

    static constexpr int kGroups = 9;
    MyLabel heading[kGroups];
    MyComboBox command[kGroups];
    MyButton edit[kGroups];
    MySeparatorH rule[kGroups - 1];
};
