// Program (work) coordinates and machine coordinates. From program to machine:
// tool, work and axis offsets are added; X, Y, Z are scaled about the scale
// centre and rotated in the active plane about the rotation centre (both
// centres move with the offsets); the coordinate system turns X, Y about the
// machine origin and adds its offsets; the program transformation maps the
// result. MachineToWork undoes each step in the reverse order.
#include "interpreter/ParamLookup.h"
#include "interpreter/InterpCls.h"
#include <cmath>

namespace
{
constexpr double degrees = 3.141592653589793 / 180.0;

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
        rotationCentre.Set(OrDefault(m.rotationCentre.x, 0.0), OrDefault(m.rotationCentre.y, 0.0),
                           OrDefault(m.rotationCentre.z, 0.0)).Add(s);
        angle = m.rotationAngle;
        systemAngle = m.coordSystemRotation;
        rotation = std::fabs(angle) >= 1e-13;
        systemRotation = std::fabs(systemAngle) >= 1e-13;
        plane = m.plane;
    }

    void Scale(AxisVec& v) const
    {
        for (int k = 0; k < 3; ++k)
            v.axis[k] = (v.axis[k] - scaleCentre.Get(k)) * factors.Get(k) + scaleCentre.Get(k);
    }
    void Unscale(AxisVec& v) const
    {
        for (int k = 0; k < 3; ++k)
            v.axis[k] = (v.axis[k] - scaleCentre.Get(k)) / factors.Get(k) + scaleCentre.Get(k);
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
        if (systemRotation) v.RotateXY(sign * systemAngle * degrees);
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
}

void ParamLookup::RotateInPlane(int plane, Point3& p, const Point3& c, double angle)
{
    const double cs = std::cos(angle * degrees), sn = std::sin(angle * degrees);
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
    const ModalState& m = owner->state.modal;
    AxisVec v = work;
    v.Add(m.toolOffset).Add(m.workOffset).Add(m.axisOffset);
    Frame(m).ToMachine(v, m);
    if (applyTransform && TransformOn(m)) v = owner->transform.Forward(v);
    machine = v;
    return 0;
}

int ParamLookup::MachineToWork(const AxisVec& machine, AxisVec& work, bool applyTransform) const
{
    const ModalState& m = owner->state.modal;
    AxisVec v = machine;
    if (applyTransform && TransformOn(m)) v = owner->transform.Inverse(v);
    Frame(m).FromMachine(v, m);
    v.Subtract(m.axisOffset).Subtract(m.workOffset).Subtract(m.toolOffset);
    work = v;
    return 0;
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
    const ModalState& m = owner->state.modal;
    if (incremental == -1) incremental = m.distanceMode;
    if (incrementalABC == -1) incrementalABC = m.distanceModeABC;
    AxisVec w = words;
    if (m.units == 1)
    {
        for (int i : { 0, 1, 2, 6, 7, 8 }) w.axis[i] *= 25.4;
        polarDistance *= 25.4;
    }
    const AxisVec& base = machineCoordinates ? machinePosition : workPosition;
    if (!machineCoordinates && m.latheMode != 0) w.axis[0] /= 2.0;
    for (int i = 0; i < 9; ++i)
    {
        const bool rotary = i >= 3 && i <= 5;
        if ((rotary ? incrementalABC : incremental) != 0 && AxisVec::IsSetValue(w.axis[i])) w.axis[i] += base.axis[i];
    }
    if (AxisVec::IsSetValue(polarAngle) || AxisVec::IsSetValue(polarDistance))
        if (const int rc = ApplyPolarWords(w, base, polarAngle, polarDistance, incremental != 0)) return rc;

    if (machineCoordinates)
    {
        machineTarget = w;
        machineTarget.FillUnset(machinePosition);
        return MachineToWork(machineTarget, workTarget, true);
    }
    workTarget = w;
    workTarget.FillUnset(workPosition);

    // From the current machine position back to the program side, so that an
    // axis the line does not name keeps its machine coordinate exactly.
    const Frame frame(m);
    AxisVec v = machinePosition;
    if (TransformOn(m)) v = owner->transform.Inverse(v);
    frame.FromMachine(v, m);
    v.Subtract(m.axisOffset);
    for (int i = 0; i < 9; ++i)
        if (AxisVec::IsSetValue(w.axis[i])) v.axis[i] = w.axis[i] + m.toolOffset.axis[i];
    for (int i = 0; i < 9; ++i)
        if (AxisVec::IsSetValue(w.axis[i])) v.axis[i] += m.workOffset.axis[i];
    v.Add(m.axisOffset);
    frame.ToMachine(v, m);
    if (applyTransform && TransformOn(m)) v = owner->transform.Forward(v);
    machineTarget = v;
    return 0;
}

int ParamLookup::GetCoordSystemOrigin(AxisVec& origin, double& angle) const
{
    const ModalState& m = owner->state.modal;
    origin = m.coordSystemOffset;
    angle = m.coordSystemRotation;
    return 0;
}

int ParamLookup::GetWorkOrigin(AxisVec& origin, double& angle) const
{
    // Program zero without the tool offsets: the frame is built with them
    // left out, so its centres move with the work and axis offsets only.
    ModalState m = owner->state.modal;
    m.toolOffset.Clear();
    AxisVec v = m.workOffset;
    v.Add(m.axisOffset);
    Frame(m).ToMachine(v, m);
    origin = v;
    angle = m.coordSystemRotation + m.rotationAngle;
    return 0;
}
