// Polar words: "@" is a distance and "^" an angle (degrees) in the active
// plane, whose first and second axes are X, Y (XY), Y, Z (YZ) or Z, X (ZX).
// In polar mode (G16) the plane's own axis words are read as distance and
// angle instead.
#include "interpreter/params/ParamLookup.h"
#include "core/Axis.h"
#include "core/Units.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/ErrorRecorder.h"
#include <cmath>

namespace
{
void PlaneAxes(int plane, int& first, int& second)
{
    if (plane == 1) { first = 1; second = 2; }
    else if (plane == 2) { first = 2; second = 0; }
    else { first = 0; second = 1; }
}

bool Set(double v) { return AxisVec::IsSetValue(v); }
}

int ParamLookup::ApplyPolarWords(AxisVec& words, const AxisVec& base, double angle, double distance,
                                 bool incremental) const
{
    const ModalState& m = ctx.state.modal;
    int a1, a2;
    PlaneAxes(m.plane, a1, a2);
    const double first = base.axis[a1], second = base.axis[a2];
    const double radius = std::hypot(first, second);
    const double theta = std::atan2(second, first);
    double r, phi;
    if (!incremental)
    {
        if (Set(angle) && Set(distance)) { r = distance; phi = angle * Units::RadPerDeg; }
        else if (Set(angle)) { r = radius; phi = angle * Units::RadPerDeg; }
        else
        {
            if (first == 0.0 && second == 0.0)
            {
                ctx.errors.SetLineError("Polar angle is required if at origin");
                return 1;
            }
            r = distance;
            phi = theta;
        }
        words.axis[a1] = r * std::cos(phi);
        words.axis[a2] = r * std::sin(phi);
        return 0;
    }
    if (m.polarMode != 0)
    {
        if (!Set(angle))
        {
            ctx.errors.SetLineError(Set(distance) ? "Polar angle is required if at origin"
                                              : "Polar distance is required if at origin");
            return 1;
        }
        if (!Set(distance))
        {
            ctx.errors.SetLineError("Polar distance is required if at origin");
            return 1;
        }
        words.axis[a1] = first + distance * std::cos(angle * Units::RadPerDeg);
        words.axis[a2] = second + distance * std::sin(angle * Units::RadPerDeg);
        return 0;
    }
    // Relative to the base point about the program origin: a distance moves
    // it outwards, an angle turns it; with both it is turned, then moved out.
    r = radius + (Set(distance) ? distance : 0.0);
    phi = theta + (Set(angle) ? angle * Units::RadPerDeg : 0.0);
    words.axis[a1] = r * std::cos(phi);
    words.axis[a2] = r * std::sin(phi);
    return 0;
}

int ParamLookup::CheckPolarWords(const AxisVec& words, AxisVec& outWords, double& outAngle, double& outDistance,
                                 double polarAngle, double polarDistance) const
{
    const ModalState& m = ctx.state.modal;
    int a1, a2;
    PlaneAxes(m.plane, a1, a2);
    outWords = words;
    outAngle = polarAngle;
    outDistance = polarDistance;
    if (!Set(polarAngle) && !Set(polarDistance))
    {
        if (m.polarMode == 0) return 0;
        outDistance = words.axis[a1];
        outAngle = words.axis[a2];
        outWords.axis[a1] = AxisVec::Nan();
        outWords.axis[a2] = AxisVec::Nan();
        return 0;
    }
    for (int a : { a1, a2 })
        if (Set(outWords.axis[a]))
        {
            const char* const letter = Axis::LetterText(a);
            ctx.errors.SetLineError("Polar coordinates and %s word not allowed", letter);
            return 1;
        }
    return 0;
}
