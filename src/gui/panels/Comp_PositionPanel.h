#pragma once
// One axis of the position view: work, machine or motor position, or the
// position of the line selected in the G-code list, in the display units,
// with a marker between the axis limits (or the program's extents) and an
// icon colour that warns at a limit. Work and machine panels zero their
// axis with the icon button (when the settings ask for it), take a typed
// value after a double click, and offer both in a right-click menu.
// A typed value that is not a number, or one typed while the machine runs,
// is refused in the editor and changes nothing.
// Message thread only; the container registers it with the machine-state
// refresh.
#include "gui/panels/Comp_BasePanel.h"

class Comp_Panel_Editor;

class Comp_PositionPanel : public Comp_BasePanel, public juce::ChangeListener
{
public:
    enum Mode { Work = 1, Machine = 2, Motors = 3, GCode = 4 };
    Comp_PositionPanel(int axis, int mode);
    void SetRow(int r) { row = r; }
    int GetRow() const { return row; }
    int GetAxis() const { return axis; }
    int GetMode() const { return mode; }
    juce::Colour GetAccentColour() const { return accentColour.colour; }
    bool IsMarkerShown() const { return markerShown; }

    /// The accent colour for `position` between `minimum` and `maximum`.
    static juce::Colour LimitColour(double position, double minimum, double maximum);
    /// The "To Value ..." command of this panel's mode; 0 for none.
    int ValueCommand() const;
    /// Opens the value editor for `commandId` in a call-out box at the panel;
    /// nothing when the command is missing or disabled. The box owns it.
    Comp_Panel_Editor* OpenEditor(int commandId);
    /// Applies the editor's text: true when it was taken (the editor is then
    /// closed and the command run), false when the editor shows why it refused.
    bool ApplyEditor(Comp_Panel_Editor& editor);
    /// The menu's entries: command ids, 0 for a separator.
    std::vector<int> MenuCommands() const;
    /// Runs a chosen menu entry.
    void RunMenuCommand(int id);
    /// The right-click menu as it is shown now (titles, states, key texts).
    juce::PopupMenu CreateMenu() const;

    void UpdateState() override;
    void buttonClicked(juce::Button*) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

private:
    void ShowPosition(double shown, double markerValue, double minimum, double maximum);
    void ShowGCodePosition(bool inch);
    int axis, mode, row = -1;
};
