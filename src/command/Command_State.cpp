// The enabled and ticked state of every command, recomputed from one reading
// of the machine and the user interface, and the busy tests the handlers use.
#include "command/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/ports/GCodePanelView.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"

bool Command::IsControllerReady()
{
    if (ControllerStateInstance == nullptr || !ControllerStateInstance->IsConnected()) return false;
    return ControllerStateInstance->Snapshot().firmwareAccepted;
}

// A controller that is not ready counts as not busy, so commands that only ask for an idle machine
// stay usable without a connection.
bool Command::IsMachineBusy()
{
    if (!IsControllerReady()) return false;
    const bool engineIdle = MotionEngineInstance == nullptr || MotionEngineInstance->GetState() == 0;
    // An idle engine is not enough: lines still waiting in the controller's buffer keep the
    // machine busy. The ready test above has already ruled out a null controller instance.
    return !engineIdle || !ControllerStateInstance->IsBufferEmpty();
}

// RefreshStates takes this once and hands it to every item, so that one pass judges all commands
// by the same values. Fields whose source does not exist keep the defaults of StateSnapshot.
Command::StateSnapshot Command::TakeSnapshot() const
{
    StateSnapshot s;
    s.uiBlocked = MainWindowControlInstance != nullptr && MainWindowControlInstance->IsUserInterfaceBlocked();
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    s.programLoaded = GCode_LoaderInstance != nullptr && GCode_LoaderInstance->IsLoaded() && store != nullptr
                      && store->GetLineCount() > 0;
    if (ControllerStateInstance != nullptr)
    {
        const ControllerStatus status = ControllerStateInstance->Snapshot();
        s.connected = status.connected;
        // Acceptance counts only together with a connection, so a flag left in the status cannot
        // enable machine commands after a disconnect.
        s.firmwareAccepted = status.connected && status.firmwareAccepted;
        s.kind = status.kind;
        s.outputs = status.outputs;
    }
    s.busy = IsMachineBusy();
    s.ctrl = MotionEngineInstance != nullptr ? MotionEngineInstance->GetCtrl() : 0;
    ModalState modal;
    if (ReadModalState(modal))
    {
        s.coordSystem = modal.coordSystem;
        s.spindle = modal.spindle;
        s.transformEnabled = modal.transformEnabled;
        s.warpEnabled = modal.warpEnabled;
    }
    return s;
}

// The engine's answer is final when there is an engine: if it returns false, the interpreter is
// not asked instead. The interpreter's own modal state serves only when no engine exists.
bool Command::ReadModalState(ModalState& out)
{
    if (MotionEngineInstance != nullptr) return MotionEngineInstance->GetModalState(out);
    if (Interpreter::InterpreterInstance == nullptr) return false;
    out = Interpreter::InterpreterInstance->state.modal;
    return true;
}

void Command::RefreshStates(int from, int to)
{
    // A zero stands for an open end: (0, 0) covers ids 1 to 1202, and (900, 0) covers 900 to 1202.
    // Both ends are included.
    if (from == 0) from = 1;
    if (to == 0) to = 1202;
    const StateSnapshot s = TakeSnapshot();
    for (int id = from; id <= to; ++id) RefreshItemState(id, s);
}

void Command::RefreshAll()
{
    RefreshStates(0, 0);
    UpdateToolbarButtons();
}

void Command::UpdateToolbarButtons()
{
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->UpdateToolbarButtons();
}

