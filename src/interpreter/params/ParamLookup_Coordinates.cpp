// Program (work) coordinates and machine coordinates. From program to machine:
// tool, work and axis offsets are added; X, Y, Z are scaled about the scale
// centre and rotated in the active plane about the rotation centre (both
// centres move with the offsets); the coordinate system turns X, Y about the
// machine origin and adds its offsets; the program transformation maps the
// result. MachineToWork undoes each step in the reverse order.
#include "interpreter/params/ParamLookup.h"
#include "core/Axis.h"
#include "core/Units.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/geometry/ProgramTransform.h"
#include <cfloat>
#include <cmath>
#include <emmintrin.h>

namespace
{
double OrDefault(double v, double fallback) { return AxisVec::IsSetValue(v) ? v : fallback; }

// The frame of the modal state: offsets sum S (X, Y, Z), scale centre Cs and
// factors Fs, rotation centre Cr, and whether the two rotations act.
struct Frame
{
    Point3 scaleCentre, factors, rotationCentre;
    double angle, systemAngle;
    bool rotation, systemRotation;
    int plane;

    explicit Frame(const ModalState& m)
    {
        const double* t = m.toolOffset.axis;
        const double* w = m.workOffset.axis;
        const double* a = m.axisOffset.axis;
        const Point3 s{ t[0] + w[0] + a[0], t[1] + w[1] + a[1], t[2] + w[2] + a[2] };
        scaleCentre.Set(OrDefault(m.scaleCentre.x, 0.0), OrDefault(m.scaleCentre.y, 0.0), OrDefault(m.scaleCentre.z, 0.0)).Add(s);
        factors.Set(OrDefault(m.scaleFactor.x, 1.0), OrDefault(m.scaleFactor.y, 1.0), OrDefault(m.scaleFactor.z, 1.0));
        angle = m.rotationAngle;
        systemAngle = m.coordSystemRotation;
        rotation = std::fabs(angle) >= 1e-13;
        // Only a rotation reads its centre.
        if (rotation)
            rotationCentre.Set(OrDefault(m.rotationCentre.x, 0.0), OrDefault(m.rotationCentre.y, 0.0),
                               OrDefault(m.rotationCentre.z, 0.0)).Add(s);
        else
            rotationCentre = s;
        systemRotation = std::fabs(systemAngle) >= 1e-13;
        plane = m.plane;
    }

    // A factor of 1 is left out: multiplying or dividing by it changes no
    // bit, and nearly every move is unscaled.
    void Scale(AxisVec& v) const
    {
        for (int k = 0; k < 3; ++k)
        {
            const double d = v.axis[k] - scaleCentre.Get(k);
            v.axis[k] = (factors.Get(k) == 1.0 ? d : d * factors.Get(k)) + scaleCentre.Get(k);
        }
    }
    void Unscale(AxisVec& v) const
    {
        for (int k = 0; k < 3; ++k)
        {
            const double d = v.axis[k] - scaleCentre.Get(k);
            v.axis[k] = (factors.Get(k) == 1.0 ? d : d / factors.Get(k)) + scaleCentre.Get(k);
        }
    }
    void Rotate(AxisVec& v, double sign) const
    {
        if (!rotation) return;
        Point3 p{ v.axis[0], v.axis[1], v.axis[2] };
        ParamLookup::RotateInPlane(plane, p, rotationCentre, sign * angle);
        v.axis[0] = p.x;
        v.axis[1] = p.y;
        v.axis[2] = p.z;
    }
    void TurnSystem(AxisVec& v, double sign) const
    {
        if (systemRotation) v.RotateXY(sign * systemAngle * Units::RadPerDeg);
    }

    /// The linear part of ToMachine (scale, rotations; no centres, no offsets)
    /// applied to a change of position.
    void Linear(AxisVec& d) const
    {
        for (int k = 0; k < 3; ++k)
            if (factors.Get(k) != 1.0) d.axis[k] *= factors.Get(k);
        if (rotation)
        {
            Point3 p{ d.axis[0], d.axis[1], d.axis[2] };
            ParamLookup::RotateInPlane(plane, p, Point3{ 0.0, 0.0, 0.0 }, angle);
            d.axis[0] = p.x;
            d.axis[1] = p.y;
            d.axis[2] = p.z;
        }
        TurnSystem(d, 1.0);
    }

