#pragma once
// The executor's move group: rapids and feed lines, arcs, the home and
// synchronised moves, probing and splines. Each works out the machine target
// from the program words, adds the height-map correction, sends its records
// through the emitter and keeps the positions the next move starts from.
//
// Positions after a move: PlannedPosition is the end of the last emitted
// record (warp correction included; the next record starts there),
// MachinePosition the uncorrected machine target and WorkPosition the target
// in program coordinates.
//
// Results as everywhere in the executor: 0 success, else an error code with
// the error recorded.
//
// Threads: the interpreter's own thread.

#include "record/MotionCmd.h"
#include "core/AxisVec.h"
#include "core/Point3.h"

class InterpState;
class ParamLookup;
struct InterpSetup;
class ProgramTransform;
struct ArcRequest;
struct ArcPath;

namespace Interpreter
{
class ErrorRecorder;
class RecordSink;
class RecordEmitter;
class HandlerCaller;

class MoveExec
{
public:
    /// `output` takes the preview points of the moves that are no records of
    /// their own there; `handlers` runs the synchronisation after a probe and
    /// the arcs a spline's biarc fit yields.
    MoveExec(InterpState& state, ParamLookup& lookup, const InterpSetup& setup, ProgramTransform& transform,
             ErrorRecorder& errors, RecordSink& output, RecordEmitter& emitter, HandlerCaller& handlers);
    MoveExec(const MoveExec&) = delete;
    MoveExec& operator=(const MoveExec&) = delete;

    // ---- lines, arcs, homes (MoveExec.cpp, MoveExec_Arc.cpp, MoveExec_Home.cpp)
    int Cmd_MotionMode(int line, int code);
    int Cmd_MoveRapid(int line, int code, const AxisVec& words, bool machine, double polarAngle,
                      double polarDistance);
    int Cmd_MoveLine(int line, int code, const AxisVec& words, bool machine, double polarAngle,
                     double polarDistance, double explicitSpeed, double F);
    /// G2 (clockwise) and G3; `centre`: the I, J, K words; `turns`: P (1 when
    /// absent).
    int Cmd_MoveArc(int line, int code, bool clockwise, const AxisVec& words, const Point3& centre,
                    double polarAngle, double polarDistance, double R, int turns, bool machine, double F);
    /// G28 (which 1) and G30 (which 2), through the intermediate words first.
    int Cmd_Home_GoTo(int line, int which, const AxisVec& words, bool machine);
    /// G32, G33 and G33.1 (rigid tapping); pitch in program units.
    int Cmd_MoveSynch(int line, int code, const AxisVec& words, double pitch, bool rigid, bool machine);

    // ---- probing and splines (MoveExec_Probe.cpp, MoveExec_Spline.cpp)
    int Cmd_MoveProbe(int line, int code, const AxisVec& words, int kind, int input, bool machine, double F);
    int Cmd_MoveCubicSpline(int line, const AxisVec& words, const Point3& ijk, const Point3& pqr, bool machine);
    int Cmd_MoveQuadraticSpline(int line, const AxisVec& words, const Point3& ijk, bool machine);
    int Cmd_MoveNURBSSplineAdd(int line, const AxisVec& words, double P, double L, bool machine);
    int Cmd_MoveNURBSSpline(int line, bool machine);

private:
    int Pass(const char* function, int code) { return code == 0 ? 0 : PassOn(function, code); }
    int PassOn(const char* function, int code);
    int UpdatePositionsAfterMove(const AxisVec& planned, const AxisVec& machine, const AxisVec& work);
    double RapidSpeed(const MotionCmd::Data& record) const;
    /// The machine position with the height-map correction added to Z while
    /// the warp is in force.
    AxisVec WarpCorrected(const AxisVec& machine) const;

    // arcs (MoveExec_Arc.cpp, MoveExec_ArcEmit.cpp)
    int MoveArc(const ArcRequest& arc);
    int CheckArcWords(const ArcRequest& arc);
    int ArcCentre(const ArcRequest& arc, ArcPath& path);
    bool SegmentsArc(bool machine) const;
    int EmitArcRecord(const ArcRequest& arc, const ArcPath& path);
    int EmitArcSegments(const ArcRequest& arc, const ArcPath& path);
    double ArcStretch(const ArcPath& path, bool machine) const;
    int ArcFail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // steps of the spline segmenter
    int SplineEnds(const AxisVec& words, bool machine, const char* name, Point3& start, Point3& target);
    int RunSplineSegmenter(int line, bool machine);

    InterpState& state;
    ParamLookup& lookup;
    const InterpSetup& setup;
    ProgramTransform& transform;
    ErrorRecorder& errors;
    RecordSink& output;
    RecordEmitter& emitter;
    HandlerCaller& handlers;
};
}
