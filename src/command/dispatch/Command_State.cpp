// The enabled and ticked state of every command, recomputed from one reading
// of the machine and the user interface, and the busy tests the handlers use.
#include "command/dispatch/Command.h"
#include "command/controller/ControllerConnect.h"
#include "command/dispatch/CommandInstances.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "controller/ControllerVantrello.h"
#include "core/SettingsData.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/ports/GCodePanelView.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"

// Ready means connected, not in the middle of a reconnect or reset, and with accepted firmware.
// IsMachineBusy builds on this answer.
bool Command::IsControllerReady()
{
    if (ControllerStateInstance == nullptr || !ControllerStateInstance->IsConnected()) return false;
    // A controller being reset or reopened beside the window takes nothing
    // else meanwhile.
    if (ControllerConnectInstance != nullptr && ControllerConnectInstance->IsConnecting()) return false;
    return ControllerStateInstance->Snapshot().firmwareAccepted;
}

// Busy means the engine is not in state 0 or the controller's buffer still holds something, so the
// machine can be busy after the engine has ended. Without a ready controller the answer is false,
// whatever the engine's state.
bool Command::IsMachineBusy()
{
    if (!IsControllerReady()) return false;
    // A missing engine counts as idle; the buffer alone then decides.
    const bool engineIdle = MotionEngineInstance == nullptr || MotionEngineInstance->GetState() == 0;
    // The pointer needs no test of its own here, because IsControllerReady has already returned
    // false for a null one.
    return !engineIdle || !ControllerStateInstance->IsBufferEmpty();
}

// Gives the text for a refusal, or nullptr when no run is held at a pause, so callers must test
// the result before using it.
const char* Command::HeldRunReason()
{
    // The machine stands still, yet the run holds it: a refusal that only
    // said "running" would leave the sender guessing.
    const MotionEngine* e = MotionEngineInstance;
    // Two kinds of pause count: one the interpolator reached in the program, and one set through
    // the control word. Both need the engine to be running.
    const bool held = e != nullptr && e->GetState() == MotionEngine::EngineRunning
                      && (e->GetInterpolatorState() == MotionCmd::StateProgramPause || MotionCtrl::IsPaused(e->GetCtrl()));
    return held ? "a program or a machine command stands at a pause: Pause goes on with it, Stop ends it" : nullptr;
}

bool Command::IsEmergencyStopEngaged()
{
    // When there is a controller state, it alone decides. The engine's control word is asked only
    // when there is none, so the two are not mixed.
    if (ControllerStateInstance != nullptr) return ControllerStateInstance->IsEStopEngaged();
    return MotionEngineInstance != nullptr && MotionCtrl::IsHardStop(MotionEngineInstance->GetCtrl());
}

// Gathers what the refresh rules need in one pass, so that the commands of one refresh are judged
// on the same values. Parts that do not exist leave their fields at the defaults of StateSnapshot.
Command::StateSnapshot Command::TakeSnapshot() const
{
    StateSnapshot s;
    s.uiBlocked = MainWindowControlInstance != nullptr && MainWindowControlInstance->IsUserInterfaceBlocked();
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    // A loader that reports a program is not enough: the store must hold at least one line, or
    // Start and the exports would be offered for an empty program.
    s.programLoaded = GCode_LoaderInstance != nullptr && GCode_LoaderInstance->IsLoaded() && store != nullptr
                      && store->GetLineCount() > 0;
    if (ControllerStateInstance != nullptr)
    {
        // One copy of the status is read and its fields taken from that, so connection, firmware,
        // kind and outputs belong to the same moment.
        const ControllerStatus status = ControllerStateInstance->Snapshot();
        s.connected = status.connected;
        // Accepted firmware counts only together with a connection, so the rules that test
        // firmwareAccepted need not test connected as well.
        s.firmwareAccepted = status.connected && status.firmwareAccepted;
        s.kind = status.kind;
        s.outputs = status.outputs;
    }
    s.busy = IsMachineBusy();
    s.ctrl = MotionEngineInstance != nullptr ? MotionEngineInstance->GetCtrl() : MotionCmd::CtrlNone;
    ModalState modal;
    // Coordinate system, transformation and warp come from the modal state the engine reports, or
    // the interpreter's own without an engine. When it cannot be read, these fields are left
    // alone.
    if (ReadModalState(modal))
    {
        s.coordSystem = modal.coordSystem;
        s.transformEnabled = modal.transformEnabled;
        s.warpEnabled = modal.warpEnabled;
    }
    // What the spindle and coolant do now, not what a line read ahead will
    // make them do.
    if (ReadExecutingModalState(modal))
    {
        s.spindle = modal.spindle;
        s.mist = modal.mist;
        s.flood = modal.flood;
    }
    return s;
}