namespace
{
bool In(int id, int first, int last) { return id >= first && id <= last; }

// Pins count from 1, so pin 4 tests bit 3 and is on for an outputs value of 8. The range test must
// come first, since shifting a 32-bit value by a negative count or by 32 and more is undefined.
bool OutputBit(int32_t outputs, int pin) { return pin > 0 && pin <= 32 && ((uint32_t) outputs >> (pin - 1)) & 1u; }

struct Conditions
{
    bool free, idle, idleProgram, ready, machineIdle, startAllowed, running, jogAllowed, outputAllowed;
    bool canRunScript;
};

// The conditions build on each other: free leads to idle and idleProgram, while ready also asks
// for accepted firmware and leads to machineIdle and startAllowed. Changing an early one therefore
// shifts the rule of many commands.
Conditions Derive(const Command::StateSnapshot& s)
{
    Conditions c {};
    c.free = !s.uiBlocked;
    c.idle = c.free && !s.busy;
    c.idleProgram = c.idle && s.programLoaded;
    c.ready = c.free && s.firmwareAccepted;
    c.machineIdle = c.ready && s.ctrl == 0 && !s.busy;
    c.startAllowed = c.machineIdle && s.programLoaded;
    c.running = c.ready && s.busy;
    // Jogging asks for a connection but not for accepted firmware, unlike machineIdle.
    c.jogAllowed = c.free && s.connected && s.ctrl == 0 && !s.busy;
    c.outputAllowed = c.ready && s.ctrl <= 7;
    // A busy machine does not rule scripts out by itself: the engine decides through CanRunCode.
    // That call is made anew for each item and is not part of the snapshot.
    c.canRunScript = c.ready && s.ctrl <= 7
        && (!s.busy || (MotionEngineInstance != nullptr && MotionEngineInstance->CanRunCode()));
    return c;
}

// The script-running ids whose rule is "Can run script".
bool IsScriptId(int id)
{
    // These two lie inside the range 884 to 901 below, so they must be taken out first. Their own
    // branch in RefreshItemState also asks for a finite selected position.
    if (id == 897 || id == 898) return false;
    return id == 276 || id == 577 || In(id, 880, 882) || In(id, 884, 901) || In(id, 903, 905) || In(id, 907, 922)
        || In(id, 924, 926) || In(id, 928, 939) || id == 942 || In(id, 944, 946) || In(id, 948, 958)
        || In(id, 960, 962) || In(id, 964, 976) || In(id, 989, 991) || In(id, 993, 1003) || In(id, 1013, 1018)
        || In(id, 1019, 1120);
}

// These commands are enabled whatever the snapshot says, even while the user interface is blocked.
bool IsAlwaysId(int id)
{
    static const int ids[] = { 187, 198, 202, 208, 231, 235, 236, 241, 247, 253, 274, 275, 879, 883, 902, 906,
                               923, 927, 943, 947, 959, 963, 977, 978, 979, 992, 1005, 1010, 1012, 1121, 1125,
                               1134, 1135, 1201 };
    for (int x : ids)
        if (x == id) return true;
    return In(id, 155, 182);
}

const Interpreter::InterpCls* Global() { return Interpreter::InterpreterInstance; }
}

