#pragma once
// The text of one motion record for "vtrun gcode": the kind's name, the
// program line, then the record's fields for its kind as name=value, with the
// record's own field names. Doubles print as %.4f (never "-0.0000"), vectors
// of nine or three values as that many values joined by commas, texts in
// double quotes, data bytes as two hex digits each.
//
// Which fields print, in which order, comes from the record's field list
// (motion/MotionCmdFields.def); a table in RecordPrinter.cpp gives each kind
// its payload, and a kind without a row prints only its name and line.

#include "record/MotionCmd.h"
#include <string>

namespace vtrun
{
class RecordPrinter
{
public:
    static std::string Format(const MotionCmd::Data& record);
    /// "point line=<n> kind=<k> feed=<f> pos=<nine values>" for a preview point.
    static std::string FormatPoint(int line, const double* position, int kind, double feed);
};
}
