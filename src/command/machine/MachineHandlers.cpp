// The run-control and machine I/O commands: emergency stop, start, stop,
// pause, the run options, coolant, spindle and outputs, and the end of a run.
// They act on the motion engine and the controller-state object; every one
// ends with a refresh, so the menus show what the machine does now.
#include "command/controller/ControllerConnect.h"
#include "command/machine/MachineHandlers.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/dispatch/CommandInstances.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/AppServices.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>
#include <functional>

using Translation::Tr;

namespace
{
void ShowGCodeError()
{
    juce::String text;
    if (Interpreter::InterpreterInstance != nullptr) text = Interpreter::InterpreterInstance->GetErrorText();
    if (text.isEmpty()) text = "Unknown error!";
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr("Error in G-Code"), text,
                                           Tr("OK"));
}

bool ItemOn(const Command& c, int id)
{
    const CommandItem* item = c.GetItem(id);
    return item != nullptr && item->enabled;
}

void SetTick(Command& c, int id, bool on)
{
    if (CommandItem* item = c.GetItem(id)) item->ticked = on;
}

// "Machine/Spindle" and its CW and CCW entries are all enabled.
bool SpindleItemsOn(const Command& c)
{
    return ItemOn(c, CommandId::Spindle) && ItemOn(c, CommandId::SpindleCW) && ItemOn(c, CommandId::SpindleCCW);
}

// Immediate records go to the controller outside the ring, ahead of any run.
void Push(MotionCmd::Data* record)
{
    record->line = -1;
    if (MotionEngineInstance != nullptr) MotionEngineInstance->PushImmediate(record);
    else delete record;
}

void RunText(const char* text)
{
    // The profile's M-code script may move: the modes a move goes by stay.
    if (MotionEngineInstance == nullptr || !MotionEngineInstance->RunCode(text, &Command::MotionEngineDone, true))
        ShowGCodeError();
}

// The spindle or coolant an immediate record has just switched. While the
// engine runs, the interpreter is its thread's: the change is handed to that
// thread, which also makes it to the states of the records queued (what the
// code displays and the ticks show at a pause) before the call returns.
void ChangeOutputs(const std::function<void(ModalState&)>& change)
{
    constexpr int engineWaitMs = 2000;
    if (MotionEngineInstance != nullptr) MotionEngineInstance->ChangeOutputsNow(change, engineWaitMs);
    else if (Interpreter::InterpCls* g = Interpreter::InterpreterInstance) change(g->state.modal);
}

// What the machine reports now, not the tick of the last refresh: a change
// by MDI or by a program since then counts.
bool IsOn(const Command& c, int id)
{
    return Command::OutputIsOn(id, c.TakeSnapshot());
}

double SpindleRpm()
{
    ModalState m;
    return Command::ReadModalState(m) ? std::fabs(m.spindleRpm) : 0.0;
}
}

void MachineHandlers::ToggleEmergencyStop()
{
    if (!Command::IsEmergencyStopEngaged())
    {
        command.EmergencyStop();
        return;
    }
    // The second click of a double click on the e-stop button would set free
    // the machine the first click has just stopped.
    const juce::uint32 engagedAt = command.EmergencyStopEngagedAt();
    const bool doubleClick = engagedAt != 0
        && juce::Time::getMillisecondCounter() - engagedAt < (juce::uint32) juce::MouseEvent::getDoubleClickTimeout();
    if (!doubleClick && ControllerStateInstance != nullptr)
    {
        ControllerStateInstance->EmergencyStop(false);
        AppServices::LogAdd("Emergency stop released.", false);
    }
    command.RefreshAll();
}

namespace
{
// The check of a loaded program stopped at an error: that is why it never
// runs, not a load still going on.
std::string FailedCheck(const GCode_Loader& loader)
{
    juce::String error = loader.GetErrorText().trim();
    if (error.isEmpty()) error = "Unknown error!";
    const bool hasLine = error.contains("\n\nLine (");
    // One line, for the status line and the log.
    error = error.replace("\n\n", "; ").replace("\n", " ").trimCharactersAtEnd(".");
    if (!hasLine && loader.GetErrorRow() >= 0) error << "; Line (" << (loader.GetErrorRow() + 1) << ")";
    return ("Not started: the program did not pass its check: " + error + ".").toStdString();
}
}

std::string MachineHandlers::StartRefusal()
{
    const std::string connecting = ControllerConnect::RefusalNow();
    if (!connecting.empty()) return "Not started: " + connecting + ".";
    if (ControllerStateInstance == nullptr || !ControllerStateInstance->IsConnected())
        return "Not started: no controller is connected.";
    if (!Command::IsControllerReady()) return "Not started: the controller's firmware was not accepted.";
    if (Command::IsMachineBusy())
    {
        const char* held = Command::HeldRunReason();
        return held != nullptr ? std::string("Not started: ") + held + "." : "Not started: the machine is busy.";
    }
    if (MotionEngineInstance == nullptr) return "Not started: the motion engine is not running.";
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr || store->GetLineCount() == 0) return "Not started: no program is loaded.";
    const GCode_Loader* loader = GCode_LoaderInstance;
    if (loader != nullptr && !loader->IsLoaded() && !loader->IsRunning() && loader->HasFailed())
        return FailedCheck(*loader);
    if (loader == nullptr || !loader->IsLoaded()) return "Not started: the program is still being loaded.";
    return {};
}

