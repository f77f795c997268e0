/*
 * Flattens everything that places a program's coordinates into one list of 64-bit patterns, so
 * that equality is a plain vector comparison. Of pushes the modal values, both tables, the matrix
 * and the warp grid in a fixed order through Add, which normalises each number. Values carry no
 * labels: only their order tells them apart.
 */
#include "interpreter/state/OffsetsInForce.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/state/ModalState.h"
#include "interpreter/geometry/ProgramTransform.h"
#include <cmath>
#include <cstring>

void OffsetsInForce::Add(double v)
{
    // Bit patterns, made canonical: a NaN is "none" whatever its payload, and
    // a -0 left by a subtraction places nothing differently from +0.
    if (std::isnan(v)) v = AxisVec::Nan();
    else if (v == 0.0) v = 0.0;
    uint64_t bits;
    // Kept as bits because a NaN double never equals itself: two identical states with an unset
    // axis would compare unequal.
    std::memcpy(&bits, &v, sizeof(bits));
    values.push_back(bits);
}

void OffsetsInForce::Add(const double* v, int n)
{
    for (int i = 0; i < n; ++i) Add(v[i]);
}

OffsetsInForce OffsetsInForce::Of(const ModalState& m, const InterpSetup& setup, const ProgramTransform& transform)
{
    OffsetsInForce o;
    o.values.reserve(8192);
    o.Add(m.coordSystem);
    o.Add(m.coordSystemOffset.axis, 9);
    o.Add(m.coordSystemRotation);
    o.Add(m.workOffset.axis, 9);
    o.Add(m.axisOffset.axis, 9);
    o.Add(m.toolOffset.axis, 9);
    o.Add(m.toolOffsetMode);
    o.Add(m.currentTool);
    o.Add(m.currentToolOffset.axis, 9);
    o.Add(m.scaleCentre.x);
    o.Add(m.scaleCentre.y);
    o.Add(m.scaleCentre.z);
    o.Add(m.scaleFactor.x);
    o.Add(m.scaleFactor.y);
    o.Add(m.scaleFactor.z);
    o.Add(m.rotationCentre.x);
    o.Add(m.rotationCentre.y);
    o.Add(m.rotationCentre.z);
    o.Add(m.rotationAngle);
    o.Add(m.transformEnabled);
    o.Add(m.warpEnabled);
    // A missing entry adds nothing, so each present one leads with its number to show whose
    // offsets follow.
    for (int n = 1; n <= CoordSystemTable::systemCount; ++n)
        if (const CoordSystemEntry* e = setup.coordSystems.GetEntry(n))
        {
            o.Add(e->number);
            o.Add(e->offset.axis, 9);
            o.Add(e->R);
        }
    for (int n = 0; n < ToolTable::toolCount; ++n)
        if (const ToolTableEntry* e = setup.tools.GetEntry(n))
        {
            o.Add(e->number);
            o.Add(e->offset.axis, 9);
            o.Add(e->D);
        }
    o.Add(transform.GetMatrix().m, 16);
    o.Add(transform.GetAxisMode());
    const int warpPoints = transform.GetWarpPointCount();
    // The count goes first: no points add one value, two points add 1 + 18.
    o.Add(warpPoints);
    for (int i = 0; i < warpPoints; ++i) o.Add(transform.GetWarpPoint(i).axis, 9);
    return o;
}
