// The run-control and machine I/O commands: emergency stop, start, stop,
// pause, the run options, coolant, spindle and outputs, and the end of a run.
// They act on the motion engine and the controller-state object; every one
// ends with a refresh, so the menus show what the machine does now.
#include "command/Command.h"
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

namespace
{
juce::String Tr(const char* text)
{
    return TranslationTableInstance != nullptr ? TranslationTableInstance->Translate(text) : juce::String(text);
}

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

bool Ticked(const Command& c, int id)
{
    const CommandItem* item = c.GetItem(id);
    return item != nullptr && item->ticked;
}

void SetTick(Command& c, int id, bool on)
{
    if (CommandItem* item = c.GetItem(id)) item->ticked = on;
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
    if (MotionEngineInstance == nullptr || !MotionEngineInstance->RunCode(text, &Command::MotionEngineDone))
        ShowGCodeError();
}

Interpreter::InterpCls* Global() { return Interpreter::InterpreterInstance; }

// While the engine runs, the interpreter is its thread's: a change of the
// modal state made from here is handed to that thread, which also copies it
// for the ticks before the call returns.
void ChangeModal(const std::function<void(ModalState&)>& change)
{
    constexpr int engineWaitMs = 2000;
    Interpreter::InterpCls* g = Global();
    if (g == nullptr) return;
    auto work = [g, change] { change(g->state.modal); };
    if (MotionEngineInstance == nullptr) work();
    else MotionEngineInstance->RunOnEngineThread(work, engineWaitMs);
}

double SpindleRpm()
{
    ModalState m;
    return Command::ReadModalState(m) ? std::fabs(m.spindleRpm) : 0.0;
}
}

void Command::EmergencyStop()
{
    // A preview build is stopped too, but never waited for here: the stop
    // itself must not be held up by it. The program it previews stays whole.
    if (GCode_LoaderInstance != nullptr && GCode_LoaderInstance->IsRunning()) GCode_LoaderInstance->Abort();
    // The stop goes first, before anything that could wait; the controller's
    // e-stop status then holds the control word.
    if (ControllerStateInstance != nullptr) ControllerStateInstance->EmergencyStop(true);
    // Moving machines stop at once even when the controller reports its
    // e-stop late or not at all; at rest the word stays for the controller.
    if (MotionEngineInstance != nullptr && MotionEngineInstance->GetState() != 0)
        MotionEngineInstance->SetCtrlStopHardBegin();
    // A jog key or button still held must not move the machine again once
    // the stop is released.
    if (MotionEngineInstance != nullptr) MotionEngineInstance->DropJogForStop();
    // Pipe actions that wait for a dialog to close (a start among them)
    // must not run after the stop.
    DropHeldPipeActions("the emergency stop");
    RefreshAll();
}

void Command::ToggleEmergencyStop()
{
    const int ctrl = MotionEngineInstance != nullptr ? MotionEngineInstance->GetCtrl() : 0;
    if (ctrl <= 7)
    {
        EmergencyStop();
        return;
    }
    if (ControllerStateInstance != nullptr) ControllerStateInstance->EmergencyStop(false);
    RefreshAll();
}

std::string Command::StartRefusal()
{
    if (ControllerStateInstance == nullptr || !ControllerStateInstance->IsConnected())
        return "Not started: no controller is connected.";
    if (!IsControllerReady()) return "Not started: the controller's firmware was not accepted.";
    if (IsMachineBusy()) return "Not started: the machine is busy.";
    if (MotionEngineInstance == nullptr) return "Not started: the motion engine is not running.";
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr || store->GetLineCount() == 0) return "Not started: no program is loaded.";
    if (GCode_LoaderInstance == nullptr || !GCode_LoaderInstance->IsLoaded())
        return "Not started: the program is still being loaded.";
    return {};
}

void Command::Start(int firstLine, int lastLine)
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
    RefreshAll();
}