    /// The program side (offsets included, before scaling) to machine space.
    void ToMachine(AxisVec& v, const ModalState& m) const
    {
        Scale(v);
        Rotate(v, 1.0);
        TurnSystem(v, 1.0);
        v.Add(m.coordSystemOffset);
    }
    /// Machine space back to the program side, before the axis offsets.
    void FromMachine(AxisVec& v, const ModalState& m) const
    {
        v.Subtract(m.coordSystemOffset);
        TurnSystem(v, -1.0);
        Rotate(v, -1.0);
        Unscale(v);
    }
};

bool TransformOn(const ModalState& m) { return m.transformEnabled == 1; }

/// No rotation and no scale factor other than 1: UnturnedMoveTarget's frame.
bool IsUnturned(const ModalState& m)
{
    return !(std::fabs(m.rotationAngle) >= 1e-13) && !(std::fabs(m.coordSystemRotation) >= 1e-13)
        && OrDefault(m.scaleFactor.x, 1.0) == 1.0 && OrDefault(m.scaleFactor.y, 1.0) == 1.0
        && OrDefault(m.scaleFactor.z, 1.0) == 1.0;
}

/// The change of X, Y, Z on the program side carried through the 3x3 block
/// of the transformation's matrix (`apply`), or left as it is. A unit matrix
/// is summed as the general product sums its rows: the products with 0 stay
/// (NaN for an infinite change, and -0 + 0 is 0). In scalars: a vector
/// written piecewise and read whole stalls the store forwarding of every move.
__attribute__((always_inline)) inline void ForwardChange(bool apply, bool unit, const Matrix4& forward, double c0,
                                                         double c1, double c2, double (&moved)[3])
{
    moved[0] = c0;
    moved[1] = c1;
    moved[2] = c2;
    if (apply && unit)
    {
        moved[0] = c0 + 0.0 * c1 + 0.0 * c2;
        moved[1] = 0.0 * c0 + c1 + 0.0 * c2;
        moved[2] = 0.0 * c0 + 0.0 * c1 + c2;
    }
    else if (apply)
        for (int r = 0; r < 3; ++r)
            moved[r] = forward.At(r, 0) * c0 + forward.At(r, 1) * c1 + forward.At(r, 2) * c2;
}

/// ComputeMoveTarget's last step for a scaled or rotated frame (or without
/// the transformation), out of line: the usual frame's way stays short.
__attribute__((noinline)) void TurnedMoveTarget(const ModalState& m, const ProgramTransform& transform,
                                                const AxisVec& machinePosition, const AxisVec& workPosition,
                                                const AxisVec& w, bool applyTransform, AxisVec& machineTarget,
                                                AxisVec& workTarget)
{
    workTarget = w;
    workTarget.FillUnset(workPosition);
    // The current machine position taken back to the program side (offsets
    // included); the named axes' change there, carried forward through the
    // linear part of every step, is added to the machine position. The chain
    // is affine, so this is the target; an axis the line does not name
    // changes by exactly 0 and keeps its machine coordinate bit for bit
    // (recomputing it through the inverse and forward chain would let it
    // drift by rounding on every move).
    const Frame frame(m);
    const bool transformOn = TransformOn(m);
    Matrix4 forward;
    bool unit = true;
    AxisVec side = transformOn ? transform.InverseAndForward(machinePosition, forward, unit) : machinePosition;
    const AxisVec targetBase = transformOn && !applyTransform ? side : machinePosition;
    frame.FromMachine(side, m);
    AxisVec change;
    for (int i = 0; i < 9; ++i)
        change.axis[i] = AxisVec::IsSetValue(w.axis[i])
            ? w.axis[i] + m.toolOffset.axis[i] + m.workOffset.axis[i] + m.axisOffset.axis[i] - side.axis[i]
            : 0.0;
    frame.Linear(change);
    double moved[3];
    ForwardChange(transformOn && applyTransform, unit, forward, change.axis[0], change.axis[1], change.axis[2], moved);
    for (int i = 0; i < 3; ++i) machineTarget.axis[i] = targetBase.axis[i] + moved[i];
    for (int i = 3; i < 9; ++i) machineTarget.axis[i] = targetBase.axis[i] + change.axis[i];
}

}

void ParamLookup::RotateInPlane(int plane, Point3& p, const Point3& c, double angle)
{
    const double cs = std::cos(angle * Units::RadPerDeg), sn = std::sin(angle * Units::RadPerDeg);
    const double dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    if (plane == 1)
    {
        p.y = c.y + dy * cs - dz * sn;
        p.z = c.z + dz * cs + dy * sn;
    }
    else if (plane == 2)
    {
        p.z = c.z + dz * cs - dx * sn;
        p.x = c.x + dx * cs + dz * sn;
    }
    else
    {
        p.x = c.x + dx * cs - dy * sn;
        p.y = c.y + dy * cs + dx * sn;
    }
}

