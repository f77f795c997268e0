// Bringing the live modal state back to a saved one (M72, the return of an
// M73 subroutine, the run's first and last line). It is not a plain copy: for
// every group that differs the group's own command runs, in a fixed order, so
// that the machine gets the records it needs (spindle, coolant, blending).
//
// The restore is all or nothing for the interpreter: when a command fails, the
// modal state and positions are put back as they were before it started and
// the caller fails its line, rather than running on in a state that is half
// the old and half the new one. Records handed on before the failing command
// stay sent.
#include "interpreter/exec/flow/FlowExec.h"
#include "core/Units.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/exec/machine/MachineExec.h"
#include <algorithm>
#include <cmath>

namespace Interpreter
{
namespace
{
// Two values differ unless they are equal or both unset.
bool Differs(double a, double b)
{
    return !(a == b) && !(std::isnan(a) && std::isnan(b));
}

bool Differs(const Point3& a, const Point3& b)
{
    return Differs(a.x, b.x) || Differs(a.y, b.y) || Differs(a.z, b.z);
}

bool DiffersByMore(const AxisVec& a, const AxisVec& b, double tolerance)
{
    for (int i = 0; i < 9; ++i)
    {
        const double d = std::fabs(a.axis[i] - b.axis[i]);
        if (d > tolerance || (std::isnan(d) && Differs(a.axis[i], b.axis[i]))) return true;
    }
    return false;
}

InterpCommand Command(int code, int line)
{
    return InterpCommand::Make(code, line);
}
}

int FlowExec::RestoreModalState(const ModalState& saved)
{
    InterpState& st = state;
    const ModalState before = st.modal;
    const AxisVec planned = st.PlannedPosition, machine = st.MachinePosition, work = st.WorkPosition;
    int rc = RestoreModalGroups(saved);
    if (rc == 0) rc = RestoreMachineGroups(saved);
    if (rc == 0) rc = RestoreFrameGroups(saved);
    if (rc == 0) return 0;
    st.modal = before;
    st.PlannedPosition = planned;
    st.MachinePosition = machine;
    st.WorkPosition = work;
    return Pass("RestoreModalState", rc);
}

// Units, plane, distance and polar modes, cycle return, feed mode and feed.
int FlowExec::RestoreModalGroups(const ModalState& S)
{
    ModalState& L = state.modal;
    if (S.customScriptsEnabled != L.customScriptsEnabled)
        if (const int rc = Setter(CmdSetCustomScripts, S.customScriptsEnabled)) return rc;
    const struct { int code; int ModalState::*field; } setters[] = {
        { CmdSetUnits, &ModalState::units }, { CmdSetPlane, &ModalState::plane },
        { CmdSetDistanceMode, &ModalState::distanceMode }, { CmdSetDistanceModeIJK, &ModalState::distanceModeIJK },
        { CmdSetDistanceModeABC, &ModalState::distanceModeABC }, { CmdSetPolarMode, &ModalState::polarMode },
        { CmdSetCycleReturnMode, &ModalState::cycleReturnMode } };
    for (const auto& s : setters)
        if (S.*s.field != L.*s.field)
            if (const int rc = Setter(s.code, S.*s.field)) return rc;

    L.feedPerMinute = S.feedPerMinute;
    L.feedInverseTime = S.feedInverseTime;
    L.feedPerRevolution = S.feedPerRevolution;
    if (S.feedMode == L.feedMode) return 0;
    if (const int rc = Setter(CmdSetFeedMode, S.feedMode)) return rc;
    double feed = AxisVec::Nan();
    switch (S.feedMode)
    {
        case 0: feed = lookup.ToProgramUnits(S.feedPerMinute); break;
        case 1: feed = S.feedInverseTime; break;
        case 2: feed = lookup.ToProgramUnits(S.feedPerRevolution); break;
        default: break;
    }
    // A mode whose feed was never programmed has none to send; the value
    // itself is already back.
    if (!(feed > 0.0)) return 0;
    InterpCommand c = Command(CmdFeedSpeed, state.GetLineNumber());
    c.d[0] = feed;
    return Run(c);
}

// Spindle, coolant and the enables.
int FlowExec::RestoreMachineGroups(const ModalState& S)
{
    ModalState& L = state.modal;
    const int line = state.GetLineNumber();
    L.spindleRpm = S.spindleRpm;
    L.spindleCss = S.spindleCss;
    L.spindleCssLimit = S.spindleCssLimit;
    if (S.spindleMode != L.spindleMode && (S.spindleMode == 0 || S.spindleMode == 1))
    {
        InterpCommand mode = Command(CmdSetSpindleMode, line);
        mode.i[0] = S.spindleMode;
        mode.d[0] = S.spindleMode == 1 ? S.spindleCssLimit : AxisVec::Nan();
        if (const int rc = Run(mode)) return rc;
        InterpCommand speed = Command(CmdSpindleSpeed, line);
        speed.d[0] = S.spindleMode == 0 ? S.spindleRpm : S.spindleCss / Units::MmPerSurfaceUnit(Units::IsInch(S.units));
        if (const int rc = Run(speed)) return rc;
    }
    if (S.spindle != L.spindle)
        if (const int rc = Setter(CmdSpindle, S.spindle)) return rc;
    if (S.mist != L.mist)
        if (const int rc = Setter(CmdMist, S.mist)) return rc;
    if (S.flood != L.flood)
        if (const int rc = Setter(CmdFlood, S.flood)) return rc;

    const struct { int code; int ModalState::*field; } enables[] = {
        { CmdSetFeedOverride, &ModalState::feedOverrideEnabled },
        { CmdSetSpindleOverride, &ModalState::spindleOverrideEnabled }, { CmdSetPause, &ModalState::pauseEnabled },
        { CmdSetTHC, &ModalState::thcEnabled }, { CmdSetTransform, &ModalState::transformEnabled },
        { CmdSetWarp, &ModalState::warpEnabled }, { CmdSetCustomScripts, &ModalState::customScriptsEnabled } };
    for (const auto& e : enables)
        if (S.*e.field != L.*e.field)
            if (const int rc = Setter(e.code, S.*e.field)) return rc;
    return 0;
}

// Coordinate system, lathe mode, axis offset, scaling, rotation, tool
// compensation and blending. Lengths go to the commands in program units.
int FlowExec::RestoreFrameGroups(const ModalState& S)
{
    ModalState& L = state.modal;
    const int line = state.GetLineNumber();
    auto programUnits = [this](const Point3& p) {
        return Point3{ lookup.ToProgramUnits(p.x), lookup.ToProgramUnits(p.y), lookup.ToProgramUnits(p.z) };
    };
    if (S.coordSystem != L.coordSystem || DiffersByMore(S.coordSystemOffset, L.coordSystemOffset, 1e-100)
        || Differs(S.coordSystemRotation, L.coordSystemRotation))
        if (const int rc = Setter(CmdCoordinateSystem, S.coordSystem)) return rc;
    if (S.latheMode != L.latheMode)
        if (const int rc = Setter(CmdSetLatheMode, S.latheMode)) return rc;
    if (DiffersByMore(S.axisOffset, L.axisOffset, 0.0))
    {
        InterpCommand c = Command(CmdAxisOffset, line);
        c.axes = S.axisOffset;
        lookup.ToProgramUnits(c.axes);
        if (const int rc = Run(c)) return rc;
    }
    if (Differs(S.scaleFactor, L.scaleFactor) || Differs(S.scaleCentre, L.scaleCentre))
    {
        InterpCommand c = Command(CmdAxisScale, line);
        c.p[0] = programUnits(S.scaleCentre);
        c.p[1] = S.scaleFactor;
        if (const int rc = Run(c)) return rc;
    }
    if (Differs(S.rotationAngle, L.rotationAngle) || Differs(S.rotationCentre, L.rotationCentre))
    {
        InterpCommand c = Command(CmdAxisRotation, line);
        c.p[0] = programUnits(S.rotationCentre);
        c.d[0] = S.rotationAngle;
        if (const int rc = Run(c)) return rc;
    }
    if (S.toolCompMode != L.toolCompMode || !(S.toolCompDiameter == L.toolCompDiameter))
    {
        InterpCommand c = Command(CmdToolCompensation, line);
        c.i[0] = S.toolCompMode;
        c.d[0] = lookup.ToProgramUnits(S.toolCompDiameter);
        if (const int rc = Run(c)) return rc;
    }
    L.camTolerance = S.camTolerance;
    if (S.blendMode == L.blendMode && !Differs(S.blendTolerance, L.blendTolerance)) return 0;
    InterpCommand c = Command(CmdBlendMode, line);
    c.i[0] = S.blendMode;
    c.d[0] = lookup.ToProgramUnits(S.blendTolerance);
    c.d[1] = std::isfinite(S.camTolerance) ? lookup.ToProgramUnits(S.camTolerance) : AxisVec::Nan();
    return Run(c);
}

void FlowExec::RestoreAfterEarlyEnd(const ModalState& target, const ModalState& executed)
{
    ModalState& m = state.modal;
    const ModalState now = m;
    m = target;
    m.spindle = executed.spindle;
    m.mist = executed.mist;
    m.flood = executed.flood;
    m.output = executed.output;
    std::copy(std::begin(executed.pwmOn), std::end(executed.pwmOn), std::begin(m.pwmOn));
    std::copy(std::begin(executed.pwmFirst), std::end(executed.pwmFirst), std::begin(m.pwmFirst));
    std::copy(std::begin(executed.pwmSecond), std::end(executed.pwmSecond), std::begin(m.pwmSecond));
    m.home1 = executed.home1;
    m.home2 = executed.home2;
    m.workOffsetUnreadable = now.workOffsetUnreadable;
    m.workOffsetUnreadableLine = now.workOffsetUnreadableLine;
    // The tables hold what the lines the machine executed left in them (and
    // what the operator wrote meanwhile); the system's offsets and the
    // tools' values are the tables', only the choices are the state's own.
    if (const CoordSystemEntry* e = setup.coordSystems.GetEntry(m.coordSystem))
    {
        m.coordSystemOffset = e->offset;
        m.coordSystemRotation = e->R;
    }
    machine.TakeToolValues(executed.selectedTool, m.selectedTool, m.selectedToolDiameter, m.selectedToolOffset);
    machine.TakeToolValues(executed.currentTool, m.currentTool, m.currentToolDiameter, m.currentToolOffset);
    machine.RefreshWorkPosition();
}

EarlyEndSave FlowExec::SaveAfterEarlyEnd()
{
    if (!state.endSaved) return {};
    const std::vector<UnsavedFile> unsaved = WriteTablesAndParameters();
    EarlyEndSave result;
    result.stale = UnableToSave(unsaved, state.endWritten);
    result.unwritten = UnableToSave(unsaved, ~state.endWritten);
    return result;
}
}