bool Command::PartialStartLines(int id, int selectedRow, const std::vector<int>& bookmarks, int& first, int& last,
                                std::string& why)
{
    first = last = 0;
    if (id == 256)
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
    if (id < 257 || id > 259)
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
    if (id == 257 || id == 259) first = bookmarks.front();
    if (id == 257 || id == 258)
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

void Command::StartPartial(int id)
{
    const GCodePanelControl* panel = GCodePanelControlInstance;
    if (panel == nullptr) return;
    int first = 0, last = 0;
    std::string why;
    if (!PartialStartLines(id, panel->GetSelectedRow(), panel->GetBookmarks(), first, last, why))
    {
        AppServices::SetStatusText(why);
        AppServices::LogAdd(why);
        RefreshAll();
        return;
    }
    Start(first, last);
}

void Command::StopProgram()
{
    if (MotionEngineInstance != nullptr && MotionEngineInstance->GetState() != 0
        && MotionEngineInstance->GetCtrl() <= 5)
        MotionEngineInstance->SetCtrlStopSoftBegin();
    RefreshAll();
}

void Command::PauseProgram()
{
    if (MotionEngineInstance != nullptr && MotionEngineInstance->GetState() != 0)
    {
        const int ctrl = MotionEngineInstance->GetCtrl();
        if (ctrl == 0) MotionEngineInstance->SetCtrlPauseBegin();
        else if (ctrl == 2) MotionEngineInstance->SetCtrlPauseEnd();
    }
    RefreshAll();
}

void Command::ToggleOption(int id)
{
    SettingsData& s = SettingsDataInstance;
    if (id == 232) s.singleStepEnabled = s.singleStepEnabled == 0 ? 1 : 0;
    else if (id == 233) s.pauseOptionalEnabled = s.pauseOptionalEnabled == 0 ? 1 : 0;
    else if (id == 234) s.ignoreLimits = s.ignoreLimits == 0 ? 3 : 0;
    SetTick(*this, 232, s.singleStepEnabled != 0);
    SetTick(*this, 233, s.pauseOptionalEnabled != 0);
    SetTick(*this, 234, s.ignoreLimits > 0);
    RefreshAll();
}

void Command::ToggleCoolant(int id)
{
    const bool mist = id == 260;
    if (ItemOn(*this, id))
    {
        const bool on = !Ticked(*this, id);
        if (SettingsDataInstance.displayCoolantCmd != 0)
        {
            if (MotionEngineInstance != nullptr && MotionEngineInstance->CanRunCode())
            {
                RunText(mist ? (on ? "M7" : "M17") : (on ? "M8" : "M18"));
                SetTick(*this, id, on);
            }
        }
        else if (IsControllerReady())
        {
            auto* record = new MotionCmd::Data();
            record->type = mist ? MotionCmd::CoolantMist : MotionCmd::CoolantFlood;
            record->coolant.on = on ? 1 : 0;
            record->coolant.flag = 1;
            Push(record);
            ChangeModal([mist, on](ModalState& m) { (mist ? m.mist : m.flood) = on ? 1 : 0; });
            SetTick(*this, id, on);
        }
    }
    RefreshAll();
}

void Command::ToggleSpindle()
{
    if (ItemOn(*this, 262) && ItemOn(*this, 263) && ItemOn(*this, 264))
    {
        const bool running = Ticked(*this, 262);
        if (SettingsDataInstance.displaySpindleCmd != 0)
        {
            RunText(running ? "M5" : (Ticked(*this, 263) ? "M3" : "M4"));
            SetTick(*this, 262, !running);
        }
        else if (IsControllerReady())
        {
            int direction = 0;
            if (!running) direction = Ticked(*this, 264) ? -1 : 1;
            ChangeModal([direction](ModalState& m) { m.spindle = direction == 0 ? 0 : (direction > 0 ? 1 : 2); });
            SetTick(*this, 262, direction != 0);
            if (direction != 0)
            {
                SetTick(*this, 263, direction > 0);
                SetTick(*this, 264, direction < 0);
            }
            auto* record = new MotionCmd::Data();
            record->type = MotionCmd::Spindle;
            record->spindle.direction = direction;
            record->spindle.rpm = SpindleRpm();
            record->spindle.flag = 1;
            Push(record);
        }
    }
    RefreshAll();
}

void Command::ReverseSpindle()
{
    if (ItemOn(*this, 262) && ItemOn(*this, 263) && ItemOn(*this, 264))
    {
        auto swapTicks = [this] {
            const bool ccw = Ticked(*this, 264);
            SetTick(*this, 264, !ccw);
            SetTick(*this, 263, ccw);
        };
        if (SettingsDataInstance.displaySpindleCmd != 0)
        {
            swapTicks();
            if (Ticked(*this, 262)) RunText(Ticked(*this, 263) ? "M3" : "M4");
        }
        else if (IsControllerReady())
        {
            const double speed = ControllerStateInstance->Snapshot().spindle;
            if (speed == 0.0) swapTicks();
            else
            {
                const bool toCcw = speed > 0.0;
                ChangeModal([toCcw](ModalState& m) { m.spindle = toCcw ? 2 : 1; });
                SetTick(*this, 264, toCcw);
                SetTick(*this, 263, !toCcw);
                auto* record = new MotionCmd::Data();
                record->type = MotionCmd::SpindleCmd;
                record->spindleCmd.command = 2;
                record->spindleCmd.flag = 1;
                Push(record);
            }
        }
    }
    RefreshAll();
}

void Command::ToggleOutput(int n)
{
    if (n >= 0 && n <= 7 && ItemOn(*this, 265) && ItemOn(*this, 266 + n) && IsControllerReady())
    {
        const bool isOn = ((uint32_t) ControllerStateInstance->Snapshot().outputs >> n) & 1u;
        auto* record = new MotionCmd::Data();
        record->type = MotionCmd::Output;
        record->output.pin = n + 1;
        record->output.value = isOn ? 0 : 1;
        record->output.flag = 1;
        Push(record);
        SetTick(*this, 266 + n, !isOn);
    }
    RefreshAll();
}

void Command::MotionEngineDone()
{
    juce::MessageManager::callAsync([] {
        if (CommandInstance != nullptr) CommandInstance->OnRunFinished(false);
    });
}

void Command::MotionEngineDoneReload()
{
    juce::MessageManager::callAsync([] {
        if (CommandInstance != nullptr) CommandInstance->OnRunFinished(true);
    });
}

void Command::OnRunFinished(bool reload)
{
    // The controller may still report moves for a moment after the engine
    // ended; a short bounded wait lets the refresh see the machine at rest.
    for (int i = 0; i < 27 && IsMachineBusy(); ++i) juce::Thread::sleep(10);
    // A script that changed what the preview shows asks for a reload, which
    // refreshes the commands too.
    if (reload && SettingsDataInstance.displayAutoReload2 != 0) ExecuteCommand(185);
    else RefreshAll();
    // Only the end of a pass starts the next one. A start refused while a
    // run holds the engine reports its end here as well; restarting from it
    // would be refused again, and so on for ever.
    MotionEngine* engine = MotionEngineInstance;
    if (engine != nullptr && engine->GetState() == MotionEngine::EngineIdle && engine->GetRunKind() > 0)
        engine->Start(&Command::MotionEngineDone, 0, 0, engine->GetRunKind(), juce::String());
}

void Command::SetValueDialogParams(const AxisValue* value)
{
    Interpreter::InterpCls* g = Global();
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
