#pragma once
// The plane frame of an arc: which axes lie in an arc's plane and which is
// its normal, for blending, backlash, travel limits and speed planning.
#include "record/MotionCmdData.h"

namespace BlendFrame
{
/// The arc plane's in-plane axes i1, i2 and normal n: XY (0) gives X Y Z,
/// YZ (-1) Y Z X, ZX (-2) Z X Y.
inline void PlaneAxes(int plane, int& i1, int& i2, int& n)
{
    i1 = (((-plane) % 3) + 3) % 3;
    i2 = (i1 + 1) % 3;
    n = (i1 + 2) % 3;
}

struct Frame
{
    int i1, i2, n;
    explicit Frame(int plane) { PlaneAxes(plane, i1, i2, n); }
    void To(const double* v, double* p) const { p[0] = v[i1]; p[1] = v[i2]; p[2] = v[n]; }
    void From(const double* p, double* v) const { v[i1] = p[0]; v[i2] = p[1]; v[n] = p[2]; }
};

inline bool IsArc(const MotionCmd::Data* r) { return r->type == MotionCmd::MoveArc; }
}