// Tells whether mist, flood or spindle is on. A configured output pin decides by its real level;
// without a pin from 1 to 32 the modal value does. Any other id gives false.
bool Command::OutputIsOn(int id, const StateSnapshot& s)
{
    const SettingsData& set = SettingsDataInstance;
    auto on = [&s](int pin, int modal) {
        // Pins count from 1 and bits from 0: pin 5 shifts by 4, so outputs 0x10 reads as on. The
        // unsigned cast keeps the shift well defined for pin 32, the sign bit.
        if (pin > 0 && pin <= 32) return (((uint32_t) s.outputs >> (pin - 1)) & 1u) != 0;
        return modal != 0;
    };
    switch (id)
    {
        case CommandId::Mist: return on(set.ioOutputMistPin, s.mist);
        case CommandId::Flood: return on(set.ioOutputFloodPin, s.flood);
        case CommandId::Spindle: return on(set.ioOutputSpindlePin, s.spindle);
        default: return false;
    }
}

void Command::FollowOutputs()
{
    // Only the ticks: the enabled flags wait for the next refresh, as an
    // open menu (a modal component, which counts as a blocked interface)
    // must not see its entries switched off under the click that chose one.
    const StateSnapshot s = TakeSnapshot();
    // Remembers whether any of the three ticks differs, so that the toolbar is redrawn only for a
    // real change.
    bool changed = false;
    for (int id : { CommandId::Mist, CommandId::Flood, CommandId::Spindle })
        if (CommandItem* item = GetItem(id))
        {
            const bool on = OutputIsOn(id, s);
            // The comparison has to come before the assignment below it, which overwrites the old
            // tick.
            changed = changed || item->ticked != on;
            item->ticked = on;
        }
    if (changed) UpdateToolbarButtons();
}

// The modal state of the move being carried out, as opposed to ReadModalState, which may already
// be ahead of it. Without an engine both give the same answer.
bool Command::ReadExecutingModalState(ModalState& out)
{
    if (MotionEngineInstance == nullptr) return ReadModalState(out);
    // The controller's sourceIdx tells the engine which move is meant; -1 stands for "no
    // controller to ask".
    const int slot = ControllerStateInstance != nullptr ? ControllerStateInstance->Snapshot().sourceIdx : -1;
    return MotionEngineInstance->GetExecutingModalState(slot, out);
}

// Returns false only if the engine says so or if neither engine nor interpreter exists; callers
// must not use the output then.
bool Command::ReadModalState(ModalState& out)
{
    if (MotionEngineInstance != nullptr) return MotionEngineInstance->GetModalState(out);
    if (Interpreter::InterpreterInstance == nullptr) return false;
    out = Interpreter::InterpreterInstance->state.modal;
    return true;
}

