#pragma once
// Turns the lines of a point list into "G01" moves: up to nine values per
// line separated by runs of tabs, ";" and blanks; a value names its axis by a
// leading letter or takes the axis of its position. Axes not given keep the
// value of the line before; a line equal to the previous point writes nothing.
// Values are written as read (no scaling, no unit conversion).
//
// A line that cannot be used whole (longer than the line limit, holding no
// coordinate, a value out of range) becomes a comment line with its number;
// the following lines are still imported.
//
// Used on one thread; writes to the sink it is given.
#include "import/ImportLineSink.h"
#include "core/AxisVec.h"
#include <cstddef>

class CsvPointReader
{
public:
    static constexpr int lineLimit = 511;

    explicit CsvPointReader(ImportLineSink& out);
    /// One input line (without its line end); `number` counts from 1.
    void Line(int number, const char* text, size_t length);

private:
    enum class Parse { Values, Nothing, OutOfRange };
    Parse ReadValues(const char* text, size_t length);
    void Comment(int number, const char* why);

    ImportLineSink& output;
    AxisVec current;
    AxisVec previous;
};
