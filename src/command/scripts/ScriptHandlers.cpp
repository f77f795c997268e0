// The script-running commands: machine actions written as G-code scripts that
// run on the motion engine, from the profile's script file or the built-in
// default (written into the profile the first time).
#include "command/scripts/ScriptHandlers.h"
#include "core/CommandIds.h"
#include "command/scripts/ItemScripts.h"
#include "command/scripts/HomingSetup.h"
#include "command/dispatch/CommandInstances.h"
#include "command/pipe/PipeParameters.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/ports/GCodePanelView.h"
#include "interpreter/state/ModalState.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>

namespace
{
namespace C = CommandId;

// Ids of the script range that are menus, dialogs or value entry points, not scripts.
bool IsOtherInScriptRange(int id)
{
    static const int others[] = { C::MoveToValue, C::MoveAxisToZero, C::AbsoluteMenu, C::AbsoluteToValue,
                                  C::AbsoluteAxisToZero, C::WorkMenu, C::WorkToValue, C::WorkAxisToZero,
                                  C::OffsetMenu, C::OffsetToValue, C::OffsetAxisToZero, C::ToolOffsetMenu,
                                  C::ToolOffsetToValue, C::ToolOffsetAxisToZero, C::CoordSystemMenu,
                                  C::CoordSystemActive, C::CoordSystemSelectMenu, C::CoordSystemToValue,
                                  C::CoordSystemAxisToZero, C::MeasureMenu };
    for (int other : others)
        if (other == id) return true;
    return false;
}

bool IsToDialogCommand(int id)
{
    return id == C::MoveTo || id == C::AbsoluteTo || id == C::WorkTo || id == C::OffsetTo || id == C::ToolOffsetTo
        || id == C::CoordSystemTo;
}

bool IsScriptCommand(int id)
{
    return id >= C::ScriptFirst && id <= C::ScriptLast && !IsOtherInScriptRange(id);
}

bool ScreenAvailable()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void ShowGCodeError(const juce::String& message)
{
    const juce::String title = Translation::Tr("Error in G-Code");
    if (ScreenAvailable())
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message, Translation::Tr("OK"));
        return;
    }
    // No screen to show it on: the log keeps it.
    AppServices::LogAdd((title + ": " + message).toStdString(), false);
}

// A setting the operator has to make first: not an error of the program.
void ShowHomingSetup(const juce::String& message)
{
    if (ScreenAvailable())
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, Translation::Tr("Home"), message,
                                               Translation::Tr("OK"));
        return;
    }
    AppServices::LogAdd(message.toStdString(), false);
}

// The built-in homing script cannot do anything useful with the settings as
// they are: says which to make, and runs nothing. A script of the operator's
// own decides for itself what it needs.
bool HomingNeedsSetup(const CommandItem* item, const juce::String& script)
{
    if (item->id != C::Home || !HomingSetup::IsBuiltInScript(script)) return false;
    const juce::String missing = HomingSetup::MissingSetting(SettingsDataInstance);
    if (missing.isEmpty()) return false;
    ShowHomingSetup(missing);
    return true;
}

// The commands whose scripts move to, or set a position from, where the
// selected line ends (the _selected_gcode parameters).
bool UsesSelectedLine(int id)
{
    return id == C::MoveToSelectedLine || id == C::MoveToSelectedLineXY || id == C::MoveCameraToSelectedLineXY
        || id == C::WorkSelectedLine || id == C::WorkSelectedLineXY;
}

// Where the selected line ends is a point of the preview, placed by the
// offsets, tool lengths and transformation in force when it was drawn: after
// a touch-off on the MDI line it is where the program went before, and a move
// there goes to the wrong place, at the line's depth. Such a preview is drawn
// again at once, and the command waits for it: it is refused, said in the
// status line and the log, and chosen again once the line's point is right.
bool SelectedLineIsPlaced(const Command& command, const CommandItem& item)
{
    GCode_Loader* loader = GCode_LoaderInstance;
    if (!UsesSelectedLine(item.id) || loader == nullptr) return true;
    const GCode_Loader::Placement placement = loader->CheckPlacement(true);
    if (placement == GCode_Loader::Placement::Current) return true;
    const CommandItem* parent = command.GetItem(item.parentId);
    const juce::String name = (parent != nullptr ? parent->displayText + "/" : juce::String()) + item.displayText;
    const juce::String why = placement == GCode_Loader::Placement::Unknown
        ? Translation::Tr("not run: the offsets in force could not be read; choose it again.")
        : Translation::Tr("not run: the preview is being redrawn for the offsets now in force; choose it again.");
    const std::string text = (name + ": " + why).toStdString();
    AppServices::SetStatusText(text);
    AppServices::LogAdd(text);
    return false;
}

