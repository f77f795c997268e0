#pragma once
// The executor's machine-state group: the modal setters, feed and blending;
// spindle, tools, coolant and dwell; coordinate systems, offsets, scaling,
// rotation, the transformation, and the tables and positions written by G10.
// They store their values where the conversions read them and emit a record
// where the machine must act; a change of frame ends with a synchronisation
// so that the planner stops before it applies.
//
// Results as everywhere in the executor: 0 success, else an error code with
// the error recorded.
//
// Threads: the interpreter's own thread.

#include "core/AxisVec.h"
#include "core/Point3.h"
#include <string>
#include <vector>

class InterpState;
class ParamLookup;
struct InterpSetup;
class ProgramTransform;

namespace Interpreter
{
class ErrorRecorder;
class RecordEmitter;
class HandlerCaller;

class MachineExec
{
public:
    /// `handlers` runs the line marker and synchronisation records that end
    /// tool and frame changes.
    MachineExec(InterpState& state, ParamLookup& lookup, InterpSetup& setup, ProgramTransform& transform,
                ErrorRecorder& errors, RecordEmitter& emitter, HandlerCaller& handlers);
    MachineExec(const MachineExec&) = delete;
    MachineExec& operator=(const MachineExec&) = delete;

    // ---- modal setters, feed and blending (MachineExec_Modal.cpp)
    /// The modal setters of codes 6..13, 39..45 and 53: store the value.
    int Cmd_SetModal(int code, int line, int value);
    int Cmd_FeedSpeed(int line, double F);
    int Cmd_BlendMode(int line, int mode, double P, double Q);

    // ---- spindle, tools, coolant, dwell (MachineExec.cpp)
    int Cmd_SetSpindleMode(int line, int mode, double D);
    int Cmd_SpindleSpeed(int line, double S);
    /// direction 0 off, 1 clockwise, 2 counter-clockwise.
    int Cmd_Spindle(int line, int direction);
    int Cmd_ToolSelect(int line, int tool);
    int Cmd_ToolCurrent(int line, int tool);
    int Cmd_ToolChange(int line);
    int Cmd_ToolSet(int line, int tool);
    int Cmd_Mist(int line, int on);
    int Cmd_Flood(int line, int on);
    /// `programDwell`: G4 (true) or a dwell inside a canned cycle (false).
    /// Refuses a dwell that is not a number, negative or above maxDwellSeconds.
    int Cmd_Dwell(int line, double seconds, bool programDwell);
    /// The longest dwell a controller can hold (2,000,000,000 ms, about 23 days).
    static constexpr double maxDwellSeconds = 2000000.0;

    // ---- coordinate systems, offsets, tables, transformation (MachineExec_Offsets.cpp)
    int Cmd_CoordinateSystem(int line, int number);
    int Cmd_WorkOffset(int line, const AxisVec& words, bool cancel, bool machine);
    int Cmd_ToolOffset(int line, const AxisVec& offsets);
    int Cmd_AxisOffset(int line, const AxisVec& offsets);
    int Cmd_AxisScale(int line, const Point3& centre, const Point3& factors);
    int Cmd_AxisRotation(int line, const Point3& centre, double angle);
    int Cmd_ToolCompensation(int line, int side, double diameter);
    int Cmd_Set_MachinePosition(int line, const AxisVec& positions);
    int Cmd_Set_ToolTable(int line, int tool, const AxisVec& offsets, double D, double I, double J);
    int Cmd_Set_CoordinateSystem(int line, int number, const AxisVec& offsets, double R, bool replace);
    int Cmd_Set_Transformation(int line, int P, double a0, double b0, double c0, double a1, double b1, double c1);
    int Cmd_SetHome(int line, int which, const AxisVec& words);

    // ---- what the rows and the catch-up ask of the machine state
    /// 0 when tool n (or coordinate system n) may be used; else the error
    /// that its line in the table file cannot be read.
    int ToolReadable(const char* handler, int n);
    /// As ToolReadable, and an error as well when tool n (other than T0, no
    /// tool) is not in the table: its length would be a silent 0.
    int ToolDefined(const char* handler, int n);
    int CoordSystemReadable(const char* handler, int n);
    /// An error when the active coordinate system or a work offset came from
    /// a line that could not be read: moves in program coordinates would use
    /// offsets the file did not give.
    int OffsetsReadable(const char* handler);
    /// The work position again from the unchanged machine position.
    void RefreshWorkPosition();
    /// Tool n with its diameter and offsets from the table (0 when the table
    /// has no such tool) into a selected or current tool's fields.
    void TakeToolValues(int n, int& tool, double& diameter, AxisVec& offset) const;

private:
    int Pass(const char* function, int code);
    /// 0, or the error "Offset (or Position) out of range on axis <letter>"
    /// for the first of the given axes of v (bits of `mask`) past
    /// CoordinateRange.
    int InRange(const char* handler, bool offset, const AxisVec& v, unsigned mask = ~0u);
    /// The line marker and the synchronisation record, through their handlers.
    int Marker(int line);
    int StopAndSync(int line);

    InterpState& state;
    ParamLookup& lookup;
    InterpSetup& setup;
    ProgramTransform& transform;
    ErrorRecorder& errors;
    RecordEmitter& emitter;
    HandlerCaller& handlers;
};
}
