#pragma once
// Small helpers of the line executor's rows: rounding a word to a whole
// number and clearing the words a row has used.

#include "interpreter/state/LineBlock.h"
#include "core/Axis.h"
#include <climits>
#include <cmath>

namespace Interpreter
{
namespace LineExecWords
{
/// The nearest whole number, held to the int range (a value that is not a
/// number gives 0), so a huge word never overflows the conversion.
inline int RoundToInt(double v)
{
    if (!(v == v)) return 0;
    const double r = std::round(v);
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

/// Marks each word of `letters` ("X".."W", "@", "^", "I".."L", "F", "S", "T")
/// as not present.
inline void Clear(LineBlock& b, const char* letters)
{
    for (const char* p = letters; *p != 0; ++p)
        if (WordSlot* slot = b.SlotOf(*p)) slot->present = false;
}

inline bool HasLetter(const LineBlock& b, char letter)
{
    const WordSlot* slot = b.SlotOf(letter);
    return slot != nullptr && slot->present;
}

constexpr const char* axisLetters = Axis::Letters;
}
}
