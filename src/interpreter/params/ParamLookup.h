#pragma once
// The interpreter's view through which system parameters are read by slot and
// written (writes become interpreter commands), and the one place that converts
// positions between program (work) and machine coordinates, computes the
// targets of moves and handles polar words (ParamLookup_Coordinates.cpp,
// ParamLookup_Polar.cpp, ParamLookup_Utility.cpp). System parameters are read
// in ParamLookup_Read.cpp and ParamLookup_ReadMachine.cpp, written in
// ParamLookup_Write.cpp.
//
// Conversions read the modal state (offsets, scale, rotation, units, distance
// and polar modes) and the program transformation of the interpreter that owns
// the view; they run on that interpreter's thread. Angles are degrees.

#include "core/AxisVec.h"
#include "core/Point3.h"

#include "interpreter/params/ParamContext.h"

struct ModalState;
class ProgramTransform;

class ParamLookup
{
public:
    /// `context` refers to the parts of the interpreter that owns the view;
    /// its command runner runs what a write to a system parameter stands for.
    explicit ParamLookup(const Interpreter::ParamContext& context) : ctx(context) {}

    /// The current value of the system parameter in `slot` (1..490), computed
    /// from the live state; 0 for any other slot. No unit conversion.
    double GetLookupParam(int slot) const;
    /// The slots whose values are those of one line: the positions and the
    /// modal state (a line read ahead of the machine changes them).
    static bool FollowsExecutedLine(int slot);
    /// The value of `slot` for the line the machine executes, given that
    /// line's modes, transformation and positions; other slots read as
    /// GetLookupParam does.
    double GetExecutedParam(int slot, const ModalState& modal, const ProgramTransform& transform, const AxisVec& work,
                            const AxisVec& machine) const;
    /// A program's (or a panel's) write to the system parameter in `slot`:
    /// stored into the modal state (work offsets) or handed as the interpreter
    /// command it stands for to the command runner, which runs it before this
    /// returns. 0 when applied or when the parameter is
    /// read-only; otherwise the error code, already recorded. Writes are
    /// never converted from inches.
    int SetLookupParam(int slot, double value);

    // ---- coordinate conversions
    /// Program position to machine position: tool, work and axis offsets,
    /// scale, rotation, coordinate-system rotation and offsets, then (with
    /// `applyTransform` and the modal transformation switch on) the program
    /// transformation. Always 0.
    int WorkToMachine(const AxisVec& work, AxisVec& machine, bool applyTransform) const;
    /// The exact reverse of WorkToMachine. Always 0.
    int MachineToWork(const AxisVec& machine, AxisVec& work, bool applyTransform) const;
    /// The same with the transformation applied, as values.
    AxisVec WorkToMachine(const AxisVec& work) const;
    AxisVec MachineToWork(const AxisVec& machine) const;
    /// MachineToWork from a given modal state and program transformation:
    /// for another thread, which converts with the engine's copies of both
    /// and never reads the interpreter's own while a program runs.
    static void MachineToWorkOf(const ModalState& modal, const ProgramTransform& transform, const AxisVec& machine,
                                AxisVec& work, bool applyTransform);

    /// The targets of one move from its words (program units, unset where the
    /// line gave none) and polar words: units, diameter mode, distance modes
    /// (incremental flags -1: the modal ones), polar words and, unless
    /// `machineCoordinates`, every offset and the transformation. An axis the
    /// words do not name keeps exactly its current machine coordinate. 0, or
    /// 1 with the error recorded on the current line.
    int ComputeMoveTarget(const AxisVec& machinePosition, const AxisVec& workPosition, const AxisVec& words,
                          double polarAngle, double polarDistance, AxisVec& machineTarget, AxisVec& workTarget,
                          bool machineCoordinates, bool applyTransform, int incremental, int incrementalABC) const;
    /// ComputeMoveTarget's last step (both targets from the final words `w`)
    /// without scaling or rotation, the transformation applied.
    void UnturnedMoveTarget(const AxisVec& machinePosition, const AxisVec& workPosition, const AxisVec& w,
                            AxisVec& machineTarget, AxisVec& workTarget) const;
    /// Polar mode's use of the plane's axis words as distance and angle, and
    /// the refusal of plane axis words beside polar values. 0, or 1 with the
    /// error recorded.
    int CheckPolarWords(const AxisVec& words, AxisVec& outWords, double& outAngle, double& outDistance,
                        double polarAngle, double polarDistance) const;
    /// The active coordinate system's offsets and rotation. Always 0.
    int GetCoordSystemOrigin(AxisVec& origin, double& angle) const;
    /// Where program zero lies in machine coordinates (without tool offsets
    /// and transformation) and its total XY rotation. Always 0.
    int GetWorkOrigin(AxisVec& origin, double& angle) const;
    /// The same from a copy of the modal state (another thread's view).
    static void WorkOriginOf(const ModalState& modal, AxisVec& origin, double& angle);
    /// p rotated by `angle` degrees about c in plane 0 (XY), 1 (YZ) or 2 (ZX).
    static void RotateInPlane(int plane, Point3& p, const Point3& c, double angle);

    // ---- utilities
    /// The controller's machine position in machine mode with a valid
    /// controller state, else all 0. Always 0.
    int GetLiveMachinePosition(AxisVec& position) const;
    /// The backlash play the controller reports taken up per axis, under the
    /// same conditions; else all 0.
    AxisVec GetLiveBacklash() const;
    /// Diameter / offsets of tool n (0..300) from the tool table; 0 without an entry.
    double GetToolDiameter(int n) const;
    AxisVec GetToolOffsets(int n) const;
    /// The spindle speed in revolutions per minute, by "displaySpindleRPM".
    double GetActualSpindleSpeed() const;
    /// Program units to millimetres and back (factor 25.4 in inch mode).
    double FromProgramUnits(double v) const;
    double ToProgramUnits(double v) const;
    /// The same for the linear axes of `v`; A, B and C (degrees) stay as they are.
    void FromProgramUnits(AxisVec& v) const;
    void ToProgramUnits(AxisVec& v) const;
    /// n random characters of 0-9 and A-Z, then a terminator.
    static void RandomName(char* buffer, int n);
    static bool NearlyEqual(double a, double b);
    static bool NearlyZero(double x);
    /// The kinematics script's "Forward" / "Inverse" with two axis objects
    /// (ParamLookup_ScriptKinematics.cpp): 0 when it returned true, else 1.
    int ScriptKinematicsForward(AxisVec& first, AxisVec& second) const;
    int ScriptKinematicsInverse(AxisVec& first, AxisVec& second) const;

private:
    /// Polar words into the plane axes of `words` (millimetres) about `base`.
    int ApplyPolarWords(AxisVec& words, const AxisVec& base, double angle, double distance, bool incremental) const;

    Interpreter::ParamContext ctx;
};
