#pragma once
// The MDI line under the G-code list: the operator types G-code lines, or a
// slash and a command's MDI text, and presses Return. G-code runs at once on
// the motion engine when the machine is connected and idle; a slash line runs
// the bound command. What ran is remembered in a history of at most 50
// entries, newest first, shown in a pop-up (Tab, Up or Down). The settings
// store loads and saves the history through MdiHistoryPanel.
//
// Threads: message thread only. The engine's completion callback may come on
// the engine thread; it only posts.
#include "gui/gcodelist/Comp_MDIHistory.h"
#include "core/CoreInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class Comp_GCode;
class GCodePanelCommands;

class Comp_MDI final : public juce::TextEditor,
                       public juce::TextEditor::Listener,
                       public juce::KeyListener,
                       public Comp_MDIHistory::Listener,
                       public MdiHistoryPanel
{
public:
    static constexpr int historyLimit = 50;
    static constexpr int lineLimit = 25;

    Comp_MDI(Comp_GCode& panel, GCodePanelCommands* commands);
    ~Comp_MDI() override;

    /// Runs a text as Return does (also for the pipe keyword "mdi ").
    void Execute(const juce::String& text);
    /// Puts an entry at the front unless it equals one of the three newest.
    void RememberLine(const juce::String& text, int commandId);
    void ShowHistory();
    bool IsHistoryShown() const { return popup != nullptr; }

    // The history as the settings store sees it (MdiHistoryPanel).
    void ClearHistory() override;
    int GetHistoryCount() const override { return static_cast<int>(history.size()); }
    bool GetHistoryLine(int i, std::string& text, int& commandId) const override;
    const MdiHistoryEntry* GetHistoryLine(int i) const;
    juce::String GetHistoryLineCopy(int i) const;
    void AddHistoryLine(const std::string& text) override;
    void AddHistoryEntry(const std::string& text, int commandId) override;
    bool GetCommandText(int commandId, std::string& text) const override;

    int GetLineCount() const { return lineCount; }

    /// Decimal commas in numbers become points ("X1,5" -> "X1.5"); commas in
    /// comments, in bracket expressions (function arguments) and on lines
    /// that begin with "/", "!" or "(" stay.
    static juce::String ConvertDecimalCommas(const juce::String& text);

    void paint(juce::Graphics& g) override;
    void modifierKeysChanged(const juce::ModifierKeys&) override {}
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool, juce::Component*) override { return false; }
    void textEditorTextChanged(juce::TextEditor&) override;
    void historyItemSelected(const juce::String& text, int commandId) override;
    void historyClosed() override;

private:
    void Append(const juce::String& text, int commandId);
    bool ReturnPressed();
    void RunSlashCommand(const juce::String& text, int id);
    void RunGCode(const juce::String& text);
    void GiveFocusAway();

    Comp_GCode& panel;
    GCodePanelCommands* const commands;
    std::vector<MdiHistoryEntry> history;   // newest first
    int lineCount = 0;
    juce::String pickedText;
    int pickedCommandId = 0;
    juce::Component::SafePointer<juce::CallOutBox> popup;
    Comp_MDIHistory* popupContent = nullptr;
};