void MachineHandlers::Start(int firstLine, int lastLine)
{
    // A start asked for by a key or the pipe while it cannot run is told,
    // not dropped unseen: the operator would wait for a machine that never moves.
    const std::string why = StartRefusal();
    if (why.empty())
        MotionEngineInstance->Start(&Command::MotionEngineDone, firstLine, lastLine, 1, juce::String());
    else
    {
        AppServices::SetStatusText(why);
        AppServices::LogAdd(why);
    }
    command.RefreshAll();
}

bool MachineHandlers::PartialStartLines(int id, int selectedRow, const std::vector<int>& bookmarks, int& first, int& last,
                                std::string& why)
{
    first = last = 0;
    if (id == CommandId::StartFromSelected)
    {
        // Without a selection the run would start from the beginning, which
        // is not what was asked for.
        if (selectedRow < 0)
        {
            why = "Select the line to start from first.";
            return false;
        }
        first = selectedRow;
        return true;
    }
    if (id < CommandId::StartBookmarkToBookmark || id > CommandId::StartBookmarkToEnd)
    {
        why = "Not a partial start.";
        return false;
    }
    // Without bookmarks these would run the whole program.
    if (bookmarks.empty())
    {
        why = "Set a bookmark first.";
        return false;
    }
    if (id == CommandId::StartBookmarkToBookmark || id == CommandId::StartBookmarkToEnd) first = bookmarks.front();
    if (id == CommandId::StartBookmarkToBookmark || id == CommandId::StartBeginningToBookmark)
    {
        last = bookmarks.back();
        // A last line of 0 means "to the end": a run cannot be told to stop
        // after the first line.
        if (last == 0)
        {
            why = "A run cannot end at a bookmark on the first line.";
            return false;
        }
    }
    return true;
}

void MachineHandlers::StartPartial(int id)
{
    const GCodePanelControl* panel = GCodePanelControlInstance;
    if (panel == nullptr) return;
    int first = 0, last = 0;
    std::string why;
    if (!PartialStartLines(id, panel->GetSelectedRow(), panel->GetBookmarks(), first, last, why))
    {
        AppServices::SetStatusText(why);
        AppServices::LogAdd(why);
        command.RefreshAll();
        return;
    }
    Start(first, last);
}

void MachineHandlers::StopProgram()
{
    StopRun();
    command.RefreshAll();
}

void MachineHandlers::PauseProgram()
{
    PauseOrResumeRun();
    command.RefreshAll();
}

void MachineHandlers::StopRun()
{
    if (MotionEngineInstance != nullptr && MotionEngineInstance->GetState() != 0
        && MotionEngineInstance->GetCtrl() < MotionCmd::CtrlStopSoftBegin)
        MotionEngineInstance->SetCtrlStopSoftBegin();
}

bool MachineHandlers::PauseOrResumeRun()
{
    if (MotionEngineInstance == nullptr || MotionEngineInstance->GetState() == 0) return false;
    const int ctrl = MotionEngineInstance->GetCtrl();
    if (ctrl == MotionCmd::CtrlNone) MotionEngineInstance->SetCtrlPauseBegin();
    else if (ctrl == MotionCmd::CtrlPause) MotionEngineInstance->SetCtrlPauseEnd();
    return true;
}

void MachineHandlers::ToggleOption(int id)
{
    SettingsData& s = SettingsDataInstance;
    if (id == CommandId::SingleStep) s.singleStepEnabled = s.singleStepEnabled == 0 ? 1 : 0;
    else if (id == CommandId::OptionalPause) s.pauseOptionalEnabled = s.pauseOptionalEnabled == 0 ? 1 : 0;
    else if (id == CommandId::IgnoreLimits) s.ignoreLimits = s.ignoreLimits == 0 ? 3 : 0;
    SetTick(command, CommandId::SingleStep, s.singleStepEnabled != 0);
    SetTick(command, CommandId::OptionalPause, s.pauseOptionalEnabled != 0);
    SetTick(command, CommandId::IgnoreLimits, s.ignoreLimits > 0);
    command.RefreshAll();
    SettingsHandOut::HandOut();
}

void MachineHandlers::ToggleCoolant(int id)
{
    const bool mist = id == CommandId::Mist;
    if (ItemOn(command, id))
    {
        const bool on = !IsOn(command, id);
        if (SettingsDataInstance.displayCoolantCmd != 0)
        {
            if (MotionEngineInstance != nullptr && MotionEngineInstance->CanRunCode())
            {
                RunText(mist ? (on ? "M7" : "M17") : (on ? "M8" : "M18"));
                SetTick(command, id, on);
            }
        }
        else if (Command::IsControllerReady())
        {
            auto* record = new MotionCmd::Data();
            record->type = mist ? MotionCmd::CoolantMist : MotionCmd::CoolantFlood;
            record->coolant.on = on ? 1 : 0;
            record->coolant.flag = 1;
            Push(record);
            ChangeOutputs([mist, on](ModalState& m) { (mist ? m.mist : m.flood) = on ? 1 : 0; });
            SetTick(command, id, on);
        }
    }
    command.RefreshAll();
}

