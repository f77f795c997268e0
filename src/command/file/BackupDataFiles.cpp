/*
 * Turns the interpreter's parameters, the program transformation and the warp points into plain
 * text for a backup. Each public function builds its string from the object it is given, without
 * changing it or needing another to run first. All values pass through Fixed8, so they are written
 * alike.
 */
#include "command/file/BackupDataFiles.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/state/InterpState.h"
#include <cstdio>

namespace BackupDataFiles
{
namespace
{
juce::String Fixed8(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.8f", value);
    return text;
}

void AppendMatrix(juce::String& out, const Matrix4& m)
{
    for (double value : m.m) out << Fixed8(value) << "\n";
}
}

juce::String NumberedParameters(const InterpState& state)
{
    juce::String out;
    // Zero is tested on the stored value, not on the text: 1e-9 is listed, though it prints as
    // 0.00000000.
    for (int n = 0; n < InterpState::paramCount; ++n)
        if (state.params[n] != 0.0) out << n << "\t" << Fixed8(state.params[n]) << "\n";
    return out;
}

juce::String NamedParameters(const InterpState& state)
{
    juce::String out;
    // Held for the whole walk, so the list cannot change between two steps.
    const juce::ScopedLock hold(state.globals.GetLock());
    NamedParam* position = state.globals.First();
    for (const NamedParam* p = state.globals.Next(position); p != nullptr; p = state.globals.Next(position))
        if (p->name[0] != 0) out << juce::String::fromUTF8(p->name) << "\t" << Fixed8(p->value) << "\n";
    return out;
}

juce::String Transformation(const ProgramTransform& transform)
{
    juce::String out(";MatrixXYZFor\n");
    AppendMatrix(out, transform.GetMatrix());
    out << ";MatrixXYZInv\n";
    AppendMatrix(out, transform.GetInverseMatrix());
    return out;
}

juce::String WarpPoints(const ProgramTransform& transform)
{
    // The space sits before each later letter, so a line has no trailing blank: "X1.50000000
    // Y0.00000000" and so on.
    static const char* const letters[9] = { "X", " Y", " Z", " A", " B", " C", " U", " V", " W" };
    juce::String out(";Warp\n");
    for (int i = 0; i < transform.GetWarpPointCount(); ++i)
    {
        const AxisVec p = transform.GetWarpPoint(i);
        for (int a = 0; a < 9; ++a) out << letters[a] << Fixed8(p.axis[a]);
        out << "\n";
    }
    return out;
}
}
