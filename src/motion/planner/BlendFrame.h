#pragma once
// The plane frame of an arc, shared by the two halves of arc-corner blending.
#include "motion/record/MotionCmdData.h"

namespace BlendFrame
{
/// The arc plane's in-plane axes and normal: XY (0) gives X Y Z, YZ (-1)
/// Y Z X, ZX (-2) Z X Y.
struct Frame
{
    int i1, i2, n;
    explicit Frame(int plane)
    {
        i1 = (((-plane) % 3) + 3) % 3;
        i2 = (i1 + 1) % 3;
        n = (i1 + 2) % 3;
    }
    void To(const double* v, double* p) const { p[0] = v[i1]; p[1] = v[i2]; p[2] = v[n]; }
    void From(const double* p, double* v) const { v[i1] = p[0]; v[i2] = p[1]; v[n] = p[2]; }
};

inline bool IsArc(const MotionCmd::Data* r) { return r->type == MotionCmd::MoveArc; }
}