int ParamLookup::WorkToMachine(const AxisVec& work, AxisVec& machine, bool applyTransform) const
{
    const ModalState& m = ctx.state.modal;
    AxisVec v = work;
    v.Add(m.toolOffset).Add(m.workOffset).Add(m.axisOffset);
    Frame(m).ToMachine(v, m);
    if (applyTransform && TransformOn(m)) v = ctx.transform.Forward(v);
    machine = v;
    return 0;
}

int ParamLookup::MachineToWork(const AxisVec& machine, AxisVec& work, bool applyTransform) const
{
    MachineToWorkOf(ctx.state.modal, ctx.transform, machine, work, applyTransform);
    return 0;
}

void ParamLookup::MachineToWorkOf(const ModalState& m, const ProgramTransform& transform, const AxisVec& machine,
                                  AxisVec& work, bool applyTransform)
{
    AxisVec v = machine;
    if (applyTransform && TransformOn(m)) v = transform.Inverse(v);
    Frame(m).FromMachine(v, m);
    v.Subtract(m.axisOffset).Subtract(m.workOffset).Subtract(m.toolOffset);
    work = v;
}

AxisVec ParamLookup::WorkToMachine(const AxisVec& work) const
{
    AxisVec machine;
    WorkToMachine(work, machine, true);
    return machine;
}

AxisVec ParamLookup::MachineToWork(const AxisVec& machine) const
{
    AxisVec work;
    MachineToWork(machine, work, true);
    return work;
}

int ParamLookup::ComputeMoveTarget(const AxisVec& machinePosition, const AxisVec& workPosition, const AxisVec& words,
                                   double polarAngle, double polarDistance, AxisVec& machineTarget,
                                   AxisVec& workTarget, bool machineCoordinates, bool applyTransform, int incremental,
                                   int incrementalABC) const
{
    const ModalState& m = ctx.state.modal;
    if (incremental == -1) incremental = m.distanceMode;
    if (incrementalABC == -1) incrementalABC = m.distanceModeABC;
    // Nearly every move: millimetres, absolute, no polar or diameter words,
    // program coordinates in the usual frame. The words are then final.
    if (!Units::IsInch(m.units) && incremental == 0 && incrementalABC == 0 && !machineCoordinates && m.latheMode == 0
        && !AxisVec::IsSetValue(polarAngle) && !AxisVec::IsSetValue(polarDistance) && applyTransform
        && IsUnturned(m))
    {
        UnturnedMoveTarget(machinePosition, workPosition, words, machineTarget, workTarget);
        return 0;
    }
    AxisVec w = words;
    if (Units::IsInch(m.units))
    {
        for (int i = 0; i < Axis::Count; ++i)
            if (Axis::IsLinear(i)) w.axis[i] = Units::InchToMm(w.axis[i]);
        polarDistance = Units::InchToMm(polarDistance);
    }
    const AxisVec& base = machineCoordinates ? machinePosition : workPosition;
    if (!machineCoordinates && m.latheMode != 0) w.axis[0] /= 2.0;
    if (incremental != 0 || incrementalABC != 0)
        for (int i = 0; i < 9; ++i)
        {
            if ((Axis::IsRotary(i) ? incrementalABC : incremental) != 0 && AxisVec::IsSetValue(w.axis[i])) w.axis[i] += base.axis[i];
        }
    if (AxisVec::IsSetValue(polarAngle) || AxisVec::IsSetValue(polarDistance))
        if (const int rc = ApplyPolarWords(w, base, polarAngle, polarDistance, incremental != 0)) return rc;

    if (machineCoordinates)
    {
        machineTarget = w;
        machineTarget.FillUnset(machinePosition);
        return MachineToWork(machineTarget, workTarget, true);
    }
    if (applyTransform && IsUnturned(m))
    {
        UnturnedMoveTarget(machinePosition, workPosition, w, machineTarget, workTarget);
        return 0;
    }
    TurnedMoveTarget(m, ctx.transform, machinePosition, workPosition, w, applyTransform, machineTarget, workTarget);
    return 0;
}

