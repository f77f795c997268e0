#pragma once
// Comparing runs of doubles with ==, two at a time: NaN equals nothing and
// -0 equals +0, exactly as the scalar comparison. Pairs start at `from`, so a
// caller whose values were just stored 16 bytes at a time (copies of nine
// doubles from their first) starts at an even index, and each pair is read
// back as it was stored.
//
// Threads: none (pure function).

#include <emmintrin.h>

namespace Interpreter
{
/// Whether a[i] == b[i] for every i from `from` to `to` (not included).
inline bool EqualValues(const double* a, const double* b, int from, int to)
{
    int i = from;
    for (; i + 2 <= to; i += 2)
        if (_mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(a + i), _mm_loadu_pd(b + i))) != 3) return false;
    return i == to || a[i] == b[i];
}
}
