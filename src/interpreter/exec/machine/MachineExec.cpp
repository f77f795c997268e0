// The machine-state handlers: spindle mode, speed and direction, tool
// selection and change, coolant and dwell. Each stores its modal values and,
// where the machine must act, emits one record.
#include "interpreter/exec/machine/MachineExec.h"
#include "core/Units.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/exec/ExecResult.h"
#include "interpreter/exec/HandlerCaller.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "core/AppServices.h"
#include "core/TranslationTable.h"
#include <algorithm>
#include <cmath>

namespace Interpreter
{
namespace
{
bool Given(double v) { return AxisVec::IsSetValue(v); }

/// The tool table's entry n (0..300) when it is in use, else null.
const ToolTableEntry* ToolEntry(const InterpSetup& setup, int n)
{
    const ToolTableEntry* e = setup.tools.GetEntry(n);
    return e != nullptr && e->number >= 0 ? e : nullptr;
}

bool ValidTool(int n) { return n >= 0 && n <= 300; }

MotionCmd::Data CoolantRecord(MotionCmd::Type type, int line, int on)
{
    MotionCmd::Data record;
    record.type = type;
    record.line = line;
    record.coolant.on = on == 1 ? 1 : 0;
    return record;
}

/// Takes tool n's diameter and offset from the table (0 and unset when the
/// entry is not in use) into a selected or current tool's fields.
void TakeTool(const InterpSetup& setup, int n, int& tool, double& diameter, AxisVec& offset)
{
    const ToolTableEntry* e = ToolEntry(setup, n);
    tool = n;
    diameter = e != nullptr ? e->D : 0.0;
    if (e != nullptr) offset = e->offset;
    else offset.Clear();
}
}

MachineExec::MachineExec(InterpState& state, ParamLookup& lookup, InterpSetup& setup, ProgramTransform& transform,
                         ErrorRecorder& errors, RecordEmitter& emitter, HandlerCaller& handlers)
    : state(state), lookup(lookup), setup(setup), transform(transform), errors(errors), emitter(emitter),
      handlers(handlers)
{
}

int MachineExec::Pass(const char* function, int code)
{
    return ExecResult::Pass(errors, function, code);
}

int MachineExec::Marker(int line)
{
    return handlers.CallHandler(InterpCommand::Make(CmdDummy, line));
}

int MachineExec::StopAndSync(int line)
{
    return handlers.CallHandler(InterpCommand::Make(CmdStopAndSync, line));
}

int MachineExec::Cmd_SetSpindleMode(int, int mode, double)
{
    // No record carries a surface speed, so the spindle would keep its speed
    // in revolutions per minute whatever the diameter: a cut the program did
    // not ask for. Refused before anything changes.
    if (mode == 1)
        return errors.SetError(1, "Cmd_SetSpindleMode", true,
                               "Constant surface speed (G96) is not available: program the spindle speed in RPM with G97");
    state.modal.spindleMode = mode;
    return 0;
}

int MachineExec::Cmd_SpindleSpeed(int line, double S)
{
    ModalState& m = state.modal;
    if (!(S >= 0.0)) return errors.SetError(1, "Cmd_SpindleSpeed", true, "Spindle speed must be positive");
    switch (m.spindleMode)
    {
        case 0: m.spindleRpm = S; break;
        case 1: m.spindleCss = S * Units::MmPerSurfaceUnit(Units::IsInch(m.units)); break;
        default: return errors.SetError(1, "Cmd_SpindleSpeed", true, "Unexpected");
    }
    // A running spindle takes the new speed at once.
    if (m.spindle != 0) return Pass("Cmd_SpindleSpeed", Cmd_Spindle(line, m.spindle));
    return 0;
}

int MachineExec::Cmd_Spindle(int line, int direction)
{
    ModalState& m = state.modal;
    m.spindle = direction;
    MotionCmd::Data record;
    record.type = MotionCmd::Spindle;
    record.line = line;
    record.spindle.direction = direction == 0 ? 0 : (direction == 1 ? 1 : -1);
    record.spindle.rpm = std::fabs(m.spindleRpm);
    return Pass("Cmd_Spindle", emitter.MotionCmd_Process(record));
}

int MachineExec::ToolReadable(const char* handler, int n)
{
    const KeptTableLines::Line* l = setup.tools.Unreadable(n);
    if (l == nullptr) return 0;
    return errors.SetError(1, handler, true, "Tool %d: line %d of the tool table can not be read: %s", n, l->number,
                           ShortLineText(l->text).c_str());
}

int MachineExec::ToolDefined(const char* handler, int n)
{
    if (const int rc = ToolReadable(handler, n)) return rc;
    const ToolTableEntry* e = setup.tools.GetEntry(n);
    if (n == 0 || (e != nullptr && e->number >= 0)) return 0;
    if (e == nullptr) return errors.SetError(1, handler, true, "Tool number is not valid");
    // The run never takes a length of 0 for a tool it does not know, so the
    // check and the preview name the line too: found there, before the
    // start, not after a tool change halfway through the program.
    return errors.SetError(1, handler, true, "Tool %d is not in the tool table", n);
}

void MachineExec::TakeToolValues(int n, int& tool, double& diameter, AxisVec& offset) const
{
    TakeTool(setup, n, tool, diameter, offset);
}

int MachineExec::Cmd_ToolSelect(int line, int tool)
{
    if (!ValidTool(tool)) return errors.SetError(1, "Cmd_ToolSelect", true, "Tool number is not valid");
    if (const int rc = ToolReadable("Cmd_ToolSelect", tool)) return rc;
    ModalState& m = state.modal;
    TakeTool(setup, tool, m.selectedTool, m.selectedToolDiameter, m.selectedToolOffset);
    return Pass("Cmd_ToolSelect", Marker(line));
}

int MachineExec::Cmd_ToolCurrent(int line, int tool)
{
    if (!ValidTool(tool)) return errors.SetError(1, "Cmd_ToolCurrent", true, "Tool number is not valid");
    if (const int rc = ToolReadable("Cmd_ToolCurrent", tool)) return rc;
    ModalState& m = state.modal;
    TakeTool(setup, tool, m.currentTool, m.currentToolDiameter, m.currentToolOffset);
    return Pass("Cmd_ToolCurrent", Marker(line));
}

int MachineExec::Cmd_ToolChange(int line)
{
    return Pass("Cmd_ToolChange", Cmd_ToolCurrent(line, state.modal.selectedTool));
}

int MachineExec::Cmd_ToolSet(int line, int tool)
{
    if (!ValidTool(tool)) return errors.SetError(1, "Cmd_ToolSet", true, "Tool number is not valid");
    if (const int rc = ToolReadable("Cmd_ToolSet", tool)) return rc;
    ModalState& m = state.modal;
    TakeTool(setup, tool, m.selectedTool, m.selectedToolDiameter, m.selectedToolOffset);
    TakeTool(setup, tool, m.currentTool, m.currentToolDiameter, m.currentToolOffset);
    return Pass("Cmd_ToolSet", Marker(line));
}

int MachineExec::Cmd_Mist(int line, int on)
{
    state.modal.mist = on;
    MotionCmd::Data record = CoolantRecord(MotionCmd::CoolantMist, line, on);
    return Pass("Cmd_Mist", emitter.MotionCmd_Process(record));
}

int MachineExec::Cmd_Flood(int line, int on)
{
    state.modal.flood = on;
    MotionCmd::Data record = CoolantRecord(MotionCmd::CoolantFlood, line, on);
    return Pass("Cmd_Flood", emitter.MotionCmd_Process(record));
}

int MachineExec::Cmd_Dwell(int line, double seconds, bool programDwell)
{
    if (!Given(seconds)) return errors.SetError(1, "Cmd_Dwell", true, "Dwell time is not valid");
    if (seconds < 0.0) return errors.SetError(1, "Cmd_Dwell", true, "Dwell time must not be negative");
    // The controller holds a dwell in whole milliseconds of 32 bits: a longer
    // one would end early or at once, so it is refused here.
    if (seconds > maxDwellSeconds)
        return errors.SetError(1, "Cmd_Dwell", true, "Dwell time must not be longer than %d seconds",
                               (int) maxDwellSeconds);
    MotionCmd::Data record;
    record.type = MotionCmd::Delay;
    record.line = line;
    record.delay.seconds = seconds;
    record.delay.syncAfter = programDwell ? 1 : 0;
    return Pass("Cmd_Dwell", emitter.MotionCmd_Process(record));
}
}