// Recomputes the ids from one bound to the other, both included. A bound of 0 stands for that end
// of the whole command range, so (0, 0) refreshes everything. The toolbar is not redrawn here;
// RefreshAll does that afterwards.
void Command::RefreshStates(int from, int to)
{
    if (from == 0) from = CommandId::FileMenu;
    if (to == 0) to = CommandId::LastId;
    // Taken once before the loop: a new reading for each id could leave related commands
    // contradicting each other.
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
namespace C = CommandId;

bool In(int id, int first, int last) { return id >= first && id <= last; }

// Unlike OutputIsOn this has no modal value to fall back on: a pin outside 1 to 32 is simply off.
bool OutputBit(int32_t outputs, int pin) { return pin > 0 && pin <= 32 && ((uint32_t) outputs >> (pin - 1)) & 1u; }

// The shared preconditions of the rules in RefreshItemState, worked out from a snapshot. Most of
// them build on free, which an open dialog turns off.
struct Conditions
{
    bool free, idle, idleProgram, ready, machineIdle, startAllowed, jogAllowed, outputAllowed;
    bool canRunScript;
    // The machine runs, whatever window is open: a dialog never keeps Stop
    // and Pause from it.
    bool stoppable;
};

Conditions Derive(const Command::StateSnapshot& s)
{
    // Empty braces start every flag at false. The order below matters, as later flags use earlier
    // ones.
    Conditions c {};
    c.free = !s.uiBlocked;
    c.idle = c.free && !s.busy;
    c.idleProgram = c.idle && s.programLoaded;
    c.ready = c.free && s.firmwareAccepted;
    c.machineIdle = c.ready && s.ctrl == MotionCmd::CtrlNone && !s.busy;
    c.startAllowed = c.machineIdle && s.programLoaded;
    // Deliberately built without free or ready, both of which are false while a window blocks the
    // interface.
    c.stoppable = s.firmwareAccepted && s.busy;
    c.jogAllowed = c.free && s.connected && s.ctrl == MotionCmd::CtrlNone && !s.busy;
    // The comparison relies on the numeric order of the control values: everything up to
    // CtrlStopSoft still allows outputs to be switched.
    c.outputAllowed = c.ready && s.ctrl <= MotionCmd::CtrlStopSoft;
    // A busy machine does not rule a script out: the engine may accept code during a run, and
    // CanRunCode decides that. Without an engine, busy means no.
    c.canRunScript = c.ready && s.ctrl <= MotionCmd::CtrlStopSoft
        && (!s.busy || (MotionEngineInstance != nullptr && MotionEngineInstance->CanRunCode()));
    return c;
}

// The script-running ids whose rule is "Can run script".
bool IsScriptId(int id)
{
    // These two are taken out before the ranges are tested, because RefreshItemState has a
    // stricter rule for them that also needs a usable selected position.
    if (id == C::MoveToSelectedLine || id == C::MoveToSelectedLineXY) return false;
    return id == C::ToolChangeMenu || id == C::ToolSelectMenu
        || In(id, C::MoveToZero, C::MoveToValue) || In(id, C::MoveAxisToZeroFirst, C::MoveCameraToSelectedLineXY)
        || In(id, C::AbsoluteToZero, C::AbsoluteToValue) || In(id, C::AbsoluteAxisToZeroFirst, C::ResetTHC)
        || In(id, C::WorkToZero, C::WorkToValue) || In(id, C::WorkAxisToZeroFirst, C::WorkMeasure)
        || id == C::WorkCameraXY
        || In(id, C::OffsetToZero, C::OffsetToValue) || In(id, C::OffsetAxisToZeroFirst, C::OffsetAxisToZeroLast)
        || In(id, C::ToolOffsetToZero, C::ToolOffsetToValue)
        || In(id, C::ToolOffsetAxisToZeroFirst, C::ToolOffsetMeasure)
        || In(id, C::CoordSystemToZero, C::CoordSystemToValue)
        || In(id, C::CoordSystemAxisToZeroFirst, C::CoordSystemAxisToZeroLast)
        || In(id, C::CameraMark, C::CameraCalibrateScale) || In(id, C::UserDefinedMenu, C::UserDefinedReload);
}

// Menu headers and entries that are always on.
bool IsAlwaysId(int id)
{
    static const int ids[] = { C::LinesMenu, C::MdiMenu, C::BookmarksMenu, C::BookmarkSetMenu, C::MachineOptions,
                               C::OverrideMenu, C::TraverseMenu, C::FeedMenu, C::SpindleOverrideMenu,
                               C::MachineAdvanced, C::ToolsMenu, C::ToolActive, C::MoveMenu, C::MoveAxisToZero,
                               C::AbsoluteMenu, C::AbsoluteAxisToZero, C::WorkMenu, C::WorkAxisToZero, C::OffsetMenu,
                               C::OffsetAxisToZero, C::ToolOffsetMenu, C::ToolOffsetAxisToZero, C::CoordSystemMenu,
                               C::CoordSystemActive, C::CoordSystemSelectMenu, C::CoordSystemAxisToZero,
                               C::MeasureMenu, C::CameraMenu, C::CameraSetOffsetMenu, C::ControllerMenu,
                               C::ControllerAdvanced, C::HelpUserManual, C::HelpGCodeManual, C::DebugTest };
    for (int x : ids)
        if (x == id) return true;
    return In(id, C::ViewTop, C::ViewResetWindows);
}

const Interpreter::InterpCls* Global() { return Interpreter::InterpreterInstance; }
}

