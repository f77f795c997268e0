#pragma once
// Turns biarc geometry into moves: the target and centre words of each arc
// (or the target of a line) in program units, permuted into the active plane,
// handed to the move handlers through three hooks.
//
// The spline moves use it through an implementation whose MoveArc and
// MoveLine call the interpreter's arc and line handlers for the current line
// (with the line's machine flag) and whose Fail records the message with the
// interpreter's error recorder; the geometry and the word conversion live
// here so they can be tested without an interpreter.
//
// Plane coordinates: the plane's two axes come first (XY gives x = X, y = Y;
// YZ gives Y, Z; ZX gives Z, X); `plane` is 0 for XY, -1 for YZ and -2 for
// ZX, the code AxisVec::PermuteXYZ takes to put them back in X, Y, Z order.
// Points and tangents come in millimetres.

#include "core/Units.h"
#include "interpreter/geometry/Biarc.h"
#include "core/AxisVec.h"
#include "core/Point3.h"

class BiarcEmitter
{
public:
    virtual ~BiarcEmitter() = default;

    /// A straight feed move to `target` (program units; unset axes stay).
    virtual int MoveLine(const AxisVec& target) = 0;
    /// One arc of a single turn to `target` about `centre` (I, J, K words in
    /// program units; absolute or relative to the start as the arc-centre
    /// distance mode says; the plane's third word unset).
    virtual int MoveArc(const AxisVec& target, const Point3& centre, bool clockwise) = 0;
    /// Records `message` as the error of the current line; returns the code.
    virtual int Fail(const char* message) = 0;

    /// The active plane code: 0 XY, -1 YZ, -2 ZX.
    int plane = 0;
    /// Program units are inches (lengths are divided by 25.4 on the way out).
    bool inches = false;
    /// The arc-centre distance mode is incremental (G91.1): the centre words
    /// are the offset from the arc's start.
    bool incrementalCentre = false;

    /// Two arcs from p0 to p1 with the tangents t0 and t1 (see Biarc::Fit).
    /// 0 on success, the first non-zero result of a move, or Fail's code.
    int FitBiarc(const Point3& p0, const Point3& t0, const Point3& p1, const Point3& t1, double ratio);

    /// One arc (or a line) from p0 to p1 leaving p0 along the unit tangent t.
    int ArcFromTangent(const Point3& p0, const Point3& p1, const Point3& t);

private:
    int Emit(const BiarcArc& arc);
    double ToProgramUnits(double mm) const { return Units::ToShown(mm, inches); }
};
