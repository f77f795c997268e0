#pragma once
// Turns the lines of a point list into "G01" moves: up to nine values per
// line separated by runs of tabs, ";" and blanks; a value names its axis by a
// leading letter or takes the axis of its position. Axes not given keep the
// value of the line before; a line equal to the previous point writes nothing.
// Values are written as read (no scaling, no unit conversion).
//
// A line that cannot be used whole (longer than the line limit, holding no
// coordinate, a value that is not a number as a whole, a value out of range)
// becomes a comment line with its number; the following lines are still
// imported.
//
// Used on one thread; writes to the sink it is given.
#include "import/ImportLineSink.h"
#include "core/AxisVec.h"
#include <cstddef>

class CsvPointReader
{
public:
    static constexpr int lineLimit = 511;
    /// Values beyond a kilometre (or a million of the file's units) are no
    /// position any machine reaches: the limit of the drill and Gerber
    /// readers' coordinates too.
    static constexpr double valueLimit = 1.0e6;

    explicit CsvPointReader(ImportLineSink& out);
    /// One input line (without its line end); `number` counts from 1.
    void Line(int number, const char* text, size_t length);

private:
    enum class Parse { Values, Nothing, OutOfRange, NotANumber };
    /// `bad` and `badLength`: the token that is no number (Parse::NotANumber).
    Parse ReadValues(const char* text, size_t length, const char*& bad, size_t& badLength);
    void Comment(int number, const char* why);

    ImportLineSink& output;
    AxisVec current;
    AxisVec previous;
};
