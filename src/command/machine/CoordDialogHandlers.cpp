// The "To ..." commands of the machine's position and offset groups, which
// ask for axis values before their script runs, and "Start Loop ...", which
// runs the loaded program a given number of times.
#include "command/machine/CoordDialogHandlers.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/scripts/ItemScripts.h"
#include "command/dispatch/CommandInstances.h"
#include "command/scripts/ScriptHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "core/Units.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/WorkReadout.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <memory>

namespace
{
constexpr int coordCommands[] = { CommandId::MoveTo,       CommandId::AbsoluteTo,   CommandId::WorkTo,
                                   CommandId::OffsetTo,     CommandId::ToolOffsetTo, CommandId::CoordSystemTo };
constexpr int engineWaitMs = 250;
constexpr int maxPasses = 100000;

enum Kind { Move = 1, AbsolutePosition, WorkPosition, WorkOffset, ToolOffset, CoordinateSystem };

AxisVec MachinePosition()
{
    AxisVec v;
    v.SetAllNaN();
    if (ControllerStateInstance == nullptr) return v;
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    for (int i = 0; i < 9; ++i) v.Ref(i) = s.machinePos[i];
    return v;
}

// The interpreter's part of the source, read where the interpreter runs.
AxisVec InterpreterValues(int kind, const AxisVec& machine, const Interpreter::InterpCls& interp)
{
    AxisVec v;
    switch (kind)
    {
        case Move:
        // As the work readout shows it (the offsets the machine runs under).
        case WorkPosition: v = WorkReadout::FromMachine(machine); break;
        case WorkOffset: v = interp.state.modal.workOffset; break;
        case ToolOffset: v = interp.state.modal.toolOffset; break;
        default:
        {
            // The active system's row; a system the table does not hold offers zeros.
            const CoordSystemEntry* entry = interp.setup.coordSystems.GetEntry(interp.state.modal.coordSystem);
            if (entry != nullptr && entry->number > 0) v = entry->offset;
            else v.Clear();
            break;
        }
    }
    return v;
}

bool IsProgramLoaded()
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    return GCode_LoaderInstance != nullptr && GCode_LoaderInstance->IsLoaded() && store != nullptr
           && store->GetLineCount() > 0;
}
}

int CoordDialogHandlers::CoordDialogCommand(int kind)
{
    return kind >= 1 && kind <= 6 ? coordCommands[kind - 1] : 0;
}

int CoordDialogHandlers::CoordDialogKind(int id)
{
    for (int kind = 1; kind <= 6; ++kind)
        if (coordCommands[kind - 1] == id) return kind;
    return 0;
}

AxisVec CoordDialogHandlers::CoordDialogValues(int kind)
{
    AxisVec source;
    source.SetAllNaN();
    const AxisVec machine = MachinePosition();
    if (kind == AbsolutePosition) source = machine;
    else if (kind >= 1 && kind <= 6 && Interpreter::InterpreterInstance != nullptr)
    {
        Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
        auto result = std::make_shared<AxisVec>(source);
        auto work = [interp, kind, machine, result] { *result = InterpreterValues(kind, machine, *interp); };
        // The interpreter's offsets change only on the engine's thread; an
        // engine that does not get to it in time leaves the values unknown.
        if (MotionEngineInstance == nullptr) work();
        else if (!MotionEngineInstance->RunOnEngineThread(work, engineWaitMs)) return source;
        source = *result;
    }
    AxisVec shown;
    shown.CopyToInch(source, Units::IsInch(SettingsDataInstance.units));
    return shown;
}

void CoordDialogHandlers::ShowCoordDialog(int kind)
{
    const CommandItem* item = command.GetItem(CoordDialogCommand(kind));
    if (item == nullptr || !item->enabled) return;
    if (ItemScripts::OpenItemScriptIfRequested(item)) return;
    MainWindowControl* window = MainWindowControlInstance;
    if (window == nullptr) return;

    const CommandItem* parent = command.GetItem(item->parentId);
    juce::String title = parent != nullptr ? parent->displayText : juce::String();
    if (TranslationTableInstance != nullptr) title = TranslationTableInstance->Translate(title);
    title = title.trimCharactersAtEnd(" .");

    window->SetBusy(true);
    // A window that cannot show the dialog will never close it: the overlay
    // must not stay up for good.
    if (!window->ShowCoordDialog(title, CoordDialogValues(kind), kind)) window->SetBusy(false);
}

void CoordDialogHandlers::OnCoordDialogClosed(int result, int kind)
{
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->SetBusy(false);
    const int id = CoordDialogCommand(kind);
    // RunItemScript tests again that the command is on and the engine free:
    // either may have changed while the dialog was open.
    if (result == 2 && id != 0) command.Scripts().RunScriptCommand(id);
    command.RefreshAll();
}

void CoordDialogHandlers::StartLoop()
{
    if (!Command::IsControllerReady() || Command::IsMachineBusy()) return;
    if (!IsProgramLoaded())
    {
        command.RefreshAll();
        return;
    }
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->AskLoopCount();
}

void CoordDialogHandlers::OnLoopCountChosen(int passes)
{
    if (passes <= 0) return;
    // The prompt does not hold the machine: a run started, a controller lost
    // or a program closed meanwhile must not be overrun by this start.
    if (!Command::IsControllerReady() || Command::IsMachineBusy() || !IsProgramLoaded() || MotionEngineInstance == nullptr) return;
    MotionEngineInstance->Start(&Command::MotionEngineDone, 0, 0, juce::jmin(passes, maxPasses), juce::String());
}

void CoordDialogHandlers::AddHandlers(CommandHandlerTable& t)
{
    // The "To ..." entries ask for their axis values first; the dialog's OK
    // runs the script.
    for (int id : coordCommands) t.Add(id, [this](const CommandCall& c) { ShowCoordDialog(CoordDialogKind(c.id)); });
    t.Add(CommandId::StartLoop, [this](const CommandCall&) { StartLoop(); });
}