// The commands that bring the machine to the selected line's depth, or make
// the tool stand for that point of the program in Z: the line's Z is where
// the program's tool had its gauge point, placed with that tool's length. A
// tool of another length sent there ends its tip above or below the
// program's (a 25 mm tool where the program cut with a 10 mm one: 15 mm
// deeper). The XY forms move or set X and Y only, which no tool length
// changes; To Selected Line XY rises to a height taken for the tool in the
// spindle (_selected_gcode_clearance).
bool BringsToLineDepth(int id) { return id == C::MoveToSelectedLine || id == C::WorkSelectedLine; }

juce::String Millimetres(double v) { return juce::String(v, 3) + " mm"; }

// The program's tool at the selected point is not the one in the spindle, or
// the program has another tool length in force there: the command is
// refused before anything moves or changes, and the window says which tool
// the line needs and which the spindle holds.
bool SelectedLineToolFits(const Command& command, const CommandItem& item)
{
    if (!BringsToLineDepth(item.id)) return true;
    int lineTool = 0;
    double lineLength = 0.0;
    if (!GCodePanelView::Current().GetSelectedTool(lineTool, lineLength)) return true;
    ModalState machine;
    const MotionEngine* engine = MotionEngineInstance;
    if (engine == nullptr || !engine->GetModalState(machine)) return true;
    const double inForce = std::isfinite(machine.toolOffset.Z()) ? machine.toolOffset.Z() : 0.0;
    if (lineTool == machine.currentTool && std::fabs(lineLength - inForce) <= 1e-6) return true;
    const CommandItem* parent = command.GetItem(item.parentId);
    const juce::String name = (parent != nullptr ? parent->displayText + "/" : juce::String()) + item.displayText;
    juce::String why;
    if (lineTool != machine.currentTool)
        why = "not run: the selected line is cut with tool " + juce::String(lineTool) + " (length "
            + Millimetres(lineLength) + " in force), the spindle holds tool " + juce::String(machine.currentTool)
            + " (length " + Millimetres(inForce) + " in force). Change to tool " + juce::String(lineTool)
            + " and take its length (G43) first.";
    else
        why = "not run: the selected line is cut with tool " + juce::String(lineTool) + " at length "
            + Millimetres(lineLength) + ", the length in force for it is " + Millimetres(inForce)
            + ". Take the length the program uses (G43) first.";
    const juce::String text = name + ": " + why;
    AppServices::SetStatusText(text.toStdString());
    AppServices::LogAdd(text.toStdString());
    if (ScreenAvailable())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, item.displayText, text,
                                               Translation::Tr("OK"));
    return false;
}

// The group's first "Axis To Zero/X" command for its parent item; 0 for none.
int FirstAxisCommandOf(int parentId)
{
    switch (parentId)
    {
        case C::MoveAxisToZero: return C::MoveAxisToZeroFirst;
        case C::AbsoluteAxisToZero: return C::AbsoluteAxisToZeroFirst;
        case C::WorkAxisToZero: return C::WorkAxisToZeroFirst;
        case C::OffsetAxisToZero: return C::OffsetAxisToZeroFirst;
        case C::ToolOffsetAxisToZero: return C::ToolOffsetAxisToZeroFirst;
        case C::CoordSystemAxisToZero: return C::CoordSystemAxisToZeroFirst;
        default: return 0;
    }
}

// The group's "To ..." command for its "To Value ..." item; 0 for none.
int ToCommandOf(int valueId)
{
    switch (valueId)
    {
        case C::MoveToValue: return C::MoveTo;
        case C::AbsoluteToValue: return C::AbsoluteTo;
        case C::WorkToValue: return C::WorkTo;
        case C::OffsetToValue: return C::OffsetTo;
        case C::ToolOffsetToValue: return C::ToolOffsetTo;
        case C::CoordSystemToValue: return C::CoordSystemTo;
        default: return 0;
    }
}
}

bool ScriptHandlers::ScriptCommandReloads(int id)
{
    return IsScriptCommand(id) && id >= C::AbsoluteToZero && (id < C::AbsoluteAsG28 || id > C::ResetTHC);
}

bool ScriptHandlers::RunScriptCommand(int id)
{
    if (!IsScriptCommand(id)) return false;
    RunItemScript(id, ScriptCommandReloads(id) ? &Command::MotionEngineDoneReload : &Command::MotionEngineDone);
    return true;
}

void ScriptHandlers::RunItemScript(int id, RunCallback callback)
{
    RunScriptOf(command.GetItem(id), callback, true);
    command.RefreshAll();
}