// The first matching branch decides, so a narrow rule must stand before a wider range that
// contains its id. Returns 1 when a rule was applied. Returns 0 for a missing item, a "/Not
// Implemented" path or an id without a rule, and the item then keeps its enabled state.
int Command::RefreshItemState(int id, const StateSnapshot& s)
{
    CommandItem* item = GetItem(id);
    if (item == nullptr || item->path.startsWith("/Not Implemented")) return 0;
    const Conditions c = Derive(s);
    const SettingsData& set = SettingsDataInstance;
    const Interpreter::InterpCls* interp = Global();
    bool enabled = false;
    auto tick = [item](bool on) { item->ticked = on; };

    if (IsAlwaysId(id)) enabled = true;
    else if (id == 2 || id == 112 || id == 113 || id == 114 || id == 223) enabled = c.idleProgram;
    else if (In(id, 3, 111) || In(id, 115, 152)) enabled = c.idle;
    else if (id == 185 || In(id, 188, 196) || In(id, 203, 205)) enabled = c.idleProgram;
    else if (id == 186 || id == 197 || In(id, 212, 216) || id == 218 || id == 224) enabled = c.idle;
    else if (In(id, 199, 201)) enabled = c.free;
    else if (id == 206 || id == 207 || id == 209 || id == 210) enabled = c.free && s.programLoaded;
    else if (id == 211)
    {
        enabled = c.idle;
        // Without an interpreter the tick is left as it was rather than cleared. The same holds
        // for the warp and axis mode commands below.
        if (interp != nullptr) tick(s.transformEnabled == 1 && interp->transform.IsNonIdentity());
    }
    else if (id == 217) enabled = c.idle && interp != nullptr && interp->transform.GetUndoCount() > 0;
    else if (id == 219)
    {
        enabled = c.idle;
        if (interp != nullptr) tick(s.warpEnabled == 1 && interp->transform.IsWarpActive());
    }
    else if (In(id, 220, 222))
    {
        enabled = c.idle;
        // Ids 220, 221 and 222 stand for axis modes 1, 2 and 3, so at most one of them is ticked.
        if (interp != nullptr) tick(interp->transform.GetAxisMode() == id - 219);
    }
    else if (id == IdEmergencyStop)
    {
        // Only the connection counts here. A blocked user interface, firmware that was not
        // accepted or a busy machine must not disable the emergency stop.
        enabled = s.connected;
        tick(s.ctrl == 8 || s.ctrl == 9);
    }
    else if (id == 228 || id == 254 || In(id, 256, 259)) enabled = c.startAllowed;
    else if (id == IdProgramStop) enabled = c.running && s.ctrl <= 5;
    else if (id == IdProgramPause)
    {
        // Enabled and ticked follow different values: at ctrl 0 it is enabled without a tick, at 2
        // it has both, and at 1 it is ticked but disabled.
        enabled = c.running && (s.ctrl == 0 || s.ctrl == 2);
        tick(s.ctrl == 1 || s.ctrl == 2);
    }
    else if (id == 232) { enabled = c.free; tick(set.singleStepEnabled != 0); }
    else if (id == 233) { enabled = c.free; tick(set.pauseOptionalEnabled != 0); }
    else if (id == 234) { enabled = c.free; tick(set.ignoreLimits > 0); }
    else if (In(id, 237, 240) || In(id, 242, 246) || In(id, 248, 252)) enabled = c.free;
    else if (id == 260 || id == 261)
    {
        // With displayCoolantCmd at 1 both commands are locked while the machine is busy; with
        // other values they follow outputAllowed alone.
        enabled = c.outputAllowed && !(s.busy && set.displayCoolantCmd == 1);
        const int pin = id == 260 ? set.ioOutputMistPin : set.ioOutputFloodPin;
        tick(pin != 0 && OutputBit(s.outputs, pin));
    }
    else if (In(id, 262, 264))
    {
        enabled = c.outputAllowed && !(s.busy && set.displaySpindleCmd == 1);
        if (id == 262) tick(set.ioOutputSpindlePin != 0 && OutputBit(s.outputs, set.ioOutputSpindlePin));
        else
        {
            // A stopped spindle turns in no direction; the one it turned in
            // is kept for the next start.
            if (s.spindle != 0) spindleChoice = s.spindle == 1 ? 1 : 2;
            // Value 1 ticks 263 and any other non-zero value ticks 264. For a spindle value of 2
            // the left side is false, which equals (id == 263) only for 264. Zero clears both.
            tick(s.spindle != 0 && (s.spindle == 1) == (id == 263));
        }
    }
    else if (id == 265) enabled = c.outputAllowed;
    else if (In(id, 266, 273)) { enabled = c.outputAllowed; tick(OutputBit(s.outputs, id - 265)); }
    else if (IsScriptId(id)) enabled = c.canRunScript;
    else if (In(id, 897, 898) || In(id, 940, 941))
    {
        // The position is read only after canRunScript and the null test have passed, because &&
        // stops at the first false.
        enabled = c.canRunScript && GCodePanelViewInstance != nullptr
            && [] { const AxisVec p = GCodePanelViewInstance->GetSelectedPosition(); return AxisVec::IsFinite(&p); }();
    }
    else if (In(id, 980, 988))
    {
        enabled = c.canRunScript;
        // Ids 980 to 988 stand for coordinate systems 1 to 9, so system 3 ticks 982. A value of 0
        // leaves the ticks as they are.
        if (s.coordSystem != 0) tick(s.coordSystem == id - 979);
    }
    else if (In(id, 277, 532) || In(id, 578, 833) || id == 1004 || In(id, 1006, 1009)) enabled = c.machineIdle;
    else if (id == 878) enabled = c.idle;
    else if (id == 1011) enabled = c.free;
    // Reconnect and Reset close or reset the controller: never while it moves.
    else if (id == 1122 || id == 1123) enabled = c.idle;
    else if (id == 1124 || id == 1130 || id == 1131) enabled = c.idle && s.ctrl == 0;
    else if (In(id, 1126, 1129)) enabled = c.free && s.connected && s.ctrl == 0 && !s.busy && s.kind == 258;
    else if (In(id, 1139, 1141)) enabled = c.free;
    else if (In(id, 1144, 1198)) enabled = c.jogAllowed;
    else return 0;
    item->enabled = enabled;
    return 1;
}
