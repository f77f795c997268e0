#pragma once
// A rational B-spline in a plane: the control-point block that the spline
// moves fill (each control point a Point3 whose x and y are the point in the
// plane's two axes and whose z is its weight) and the evaluator that the
// spline segmenter samples.
//
// Knot vectors are integer arrays (BuildKnots gives the clamped uniform one
// of count + order entries); the curve parameter runs from 0 to
// count - order + 1.
//
// Basis values follow Cox-de Boor with both ends of a knot span included, so
// at an interior knot the two neighbouring order-1 spans are both 1 and the
// basis values there sum to 2; Point divides by the weighted sum, so the
// curve itself is continuous there. Each basis value is computed bottom-up in
// O(order^2) steps with the recursion's own expressions (identical results,
// no exponential call tree for high orders).
//
// Owned by the interpreter state; used on that interpreter's thread.

#include "core/Point3.h"
#include <vector>

class NurbsCurve
{
public:
    /// Order 0, no control points, the kept offset zero.
    void Reset();
    /// Removes every control point; the order and the kept offset stay.
    void Clear();
    bool IsEmpty() const { return points.empty(); }
    int GetCount() const { return (int)points.size(); }
    int GetOrder() const { return order; }
    void SetOrder(int k) { order = k; }
    /// Appends a control point of three zeros and returns it for filling (the
    /// reference is valid until the next AddPoint or Clear).
    Point3& AddPoint();

    /// The clamped uniform knot vector of count + order entries: order zeros,
    /// then 1, 2, ... up to index count - 1, then count - order + 1. Empty
    /// when there are no control points or the order is below 1.
    std::vector<int> BuildKnots() const;

    /// The basis value N(i, k, u). -1 for k < 1; 0 when the knot vector is
    /// too short for i and k.
    static double Basis(int i, int k, const std::vector<int>& knots, double u);
    /// The sum of basis value times weight over the control points.
    double WeightSum(int k, const std::vector<int>& knots, double u) const;
    /// The curve point at u (z = 0). (0, 0, 0) without control points; unset
    /// (NaN) where the weighted sum is 0, that is outside the curve's range.
    Point3 Point(const std::vector<int>& knots, double u) const;
    /// The unit tangent at u from points 1e-5 to either side (clipped to the
    /// parameter range), z = 0; (0, 0, 0) where it has no length.
    Point3 Tangent(const std::vector<int>& knots, double u) const;

    /// The negated second control offset of the last cubic spline (mm), the
    /// default first offset of the next one. Kept across Clear.
    Point3 cubicOffset{ 0.0, 0.0, 0.0 };

private:
    /// Whether N(i, k, u) can be non-zero (u inside knot[i] .. knot[i + k]).
    static bool InSupport(int i, int k, const std::vector<int>& knots, double u);

    int order = 0;
    std::vector<Point3> points;
};