// Sets the enabled flag, and for some commands the tick, of one item. Returns 1 when a rule
// applied and 0 when the id has no item, is marked as not implemented or matches no rule; the item
// then stays as it was. The first matching branch wins, so moving a branch or widening a range can
// change the rule of ids further down.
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
    else if (id == C::FileClose || In(id, C::ExportGCode, C::ExportCSV) || id == C::CopyToClipboard)
        enabled = c.idleProgram;
    else if (In(id, C::FileOpen, C::ImportCSV) || In(id, C::FileSettings, C::FileExit)) enabled = c.idle;
    else if (id == C::ProgramReload || In(id, C::LinesNext, C::FindSpindle) || In(id, C::BookmarkNext, C::BookmarkAll))
        enabled = c.idleProgram;
    else if (id == C::ProgramEdit || id == C::OptionalBlock || In(id, C::TransformShift, C::TransformPoints)
             || id == C::TransformReset || id == C::PasteFromClipboard)
        enabled = c.idle;
    else if (In(id, C::MdiSelect, C::MdiClearHistory)) enabled = c.free;
    else if (id == C::BookmarkToggle || id == C::BookmarkClear || id == C::BookmarkToolBlock
             || id == C::BookmarkSpindleBlock)
        enabled = c.free && s.programLoaded;
    else if (id == C::Transformation)
    {
        enabled = c.idle;
        // The tick needs both the modal switch and a matrix that does something: an identity
        // transformation shows as off. Without an interpreter the old tick stays.
        if (interp != nullptr) tick(s.transformEnabled == 1 && interp->transform.IsNonIdentity());
    }
    else if (id == C::TransformUndo) enabled = c.idle && interp != nullptr && interp->transform.GetUndoCount() > 0;
    else if (id == C::TransformWarp)
    {
        enabled = c.idle;
        if (interp != nullptr) tick(s.warpEnabled == 1 && interp->transform.IsWarpActive());
    }
    else if (In(id, C::CopyXYZToUVW, C::SwapXYZUVW))
    {
        enabled = c.idle;
        // The ids follow the axis modes in order: CopyXYZToUVW is ticked for mode 1, the id after
        // it for mode 2.
        if (interp != nullptr) tick(interp->transform.GetAxisMode() == id - C::CopyXYZToUVW + 1);
    }
    else if (id == C::EmergencyStop)
    {
        // Whatever the state, connected or not, a window open or not.
        enabled = true;
        // Asked directly and not taken from the snapshot, which has no field for it.
        tick(IsEmergencyStopEngaged());
    }
    else if (id == C::ProgramStart || id == C::StartLoop || In(id, C::StartFromSelected, C::StartBookmarkToEnd))
        enabled = c.startAllowed;
    else if (id == C::ProgramStop) enabled = c.stoppable && s.ctrl < MotionCmd::CtrlStopSoftBegin;
    else if (id == C::ProgramPause)
    {
        // Also enabled while the run is paused, as the same command then goes on with it. Once a
        // stop has begun, the control word is neither value and Pause goes off.
        enabled = c.stoppable && (s.ctrl == MotionCmd::CtrlNone || s.ctrl == MotionCmd::CtrlPause);
        tick(MotionCtrl::IsPaused(s.ctrl));
    }
    else if (id == C::SingleStep) { enabled = c.free; tick(set.singleStepEnabled != 0); }
    else if (id == C::OptionalPause) { enabled = c.free; tick(set.pauseOptionalEnabled != 0); }
    else if (id == C::IgnoreLimits) { enabled = c.free; tick(set.ignoreLimits > 0); }
    else if (In(id, C::TraverseValue, C::TraverseDecrease) || In(id, C::FeedValue, C::FeedShow)
             || In(id, C::SpindleOverrideValue, C::SpindleOverrideShow))
        enabled = c.free;
    else if (id == C::Mist || id == C::Flood)
    {
        // With displayCoolantCmd at 1 the coolant commands are locked during a run; otherwise they
        // stay usable as far as outputAllowed goes.
        enabled = c.outputAllowed && !(s.busy && set.displayCoolantCmd == 1);
        tick(OutputIsOn(id, s));
    }
    else if (In(id, C::Spindle, C::SpindleCCW))
    {
        enabled = c.outputAllowed && !(s.busy && set.displaySpindleCmd == 1);
        if (id == C::Spindle) tick(OutputIsOn(id, s));
        else
        {
            // A stopped spindle turns in no direction; the one it turned in
            // is kept for the next start.
            if (s.spindle != 0) spindleChoice = s.spindle == 1 ? 1 : 2;
            // Spindle value 1 ticks SpindleCW, any other value but 0 ticks SpindleCCW, and 0 ticks
            // neither.
            tick(s.spindle != 0 && (s.spindle == 1) == (id == C::SpindleCW));
        }
    }
    else if (id == C::OutputsMenu) enabled = c.outputAllowed;
    else if (In(id, C::OutputFirst, C::OutputLast))
    {
        enabled = c.outputAllowed;
        // OutputFirst stands for pin 1, so OutputFirst + 4 shows pin 5, which is bit 4 of the
        // outputs.
        tick(OutputBit(s.outputs, id - C::OutputFirst + 1));
    }
    else if (IsScriptId(id)) enabled = c.canRunScript;
    else if (In(id, C::MoveToSelectedLine, C::MoveToSelectedLineXY)
             || In(id, C::WorkSelectedLine, C::WorkSelectedLineXY))
    {
        // The order of the tests matters: the panel is asked for its position only once it is
        // known to exist. A position that is not finite keeps the command off.
        enabled = c.canRunScript && GCodePanelViewInstance != nullptr
            && [] { const AxisVec p = GCodePanelViewInstance->GetSelectedPosition(); return AxisVec::IsFinite(&p); }();
    }
    else if (In(id, C::CoordSystemSelectFirst, C::CoordSystemSelectLast))
    {
        enabled = c.canRunScript;
        // System n belongs to the id n places after the menu header, so system 2 ticks
        // CoordSystemSelectMenu + 2. At 0 the system is not known and the ticks stay.
        if (s.coordSystem != 0) tick(s.coordSystem == id - C::CoordSystemSelectMenu);
    }
    else if (In(id, C::ToolChangeFirst, C::ToolChangeLast) || In(id, C::ToolSelectFirst, C::ToolSelectLast)
             || id == C::Home || In(id, C::MeasureCoordSystem, C::MeasureSurface))
        enabled = c.machineIdle;
    else if (id == C::EditToolTable) enabled = c.idle;
    else if (id == C::CameraShow) enabled = c.free;
    // Reconnect and Reset close or reset the controller: never while it moves.
    else if (id == C::ControllerReconnect || id == C::ControllerReset) enabled = c.idle;
    else if (id == C::ControllerFirmwareUpdate || id == C::ControllerSetSerial || id == C::ControllerProgramBatch)
        enabled = c.idle && s.ctrl == MotionCmd::CtrlNone;
    else if (In(id, C::ControllerSetParameters, C::ControllerRevertToV2))
        enabled = c.free && s.connected && s.ctrl == MotionCmd::CtrlNone && !s.busy
                  && s.kind == ControllerVantrello::realKind;
    else if (In(id, C::HelpCheckForUpdates, C::HelpAbout)) enabled = c.free;
    else if (In(id, C::JogFirst, C::JogSpeedDecrease)) enabled = c.jogAllowed;
    else return 0;
    // Reached only when a branch matched, so an id without a rule keeps its enabled flag.
    item->enabled = enabled;
    return 1;
}
