#include "gui/panels/Comp_PositionPanel.h"
#include "command/Command.h"
#include "command/CommandInstances.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/AxisVec.h"
#include "core/SettingsData.h"
#include "gui/ThemeColourTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include <cmath>

namespace
{
int TextRole(int mode)
{
    switch (mode)
    {
        case Comp_PositionPanel::Work: return 3;
        case Comp_PositionPanel::Machine: return 2;
        case Comp_PositionPanel::Motors: return 1;
        case Comp_PositionPanel::GCode: return 0;
        default: return 4;
    }
}

juce::MemoryBlock LetterIcon(int axis)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(juce::Font(30.0f, juce::Font::bold),
                         juce::String::charToString((juce::juce_wchar) juce::String("XYZABCUVW")[juce::jlimit(0, 8, axis)]),
                         0.0f, 0.0f);
    juce::Path p;
    glyphs.createPath(p);
    juce::MemoryOutputStream out;
    p.writePathToStream(out);
    return out.getMemoryBlock();
}

bool IsLinear(int axis) { return axis < 3 || axis > 5; }
}

Comp_PositionPanel::Comp_PositionPanel(int axisIndex, int panelMode) : axis(juce::jlimit(0, 8, axisIndex)), mode(panelMode)
{
    SetTextColour(ThemeColourTable::Current(TextRole(mode)));
    // The icon data must outlive the button's images being rebuilt.
    static juce::MemoryBlock icons[9];
    if (icons[axis].isEmpty()) icons[axis] = LetterIcon(axis);
    SetIcon(38, static_cast<const char*>(icons[axis].getData()), (int) icons[axis].getSize(),
            ThemeColourTable::Current(4), 0.7f);
    SetDecimals(juce::jmax(0, SettingsDataInstance.displayNumberOfDecimals));
    SetMarkerShown(true);
}

juce::Colour Comp_PositionPanel::LimitColour(double position, double minimum, double maximum)
{
    if (minimum == maximum) return ThemeColourTable::Current(4);
    if (position <= minimum + 1e-11) return juce::Colour(0xFFFF0000u);
    if (position >= maximum - 1e-11) return juce::Colour(0xFFDC143Cu);
    return ThemeColourTable::Current(4);
}

void Comp_PositionPanel::ShowPosition(double shown, double markerValue, double minimum, double maximum)
{
    SetValue(shown);
    SetMarkerShown(true);
    SetMarkerValue(markerValue);
    SetMarkerMinimum(minimum);
    SetMarkerMaximum(maximum);
    const juce::Colour accent = LimitColour(markerValue, minimum, maximum);
    if (accent != accentColour.colour) SetAccentColour(accent);
    repaint();
}

void Comp_PositionPanel::UpdateState()
{
    Comp_BasePanel::UpdateState();
    const juce::Colour text = ThemeColourTable::Current(TextRole(mode));
    if (text != textColour.colour) SetTextColour(text);
    const bool inch = SettingsDataInstance.units == 1;
    const auto toDisplay = [&](double mm) { return inch && IsLinear(axis) ? mm / 25.4 : mm; };
    if (ControllerStateInstance == nullptr || (mode != Work && mode != Machine && mode != Motors))
    {
        // The G-code position needs the G-code list; other modes show nothing.
        SetValue(0.0);
        SetMarkerShown(false);
        SetMarkerValue(0);
        SetMarkerMinimum(0);
        SetMarkerMaximum(0);
        return;
    }
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    const SettingsData& set = SettingsDataInstance;
    if (mode == Motors)
    {
        ShowPosition(toDisplay(s.motorPos[axis]), s.motorPos[axis], set.motorLimitNeg[axis], set.motorLimitPos[axis]);
        return;
    }
    double shown = s.machinePos[axis];
    if (mode == Work)
    {
        const Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
        AxisVec machine, work;
        for (int i = 0; i < 9; ++i) machine.axis[i] = s.machinePos[i];
        if (in != nullptr) in->lookup.MachineToWork(machine, work, true);
        else work = machine;
        shown = work.axis[axis];
    }
    ShowPosition(toDisplay(shown), s.machinePos[axis], set.motionLimitNeg[axis], set.motionLimitPos[axis]);
}

void Comp_PositionPanel::buttonClicked(juce::Button* b)
{
    Comp_BasePanel::buttonClicked(b);
    if (b != &iconButton || CommandInstance == nullptr) return;
    int index = axis;
    if (mode == Work && SettingsDataInstance.displayWorkPosBtnMode == 1) CommandInstance->ExecuteCommand(927, &index);
    else if (mode == Machine && SettingsDataInstance.displayMachinePosBtnMode == 1)
        CommandInstance->ExecuteCommand(906, &index);
}
