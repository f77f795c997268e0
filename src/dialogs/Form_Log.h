#pragma once
// The log window's content: a read-only text of the diagnostic lines, and a
// menu that clears it or replaces it by one of the reports (computer, device,
// USB). New lines go after whatever is shown, a report included. The text can
// be selected and copied, never edited.
//
// Threads: message thread only.
#include "settings/widgets/MyComboBox.h"
#include <juce_gui_basics/juce_gui_basics.h>

class Form_Log : public juce::Component, public MyBaseComp::Listener
{
public:
    enum Action { Clear = 1, Computer = 2, Device = 3, USB = 4 };

    explicit Form_Log(const juce::StringArray& lines);
    ~Form_Log() override;

    void AddLine(const juce::String& line);
    void ClearText();
    juce::String GetText() const { return text.getText(); }

    static juce::String ComputerReport();
    static juce::String DeviceReport();
    static juce::String USBReport();

    void OnIntChanged(MyBaseComp* sender, int id) override;
    void OnDoubleChanged(MyBaseComp*, double) override {}
    void resized() override;

    MyComboBox& GetMenu() { return menu; }
    juce::TextEditor& GetTextArea() { return text; }

private:
    MyComboBox menu;
    juce::TextEditor text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Form_Log)
};
