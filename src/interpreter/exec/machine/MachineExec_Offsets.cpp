// Handlers that change the frames in which program coordinates become machine
// coordinates (coordinate system, work, tool and axis offsets, scaling,
// rotation, transformation) and the tables and positions written by G10. They
// only store values; the conversions read them. A change of frame ends with a
// synchronisation record so that the planner stops before it applies, and the
// program position is recomputed from the unchanged machine position.
#include "interpreter/exec/machine/MachineExec.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/geometry/CoordinateRange.h"
#include "core/Axis.h"
#include <cmath>

namespace Interpreter
{
namespace
{
bool Given(double v) { return AxisVec::IsSetValue(v); }

unsigned GivenAxes(const AxisVec& words)
{
    unsigned mask = 0;
    for (int i = 0; i < 9; ++i)
        if (Given(words.axis[i])) mask |= 1u << i;
    return mask;
}
}

int MachineExec::InRange(const char* handler, bool offset, const AxisVec& v, unsigned mask)
{
    const int axis = CoordinateRange::FirstOutside(v.axis, 9, mask);
    if (axis < 0) return 0;
    const char letter[2] = { Axis::Letters[axis], 0 };
    if (offset) return errors.SetError(1, handler, true, "Offset out of range on axis %s", letter);
    return errors.SetError(1, handler, true, "Position out of range on axis %s", letter);
}

/// Linear axes (X, Y, Z, U, V, W) from program units to millimetres; A, B, C
/// are degrees and stay.
static AxisVec LinearToMm(const ParamLookup& lookup, const AxisVec& v)
{
    AxisVec mm = v;
    for (int i = 0; i < 9; ++i)
        if (Axis::IsLinear(i)) mm.axis[i] = lookup.FromProgramUnits(v.axis[i]);
    return mm;
}

/// A centre given as X, Y, Z, in millimetres, as the first three axes.
static AxisVec CentreInMm(const ParamLookup& lookup, const Point3& c)
{
    AxisVec v;
    v.SetAllNaN();
    for (int k = 0; k < 3; ++k) v.axis[k] = lookup.FromProgramUnits(c.Get(k));
    return v;
}

void MachineExec::RefreshWorkPosition()
{
    InterpState& st = state;
    lookup.MachineToWork(st.MachinePosition, st.WorkPosition, true);
}

int MachineExec::CoordSystemReadable(const char* handler, int n)
{
    const KeptTableLines::Line* l = setup.coordSystems.Unreadable(n);
    if (l == nullptr) return 0;
    return errors.SetError(1, handler, true, "Coordinate system %d: line %d of the coordinate system file can not be read: %s",
                           n, l->number, ShortLineText(l->text).c_str());
}

int MachineExec::OffsetsReadable(const char* handler)
{
    const ModalState& m = state.modal;
    if (const int rc = CoordSystemReadable(handler, m.coordSystem)) return rc;
    if (m.workOffsetUnreadable != 0)
        return errors.SetError(1, handler, true, "Work offset: line %d of the parameter file can not be read",
                               m.workOffsetUnreadableLine);
    return 0;
}

int MachineExec::Cmd_CoordinateSystem(int line, int number)
{
    ModalState& m = state.modal;
    if (number < 1 || number > 300)
        return errors.SetError(1, "Cmd_CoordinateSystem", true, "Coordinate system number is not valid");
    const CoordSystemEntry* e = setup.coordSystems.GetEntry(number);
    if (e == nullptr) return errors.SetError(1, "Cmd_CoordinateSystem", true, "Unexpected");
    if (const int rc = CoordSystemReadable("Cmd_CoordinateSystem", number)) return rc;
    m.coordSystem = number;
    m.coordSystemOffset = e->offset;
    m.coordSystemRotation = e->R;
    RefreshWorkPosition();
    return Pass("Cmd_CoordinateSystem", StopAndSync(line));
}

int MachineExec::Cmd_WorkOffset(int line, const AxisVec& words, bool cancel, bool machine)
{
    InterpState& st = state;
    AxisVec offset = st.modal.workOffset;
    const AxisVec mm = LinearToMm(lookup, words);
    if (cancel)
    {
        if (AxisVec::AnyFinite(&words))
            offset.CopyFinite(mm);
        else
            offset.Clear();
    }
    else
    {
        AxisVec current, target = mm;
        lookup.MachineToWork(st.MachinePosition, current, true);
        if (machine)
        {
            // The words are machine coordinates: where they lie in program
            // coordinates decides the new offsets.
            target.FillUnset(st.MachinePosition);
            lookup.MachineToWork(target, target, true);
        }
        for (int i = 0; i < 9; ++i)
            if (Given(words.axis[i])) offset.axis[i] = current.axis[i] + offset.axis[i] - target.axis[i];
    }
    if (const int rc = InRange("Cmd_WorkOffset", true, offset, GivenAxes(words))) return rc;
    st.modal.workOffset = offset;
    // The axes set here have a value again (the new one does not depend on
    // the old).
    const bool all = cancel && !AxisVec::AnyFinite(&words);
    for (int i = 0; i < 9; ++i)
        if (all || Given(words.axis[i])) st.modal.workOffsetUnreadable &= ~(1u << i);
    RefreshWorkPosition();
    return Pass("Cmd_WorkOffset", StopAndSync(line));
}

int MachineExec::Cmd_ToolOffset(int line, const AxisVec& offsets)
{
    const AxisVec mm = LinearToMm(lookup, offsets);
    if (const int rc = InRange("Cmd_ToolOffset", true, mm, GivenAxes(mm))) return rc;
    state.modal.toolOffset.CopyFinite(mm);
    RefreshWorkPosition();
    return Pass("Cmd_ToolOffset", StopAndSync(line));
}

int MachineExec::Cmd_AxisOffset(int line, const AxisVec& offsets)
{
    const AxisVec mm = LinearToMm(lookup, offsets);
    if (const int rc = InRange("Cmd_AxisOffset", true, mm, GivenAxes(mm))) return rc;
    state.modal.axisOffset.CopyFinite(mm);
    RefreshWorkPosition();
    return Pass("Cmd_AxisOffset", StopAndSync(line));
}

int MachineExec::Cmd_AxisScale(int line, const Point3& centre, const Point3& factors)
{
    // A factor of 0 folds every move onto the centre and cannot be undone by
    // the conversion back to program coordinates; one past the coordinate
    // range carries every target past it.
    for (int k = 0; k < 3; ++k)
        if (!Given(factors.Get(k)) || factors.Get(k) == 0.0 || !CoordinateRange::Within(factors.Get(k)))
            return errors.SetError(1, "Cmd_AxisScale", true, "Scale factor is not valid");
    const ParamLookup& l = lookup;
    const AxisVec at = CentreInMm(lookup, centre);
    if (const int rc = InRange("Cmd_AxisScale", false, at, GivenAxes(at))) return rc;
    ModalState& m = state.modal;
    m.scaleFactor = factors;
    m.scaleCentre.Set(l.FromProgramUnits(centre.x), l.FromProgramUnits(centre.y), l.FromProgramUnits(centre.z));
    RefreshWorkPosition();
    return Pass("Cmd_AxisScale", StopAndSync(line));
}

int MachineExec::Cmd_AxisRotation(int line, const Point3& centre, double angle)
{
    const AxisVec at = CentreInMm(lookup, centre);
    if (const int rc = InRange("Cmd_AxisRotation", false, at, GivenAxes(at))) return rc;
    ModalState& m = state.modal;
    const ParamLookup& l = lookup;
    m.rotationAngle = angle;
    m.rotationCentre.Set(l.FromProgramUnits(centre.x), l.FromProgramUnits(centre.y), l.FromProgramUnits(centre.z));
    RefreshWorkPosition();
    return Pass("Cmd_AxisRotation", StopAndSync(line));
}

int MachineExec::Cmd_ToolCompensation(int, int side, double diameter)
{
    ModalState& m = state.modal;
    if (side == 0 || diameter == 0.0)
    {
        m.toolCompMode = 0;
        m.toolCompDiameter = 0.0;
        return 0;
    }
    // No part of the road offsets the path by the tool radius: accepted, the
    // part would be cut on the programmed line, off by the radius. Refused
    // before anything changes, so the modal state never shows a compensation
    // that is not applied.
    return errors.SetError(1, "Cmd_ToolCompensation", true,
                           "Cutter compensation (G41, G42) is not available: program the tool centre path, "
                           "or give a compensation diameter of 0");
}

int MachineExec::Cmd_Set_MachinePosition(int line, const AxisVec& positions)
{
    const AxisVec mm = LinearToMm(lookup, positions);
    MotionCmd::Data record;
    record.type = MotionCmd::SetPosition;
    record.line = line;
    record.setPosition.axisMask = 0;
    for (int i = 0; i < 9; ++i)
    {
        const bool given = Given(mm.axis[i]);
        if (given) record.setPosition.axisMask |= 1 << i;
        record.setPosition.positions[i] = given ? mm.axis[i] : 0.0;
    }
    return Pass("Cmd_Set_MachinePosition", emitter.MotionCmd_Process(record));
}

int MachineExec::Cmd_Set_ToolTable(int line, int tool, const AxisVec& offsets, double D, double I, double J)
{
    if (tool < 0 || tool > 300) return errors.SetError(1, "Cmd_Set_ToolTable", true, "Tool number is not valid");
    // The values a change keeps would be ones the file never gave.
    if (const int rc = ToolReadable("Cmd_Set_ToolTable", tool)) return rc;
    ToolTableEntry* e = setup.tools.GetEntry(tool);
    if (e == nullptr || (e->number != -1 && e->number != tool))
        return errors.SetError(1, "Cmd_Set_ToolTable", true, "Unexpected");
    if (const int rc = InRange("Cmd_Set_ToolTable", true, offsets, GivenAxes(offsets))) return rc;
    state.journal.Tool(tool, *e);
    e->number = tool;
    e->offset.CopyFinite(offsets);
    if (Given(D)) e->D = D;
    if (Given(I)) e->I = I;
    if (Given(J)) e->J = J;
    setup.toolTableChanged = true;
    ModalState& m = state.modal;
    if (m.currentTool == tool)
    {
        m.currentToolDiameter = e->D;
        m.currentToolOffset = e->offset;
    }
    if (m.selectedTool == tool)
    {
        m.selectedToolDiameter = e->D;
        m.selectedToolOffset = e->offset;
    }
    return Pass("Cmd_Set_ToolTable", StopAndSync(line));
}

int MachineExec::Cmd_Set_CoordinateSystem(int line, int number, const AxisVec& offsets, double R, bool replace)
{
    if (number < 1 || number > 300)
        return errors.SetError(1, "Cmd_Set_CoordinateSystem", true, "Coordinate system number is not valid");
    if (const int rc = CoordSystemReadable("Cmd_Set_CoordinateSystem", number)) return rc;
    CoordSystemEntry* e = setup.coordSystems.GetEntry(number);
    if (e == nullptr || (e->number != -1 && e->number != number))
        return errors.SetError(1, "Cmd_Set_CoordinateSystem", true, "Unexpected");
    const ModalState& m = state.modal;
    const AxisVec mm = LinearToMm(lookup, offsets);
    AxisVec next = e->offset;
    for (int i = 0; i < 9; ++i)
    {
        if (!Given(mm.axis[i])) continue;
        const bool add = !replace && (Axis::IsLinear(i) ? m.distanceMode : m.distanceModeABC) == 1;
        next.axis[i] = add ? next.axis[i] + mm.axis[i] : mm.axis[i];
    }
    if (const int rc = InRange("Cmd_Set_CoordinateSystem", true, next, GivenAxes(mm))) return rc;
    state.journal.CoordSystem(number, *e);
    e->number = number;
    e->offset = next;
    if (Given(R)) e->R = m.distanceMode == 1 ? e->R + R : R;
    setup.coordSystemsChanged = true;
    if (number == m.coordSystem) return Pass("Cmd_Set_CoordinateSystem", Cmd_CoordinateSystem(line, number));
    return Pass("Cmd_Set_CoordinateSystem", StopAndSync(line));
}

int MachineExec::Cmd_Set_Transformation(int, int, double a0, double b0, double c0, double a1, double b1, double c1)
{
    const double values[6] = { a0, b0, c0, a1, b1, c1 };
    int given = 0;
    for (double v : values) given += Given(v) ? 1 : 0;
    // No coefficient at all resets the map; a map missing some of its
    // coefficients is not what the line asked for, so it is refused rather
    // than replaced by the identity.
    if (given == 0) { a0 = 1; b0 = 0; c0 = 0; a1 = 0; b1 = 1; c1 = 0; }
    else if (given < 6)
        return errors.SetError(1, "Cmd_Set_Transformation", true, "Transformation is not valid");
    if (!transform.SetAffine(a0, b0, c0, a1, b1, c1))
        return errors.SetError(1, "Cmd_Set_Transformation", true, "Transformation is not valid");
    RefreshWorkPosition();
    return 0;
}

int MachineExec::Cmd_SetHome(int, int which, const AxisVec& words)
{
    InterpState& st = state;
    AxisVec home;
    if (AxisVec::AnyFinite(&words))
    {
        home = which == 2 ? st.modal.home2 : st.modal.home1;
        const AxisVec mm = LinearToMm(lookup, words);
        if (const int rc = InRange("Cmd_SetHome", false, mm, GivenAxes(mm))) return rc;
        home.CopyFinite(mm);
    }
    else
        home = st.MachinePosition;
    if (which == 1) st.modal.home1 = home;
    else if (which == 2) st.modal.home2 = home;
    return 0;
}
}