bool ScriptHandlers::RunScriptOf(const CommandItem* item, RunCallback callback, bool unknownErrorText)
{
    MotionEngine* engine = MotionEngineInstance;
    if (item == nullptr || !item->enabled || engine == nullptr || !engine->CanRunCode()) return false;
    juce::String text, error;
    if (!ItemScripts::FindScript(item, text, error))
    {
        ShowGCodeError(error);
        return false;
    }
    if (ItemScripts::OpenItemScriptIfRequested(item)) return false;
    if (HomingNeedsSetup(item, text)) return false;
    if (!SelectedLineIsPlaced(command, *item)) return false;
    if (!SelectedLineToolFits(command, *item)) return false;
    // A command leaves the modes a move goes by as it found them, whatever
    // its script (the built-in one or the profile's own) moves with: Home
    // ends in a G0, a Measure probes and ends without restoring, a tool
    // change's M6 script may go to a change place. The next MDI line of bare
    // axis words must not rapid, probe or go absolute.
    if (engine->RunCode(text, callback, true)) return true;
    const Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    juce::String message = interp != nullptr ? interp->GetErrorText() : juce::String();
    if (message.isEmpty() && unknownErrorText) message = "Unknown error!";
    ShowGCodeError(message);
    return false;
}

void ScriptHandlers::ChangeTool(int n)
{
    RunToolScript(C::ToolChangeMenu, n, true);
}

void ScriptHandlers::SelectTool(int n)
{
    RunToolScript(C::ToolSelectMenu, n, false);
}

void ScriptHandlers::RunToolScript(int itemId, int n, bool unknownErrorText)
{
    const CommandItem* item = command.GetItem(itemId);
    if (item != nullptr && item->enabled && MotionEngineInstance != nullptr && MotionEngineInstance->CanRunCode())
    {
        PipeParameters::Write("_toolnumber_dlg", n);
        RunScriptOf(item, &Command::MotionEngineDone, unknownErrorText);
    }
    command.RefreshAll();
}

void ScriptHandlers::AxisToZero(int parentId, int axis)
{
    const int first = FirstAxisCommandOf(parentId);
    if (first == 0 || axis < 0 || axis > 8) return;
    RunScriptCommand(first + axis);
}

void ScriptHandlers::ToValue(int valueId, const Command::AxisValue* record)
{
    const int target = ToCommandOf(valueId);
    if (record == nullptr || target == 0) return;
    SetValueDialogParams(record);
    RunScriptCommand(target);
}

void ScriptHandlers::AddHandlers(CommandHandlerTable& t)
{
    t.Add(C::EditToolTable, [](const CommandCall&) { EditToolTable(); });
    t.Add(C::ToolChangeFirst, C::ToolChangeLast,
          [this](const CommandCall& c) { ChangeTool(c.id - (C::ToolChangeFirst - 1)); });
    t.Add(C::ToolSelectFirst, C::ToolSelectLast,
          [this](const CommandCall& c) { SelectTool(c.id - (C::ToolSelectFirst - 1)); });
    for (int id = C::ScriptFirst; id <= C::ScriptLast; ++id)
    {
        if (FirstAxisCommandOf(id) != 0)
            t.Add(id, [this](const CommandCall& c) {
                if (c.value != nullptr) AxisToZero(c.id, *static_cast<const int*>(c.value));
            });
        else if (ToCommandOf(id) != 0)
            t.Add(id, [this](const CommandCall& c) { ToValue(c.id, static_cast<const Command::AxisValue*>(c.value)); });
        // The "To ..." entries open their coordinate dialog, which runs the
        // script on OK; run bare, the script would use stale values.
        else if (IsScriptCommand(id) && !IsToDialogCommand(id))
            t.Add(id, [this](const CommandCall& c) { RunScriptCommand(c.id); });
    }
}

void ScriptHandlers::EditToolTable()
{
    // No refresh follows: the dialog changes the table, not the machine state.
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ShowDialog(7);
}

void ScriptHandlers::SetValueDialogParams(const Command::AxisValue* value)
{
    Interpreter::InterpCls* g = Interpreter::InterpreterInstance;
    if (value == nullptr || g == nullptr) return;
    static const char* const letters = "xyzabcuvw";
    for (int axis = 0; axis < 9; ++axis)
    {
        const juce::String letter = juce::String::charToString(letters[axis]);
        const bool given = axis == value->axis;
        g->state.globals.Set(("_coord_" + letter + "_dlg").toRawUTF8(), 0, 0, given ? value->value : 0.0);
        g->state.globals.Set(("_coord_" + letter + "_en_dlg").toRawUTF8(), 0, 0, given ? 1.0 : 0.0);
    }
}
