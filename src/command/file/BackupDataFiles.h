#pragma once
// The generated texts of a profile backup's "Data" folder: the interpreter's
// numbered and named parameters, the program transformation and the warp
// points, each value with 8 decimal places, lines ending in "\n".
//
// Threads: message thread; the values are read as they stand (a backup is
// a snapshot for diagnosis, also taken while a program runs).
#include <juce_core/juce_core.h>

class InterpState;
class ProgramTransform;

namespace BackupDataFiles
{
    /// "Data/paramsn.txt": "<n>\t<value>\n" for every #0..#5000 not equal to 0.
    juce::String NumberedParameters(const InterpState& state);
    /// "Data/params.txt": "<name>\t<value>\n" for every global named
    /// parameter with a name.
    juce::String NamedParameters(const InterpState& state);
    /// "Data/trans.txt": ";MatrixXYZFor\n", the forward matrix's 16 values
    /// row by row one a line, ";MatrixXYZInv\n" and the inverse the same way.
    juce::String Transformation(const ProgramTransform& transform);
    /// "Data/warp.txt": ";Warp\n" and one "X.. Y.. Z.. A.. B.. C.. U.. V.. W..\n"
    /// line per warp point.
    juce::String WarpPoints(const ProgramTransform& transform);
}