void MachineHandlers::ToggleSpindle()
{
    if (SpindleItemsOn(command))
    {
        const bool running = IsOn(command, CommandId::Spindle);
        const int choice = command.GetSpindleChoice();
        if (SettingsDataInstance.displaySpindleCmd != 0)
        {
            RunText(running ? "M5" : (choice == 1 ? "M3" : "M4"));
            SetTick(command, CommandId::Spindle, !running);
        }
        else if (Command::IsControllerReady())
        {
            int direction = 0;
            if (!running) direction = choice == 2 ? -1 : 1;
            ChangeOutputs([direction](ModalState& m) { m.spindle = direction == 0 ? 0 : (direction > 0 ? 1 : 2); });
            SetTick(command, CommandId::Spindle, direction != 0);
            if (direction != 0) command.SetSpindleChoice(direction > 0 ? 1 : 2);
            auto* record = new MotionCmd::Data();
            record->type = MotionCmd::Spindle;
            record->spindle.direction = direction;
            record->spindle.rpm = SpindleRpm();
            record->spindle.flag = 1;
            Push(record);
        }
    }
    command.RefreshAll();
}

void MachineHandlers::ReverseSpindle()
{
    if (SpindleItemsOn(command))
    {
        // Never chosen counts as CW: the swap makes it CCW.
        auto swapChoice = [this] { command.SetSpindleChoice(command.GetSpindleChoice() == 2 ? 1 : 2); };
        if (SettingsDataInstance.displaySpindleCmd != 0)
        {
            swapChoice();
            if (IsOn(command, CommandId::Spindle)) RunText(command.GetSpindleChoice() == 1 ? "M3" : "M4");
        }
        else if (Command::IsControllerReady())
        {
            const double speed = ControllerStateInstance->Snapshot().spindle;
            if (speed == 0.0) swapChoice();
            else
            {
                const bool toCcw = speed > 0.0;
                ChangeOutputs([toCcw](ModalState& m) { m.spindle = toCcw ? 2 : 1; });
                command.SetSpindleChoice(toCcw ? 2 : 1);
                auto* record = new MotionCmd::Data();
                record->type = MotionCmd::SpindleCmd;
                record->spindleCmd.command = 2;
                record->spindleCmd.flag = 1;
                Push(record);
            }
        }
    }
    command.RefreshAll();
}

void MachineHandlers::ToggleOutput(int n)
{
    if (n >= 0 && CommandId::OutputFirst + n <= CommandId::OutputLast && ItemOn(command, CommandId::OutputsMenu)
        && ItemOn(command, CommandId::OutputFirst + n) && Command::IsControllerReady())
    {
        const bool isOn = ((uint32_t) ControllerStateInstance->Snapshot().outputs >> n) & 1u;
        auto* record = new MotionCmd::Data();
        record->type = MotionCmd::Output;
        record->output.pin = n + 1;
        record->output.value = isOn ? 0 : 1;
        record->output.flag = 1;
        Push(record);
        SetTick(command, CommandId::OutputFirst + n, !isOn);
    }
    command.RefreshAll();
}

void MachineHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    // Menus that only hold a submenu: they run nothing, but they are
    // commands, so a key or the toolbar may name them.
    const auto nothing = [](const CommandCall&) {};
    t.Add(C::EmergencyStop, [this](const CommandCall& c) {
        // A key or an input only ever engages: a second press of an e-stop
        // key must not set the machine free. Releasing is the deliberate
        // menu choice.
        if (c.state == 1) command.EmergencyStop();
        else ToggleEmergencyStop();
    });
    t.Add(C::ProgramStart, [this](const CommandCall&) { Start(0, 0); });
    t.Add(C::ProgramStop, [this](const CommandCall&) { StopProgram(); });
    t.Add(C::ProgramPause, [this](const CommandCall&) { PauseProgram(); });
    t.Add(C::MachineOptions, nothing);
    t.Add(C::MachineAdvanced, nothing);
    t.Add(C::SingleStep, C::IgnoreLimits, [this](const CommandCall& c) { ToggleOption(c.id); });
    t.Add(C::Mist, C::Flood, [this](const CommandCall& c) { ToggleCoolant(c.id); });
    t.Add(C::Spindle, [this](const CommandCall&) { ToggleSpindle(); });
    t.Add(C::SpindleCW, C::SpindleCCW, [this](const CommandCall&) { ReverseSpindle(); });
    t.Add(C::OutputFirst, C::OutputLast, [this](const CommandCall& c) { ToggleOutput(c.id - C::OutputFirst); });
    t.Add(C::StartFromSelected, C::StartBookmarkToEnd, [this](const CommandCall& c) { StartPartial(c.id); });
}
