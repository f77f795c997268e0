#pragma once
// One point of the previewed path, laid out so that a chunk of them can be
// handed to OpenGL as one interleaved client array without copying.
#include <cstdint>

struct PreviewVertex
{
    /// Program position per axis (X, Y, Z, A, B, C, U, V, W) plus that axis's
    /// display origin.
    float x, y, z, a, b, c, u, v, w;
    /// During a run the move kind (2 traverse, 3 feed, 4 arc, 5 synchronised,
    /// 6 probe); after a successful run the colour as bytes red, green, blue,
    /// alpha in memory order.
    int32_t kind;
    /// 0-based index of the program line that produced the point.
    int32_t line;
    /// Cumulative path length from the program start up to this point.
    float length;

    float Axis(int k) const { return (&x)[k]; }
};

static_assert(sizeof(PreviewVertex) == 48, "PreviewVertex must stay 12 fields of 4 bytes");