// The way below for nearly every move: no scale factor other than 1, no
// rotation, the transformation applied. Each step is the general one with
// its neutral parts left out (a factor of 1 and a turn by nothing change no
// bit there either), the same operations in the same order. An axis the
// words do not name changes by 0 whatever the machine position gives back on
// the program side, so that side is worked out only for the named ones.
// Inline in ComputeMoveTarget, its one caller: a call per move shows.
inline __attribute__((always_inline)) void
ParamLookup::UnturnedMoveTarget(const AxisVec& machinePosition, const AxisVec& workPosition, const AxisVec& w,
                                AxisVec& machineTarget, AxisVec& workTarget) const
{
    const ModalState& m = ctx.state.modal;
    const double* t = m.toolOffset.axis;
    const double* wo = m.workOffset.axis;
    const double* ao = m.axisOffset.axis;
    const double* cso = m.coordSystemOffset.axis;
    const double* mp = machinePosition.axis;
    const bool transformOn = TransformOn(m);
    bool unit = true;
    Matrix4 forward;
    // X, Y, Z of the machine position through the inverse transformation.
    double side[3] = { mp[0], mp[1], mp[2] };
    if (transformOn && ctx.transform.IsIdentity())
    {
        // ProgramTransform::ApplyUnit: for finite X, Y, Z its sums with the
        // products by 0 and the added 0 give each value itself, -0 made +0,
        // which is what adding 0 alone does.
        if (AxisVec::IsSetValue(mp[0]) && AxisVec::IsSetValue(mp[1]) && AxisVec::IsSetValue(mp[2]))
            for (int i = 0; i < 3; ++i) side[i] = mp[i] + 0.0;
        else
            side[0] = side[1] = side[2] = AxisVec::Nan();
    }
    else if (transformOn)
    {
        const AxisVec inverse = ctx.transform.InverseAndForward(machinePosition, forward, unit);
        for (int i = 0; i < 3; ++i) side[i] = inverse.axis[i];
    }
    const double centreAt[3] = { OrDefault(m.scaleCentre.x, 0.0), OrDefault(m.scaleCentre.y, 0.0),
                                 OrDefault(m.scaleCentre.z, 0.0) };
    // Per axis, unrolled so that the values stay in registers (an array
    // written piecewise and read back in pairs waits for the stores).
    auto axisChange = [&](int i) {
        const double word = w.axis[i];
        if (!AxisVec::IsSetValue(word))
        {
            workTarget.axis[i] = workPosition.axis[i];
            return 0.0;
        }
        workTarget.axis[i] = word;
        // The machine position back on the program side: the coordinate
        // system's offset taken off, then X, Y, Z unscaled about the scale
        // centre (which moves with the offsets).
        double v = (i < 3 ? side[i] : mp[i]) - cso[i];
        if (i < 3)
        {
            const double centre = centreAt[i] + (t[i] + wo[i] + ao[i]);
            v = (v - centre) + centre;
        }
        return word + t[i] + wo[i] + ao[i] - v;
    };
    const double c0 = axisChange(0), c1 = axisChange(1), c2 = axisChange(2);
    double moved[3];
    ForwardChange(transformOn, unit, forward, c0, c1, c2, moved);
    const double target[3] = { mp[0] + moved[0], mp[1] + moved[1], mp[2] + moved[2] };
    for (int i = 0; i < 3; ++i) machineTarget.axis[i] = target[i];
    // A to W, which nearly every line leaves out: each then changes by 0, so
    // its target is the machine coordinate plus 0, in pairs.
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d largest = _mm_set1_pd(DBL_MAX);
    __m128d given = _mm_setzero_pd();
    for (int i = 3; i < 9; i += 2)
        given = _mm_or_pd(given, _mm_cmple_pd(_mm_and_pd(_mm_loadu_pd(w.axis + i), magnitude), largest));
    if (_mm_movemask_pd(given) == 0)
    {
        for (int i = 3; i < 9; i += 2)
        {
            _mm_storeu_pd(workTarget.axis + i, _mm_loadu_pd(workPosition.axis + i));
            _mm_storeu_pd(machineTarget.axis + i, _mm_add_pd(_mm_loadu_pd(mp + i), _mm_setzero_pd()));
        }
        return;
    }
#pragma GCC unroll 6
    for (int i = 3; i < 9; ++i)
    {
        const double value = mp[i] + axisChange(i);
        machineTarget.axis[i] = value;
    }
}

int ParamLookup::GetCoordSystemOrigin(AxisVec& origin, double& angle) const
{
    const ModalState& m = ctx.state.modal;
    origin = m.coordSystemOffset;
    angle = m.coordSystemRotation;
    return 0;
}

int ParamLookup::GetWorkOrigin(AxisVec& origin, double& angle) const
{
    WorkOriginOf(ctx.state.modal, origin, angle);
    return 0;
}

void ParamLookup::WorkOriginOf(const ModalState& modal, AxisVec& origin, double& angle)
{
    // Program zero without the tool offsets: the frame is built with them
    // left out, so its centres move with the work and axis offsets only.
    ModalState m = modal;
    m.toolOffset.Clear();
    AxisVec v = m.workOffset;
    v.Add(m.axisOffset);
    Frame(m).ToMachine(v, m);
    origin = v;
    angle = m.coordSystemRotation + m.rotationAngle;
}
