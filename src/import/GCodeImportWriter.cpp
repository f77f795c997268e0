/*
 * Builds each output line piece by piece in one fixed buffer and hands it to the sink when the
 * line is ended; without a sink, or after a failure, the pieces are dropped. The motion steps
 * above that compare a target with the remembered machine state (position, feed, spindle, coolant,
 * tool) and leave out words that would change nothing. Positions and feeds in that state are in
 * output units, so a target is converted before it is compared. A new step has to update the state
 * along with the text, or later lines omit words the machine still needs. Write comes before the
 * layers and End after them, because End switches off what is still running and closes the script.
 */
#include "import/GCodeImportWriter.h"
#include "core/Axis.h"
#include "core/Units.h"
#include "import/ImportScriptEngine.h"
#include "core/CoreInstances.h"
#include "import/ImportSettings.h"
#include "core/TextUtil.h"
#include "core/Tolerance.h"
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Compared with heights already converted for output, so it means 0.00001 mm or 0.00001 inch
// depending on UnitsInch.
constexpr double heightTolerance = 0.00001;
constexpr double axisTolerance = Tolerance::SamePosition;

/// "00" to "99", two characters each.
constexpr char digitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                              "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                              "8081828384858687888990919293949596979899";

/// The decimal digits of `v` at `out` (room for 10): their count.
int WriteUnsigned(char* out, unsigned v)
{
    if (v < 10)
    {
        out[0] = static_cast<char>('0' + v);
        return 1;
    }
    // Counts the digits first so that the pairs can be filled in from the right: 12345 gives rest
    // 123, 12, 1 and so a count of 5, then "45", "23" and the single "1" are written.
    int count = 2;
    for (unsigned rest = v / 100; rest > 0; rest /= 10) ++count;
    char* at = out + count;
    while (v >= 100)
    {
        at -= 2;
        std::memcpy(at, digitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10)
    {
        at -= 2;
        std::memcpy(at, digitPairs + 2 * v, 2);
    }
    else *--at = static_cast<char>('0' + v);
    return count;
}

/// The short form of `value` at `out` (room for 20) when |value| is below
/// 10^9: its length; otherwise (also NaN) -1 and nothing written.
int ShortBelowBillion(char* out, double value)
{
    // The value in millionths rounded as "%.6f" rounds it (the exact binary
    // value, ties to even), then the same trimming. p + e is exactly
    // |value| * 10^6: p and the error of its rounding, exact by the fused
    // multiply-add. Below 10^9 p stays under 2^52, so its fraction and the
    // half are multiples of its last place and only an exact half asks the
    // error which way to go.
    const double a = std::fabs(value);
    // Written as a negated "less than" so that NaN, for which each comparison is false, leaves
    // here too.
    if (!(a < 1e9)) return -1;
    const double p = a * 1e6;
    const double e = std::fma(a, 1e6, -p);
    const double whole = std::floor(p);
    const double t = (p - whole) - 0.5;
    long long n = static_cast<long long>(whole);
    // Rounds up above the half, and on an exact half only when n is odd. 0.0078125 gives p =
    // 7812.5 with no error, n = 7812 is even and stays, so the text is 0.007812; 0.0234375 gives
    // 23437.5 and goes up to 23438.
    if (t > 0 || (t == 0 && (e > 0 || (e == 0 && (n & 1) != 0)))) ++n;
    int len = 0;
    // The sign bit decides, not a comparison with zero, so a negative value that rounds to zero
    // keeps its minus, as "%.6f" does.
    if (std::signbit(value)) out[len++] = '-';
    // n is at most 10^15: its whole units below 2^30.
    const unsigned units = static_cast<unsigned>(n / 1000000);
    const unsigned millionths = static_cast<unsigned>(n - static_cast<long long>(units) * 1000000);
    len += WriteUnsigned(out + len, units);
    out[len++] = '.';
    // Trailing zeros go, but one decimal stays: 2.000000 -> 2.0, 1.250000 -> 1.25.
    if (millionths == 0)
    {
        out[len++] = '0';
        return len;
    }
    std::memcpy(out + len, digitPairs + 2 * (millionths / 10000), 2);
    std::memcpy(out + len + 2, digitPairs + 2 * (millionths / 100 % 100), 2);
    std::memcpy(out + len + 4, digitPairs + 2 * (millionths % 100), 2);
    // The trimming loop needs no lower bound: millionths is not zero here, so one of the six
    // digits stops it. For 1.25 the pairs are 25, 00, 00 and places falls from 6 to 2.
    int places = 6;
    while (out[len + places - 1] == '0') --places;
    return len + places;
}
}

GCodeImportWriter::GCodeImportWriter()
    : knifeAngle(AxisVec::Nan())
{
    UnitsInch = ImportSettings::Current().units > 0;
    scriptFile = juce::File(juce::String(ImportSettings::Current().profilesFolder) + juce::String(ImportSettings::Current().profileName))
                     .getChildFile("Scripts.txt");
    offset.Clear();
    // NaN stands for "position unknown": Differs answers true for it, so the first move on an axis
    // is written wherever its target lies.
    current.SetAllNaN();
    scriptPosition.SetAllNaN();
}

GCodeImportWriter::~GCodeImportWriter()
{
    // The destructor stands in this source because the header only forward-declares
    // ImportScriptEngine, and a unique_ptr needs the complete type to delete it.
    DestroyScript();
}

// ---- line output

void GCodeImportWriter::AddText(const char* format, ...)
{
    if (output == nullptr || failed) return;
    char piece[lineLimit + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text would need, not what it stored. Text cut by the
    // buffer therefore reports more than lineLimit and is caught by the length test below.
    const int n = std::vsnprintf(piece, sizeof(piece), format, args);
    va_end(args);
    // Text that does not fit is dropped from the line, never cut in the middle.
    if (n <= 0 || length + n > lineLimit) return;
    std::memcpy(line + length, piece, static_cast<size_t>(n));
    length += n;
    line[length] = 0;
}

void GCodeImportWriter::Put(const char* text, int n)
{
    // The same rule as AddText: a piece that does not fit is dropped whole.
    if (output == nullptr || failed) return;
    if (n <= 0 || length + n > lineLimit) return;
    std::memcpy(line + length, text, static_cast<size_t>(n));
    length += n;
    line[length] = 0;
}

// Tries three ways in turn: the integer formatter below 10^9, std::to_chars below 10^15, and
// TextUtil::FormatNumber for larger values, infinities, NaN and a buffer that is too small. The
// first two must trim alike, or the same number would look different depending on its size.
int GCodeImportWriter::FormatShort(char* text, size_t size, double value)
{
    // The common case without the C library's formatter.
    char digits[32];
    const int shortLength = ShortBelowBillion(digits, value);
    if (shortLength >= 0)
    {
        // The test is >= because the terminating zero needs a byte of its own.
        if (static_cast<size_t>(shortLength) >= size) return TextUtil::FormatNumber(text, size, value);
        std::memcpy(text, digits, static_cast<size_t>(shortLength));
        text[shortLength] = 0;
        return shortLength;
    }
    const double a = std::fabs(value);
    if (!(a < 1e15)) return TextUtil::FormatNumber(text, size, value);
    char fixed[40];
    const std::to_chars_result r = std::to_chars(fixed, fixed + sizeof(fixed), value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return TextUtil::FormatNumber(text, size, value);
    int len = static_cast<int>(r.ptr - fixed);
    // Trailing zeros go, but one decimal stays: 2.000000 -> 2.0, 1.250000 -> 1.25.
    const int point = len - 7;
    // Six decimals put the point seven characters from the end. 1234567890.250000 has length 17
    // and its point at index 10; cut starts at 12, the scan from the right meets the 5 at index 12
    // and sets cut to 13, which leaves 1234567890.25.
    int cut = point + 2;
    for (int i = len - 1; i > point + 1; --i)
        if (fixed[i] != '0')
        {
            cut = i + 1;
            break;
        }
    if (static_cast<size_t>(cut) >= size) return TextUtil::FormatNumber(text, size, value);
    std::memcpy(text, fixed, static_cast<size_t>(cut));
    text[cut] = 0;
    return cut;
}

void GCodeImportWriter::AppendNumber(double value)
{
    // Straight onto the line when it has room for any short form.
    if (output != nullptr && !failed && length + 24 <= lineLimit)
    {
        // ShortBelowBillion writes no terminator and nothing at all on -1, so the line is still
        // intact when the slower way below takes over.
        const int n = ShortBelowBillion(line + length, value);
        if (n >= 0)
        {
            length += n;
            line[length] = 0;
            return;
        }
    }
    char text[TextUtil::NumberBufferSize];
    const int n = FormatShort(text, sizeof(text), value);
    if (n > 0) Put(text, n);
}

// Clears the buffer even when nothing is handed on, so text cannot pile up across lines. EndNote
// and EndWarning differ only in the sink method they call.
void GCodeImportWriter::EndLine()
{
    if (output != nullptr && !failed) output->AddLine(line, length);
    length = 0;
    line[0] = 0;
}

void GCodeImportWriter::EndNote()
{
    if (output != nullptr && !failed) output->AddNote(line, length);
    length = 0;
    line[0] = 0;
}

void GCodeImportWriter::EndWarning()
{
    if (output != nullptr && !failed) output->AddWarning(line, length);
    length = 0;
    line[0] = 0;
}

void GCodeImportWriter::AddLine(const char* text)
{
    if (output == nullptr || failed) return;
    const int n = static_cast<int>(strnlen(text, lineLimit));
    // Starts from an empty buffer: pieces gathered but not yet ended are discarded, so end a
    // pending line before calling this.
    length = 0;
    std::memcpy(line, text, static_cast<size_t>(n));
    length = n;
    line[length] = 0;
    EndLine();
}

void GCodeImportWriter::AxisLetter(char letter)
{
    // Per plane, the output letter of X, Y, Z, I, J, K in that order.
    static const char map[3][6] = { { 'X', 'Y', 'Z', 'I', 'J', 'K' },
                                    { 'Z', 'X', 'Y', 'K', 'I', 'J' },
                                    { 'Y', 'Z', 'X', 'J', 'K', 'I' } };
    int at;
    switch (letter)
    {
    case 'X': at = 0; break;
    case 'Y': at = 1; break;
    case 'Z': at = 2; break;
    case 'I': at = 3; break;
    case 'J': at = 4; break;
    case 'K': at = 5; break;
    case 'A': case 'B': case 'C': case 'U': case 'V': case 'W': Put(&letter, 1); return;
    default: Put("?", 1); return;
    }
    const int p = Plane >= 0 && Plane <= 2 ? Plane : 0;
    Put(&map[p][at], 1);
}

// ---- writing

void GCodeImportWriter::Write()
{
    // A script left from an earlier run goes first, and the new one starts before any motion,
    // since the lift below may already call a hook.
    DestroyScript();
    if (ScriptEnabled) StartScript();
    AddText("%s", Plane == 1 ? "G18" : Plane == 2 ? "G19" : "G17");
    EndLine();
    AddText("G90");
    EndLine();
    AddText("%s", UnitsInch ? "G20" : "G21");
    EndLine();
    BlendTolerance();
    firstLayer = true;
    forceXY = true;
    // Z is still unknown on a new writer, so this lift goes straight to the safe height by G00,
    // without the feed move to the start height and without the BottomOff events.
    if (SafeHeightEnabled) MoveUp();
    // With tool changes on, LayerChange starts them after each change instead, once the tool is
    // in.
    if (!UseToolChange) StartSpindleCoolant();
}

void GCodeImportWriter::BlendTolerance()
{
    // The machine blends corners by the profile's tolerance (1.5 mm unless
    // changed) where the program says nothing: a drawing's corners and a
    // board's isolation would be cut that far beside the geometry the
    // preview draws. The program allows no more than the import itself
    // allowed its curves: rounded down to the six places written (the
    // small allowance only keeps 0.05 from becoming 0.049999).
    BlendTolerance(ImportSettings::Current().curveTolerance);
}

void GCodeImportWriter::BlendTolerance(double tolerance, bool joinLines)
{
    // Converts first and rounds afterwards, so the limit holds in the unit written: 0.05 mm in
    // inches is 0.00196850..., which becomes 0.001968.
    const double p = std::floor(Out(tolerance) * 1e6 + 1e-6) / 1e6;
    // The negated test takes in zero, negative values and NaN; infinity needs the second one.
    if (!(p > 0) || !std::isfinite(p))
    {
        AddText("G61");
        EndLine();
        return;
    }
    AddText("G64 P");
    AppendNumber(p);
    if (!joinLines) AddText(" Q0");
    EndLine();
}

void GCodeImportWriter::End()
{
    StopSpindleCoolant();
    ToolLengthOff();
    // The footer hook runs after spindle, coolant and length offset are off, and before
    // DestroyScript, because it needs the engine.
    if (ScriptEnabled && engine) CallHook("onImportFooter", nullptr, 0);
    DestroyScript();
}

void GCodeImportWriter::LayerChange(const ImportLayer& layer, int loop)
{
    if (!firstLayer && SafeHeightEnabled) MoveUp();
    firstLayer = false;
    // A layer with the tool already loaded goes on without comments, hook, pause or restart of the
    // spindle. currentTool is -1 until ToolChange sets it, hence the test for a positive number.
    if (currentTool > 0 && currentTool == layer.GetTool()) return;
    if (UseToolChange)
    {
        // Spindle, coolant and length offset are ended before the tool is exchanged, and come back
        // below in the reverse sense once the new one is in.
        StopSpindleCoolant();
        ToolLengthOff();
    }
    LayerComments(layer, loop);
    if (engine)
    {
        // Name, tool and diameter; the name goes as text.
        ImportScriptEngine::Arg args[3] = { ImportScriptEngine::Arg::Text(layer.GetName().toStdString()),
                                            ImportScriptEngine::Arg::Int(layer.GetTool()),
                                            ImportScriptEngine::Arg::Number(layer.GetToolDiameter()) };
        juce::String message;
        // Calls the engine directly because CallHook passes on only doubles, while this hook also
        // takes a text and an integer.
        if (engine->Call("onImportLayerChange", args, 3, message) == ImportScriptEngine::Result::Failed)
            ScriptFailure(message);
    }
    if (UseToolChangePause) { AddText("M00"); EndLine(); }
    if (UseToolChange)
    {
        // ToolChange has to come first: ToolLengthOn takes its H number from the currentTool set
        // there.
        ToolChange(layer.GetTool());
        ToolLengthOn();
        StartSpindleCoolant();
    }
    // Makes the next Move write X and Y (and U and V) even if they equal the remembered position.
    forceXY = true;
}

void GCodeImportWriter::LayerComments(const ImportLayer& layer, int loop)
{
    if (loop >= 1) { AddText(";  Loop: %d", loop); EndLine(); }
    AddText(";  Layer: %s", layer.GetName().toRawUTF8()); EndLine();
    AddText(";  Feed Speed: %.4f", Out(FeedSpeed)); EndLine();
    AddText(";  Plunge Speed: %.4f", Out(PlungeSpeed)); EndLine();
    if (SafeHeightEnabled) { AddText(";  Safe Height: %.4f", Out(SafeHeight)); EndLine(); }
    // In the other mode the depth comes from the Z of the points, so these two heights do not
    // describe the layer.
    if (Mode == 0)
    {
        AddText(";  Start Height: %.4f", Out(StartHeight)); EndLine();
        AddText(";  Cut Height: %.4f", Out(CutHeight)); EndLine();
    }
    if (layer.GetTool() >= 1) { AddText(";  Tool Number: %d", layer.GetTool()); EndLine(); }
    if (layer.GetToolDiameter() > 0)
    {
        AddText(";  Tool Diameter: %.4f %s", layer.GetToolDiameter(), UnitsInch ? "in" : "mm");
        EndLine();
    }
}

void GCodeImportWriter::ToolChange(int tool)
{
    // Tool 0 is exempt from the check, so T0 M06 is written each time it is asked for.
    if (tool != 0 && tool == currentTool) return;
    AddText("T%d M06", tool);
    EndLine();
    currentTool = tool;
}

void GCodeImportWriter::ToolLengthOn()
{
    if (currentTool <= 0 || currentTool == lengthTool) return;
    // lengthTool is the tool whose offset is in force, or -1 for none. An offset of another tool
    // is cancelled before the new G43.
    if (lengthTool > 0) { AddText("G49"); EndLine(); }
    AddText("G43 H%d", currentTool);
    EndLine();
    lengthTool = currentTool;
}

void GCodeImportWriter::ToolLengthOff()
{
    if (lengthTool <= 0) return;
    AddText("G49");
    EndLine();
    lengthTool = -1;
}

void GCodeImportWriter::SpindleStartWords(double speed, const char* word)
{
    AddText("%s", word);
    // spindleSpeed outlives a stop, so a restart at the same speed is a bare M03. The default
    // speed of -1 also writes no S word.
    if (speed > 0 && speed != spindleSpeed)
    {
        AddText(" S");
        AppendNumber(speed);
        spindleSpeed = speed;
    }
    EndLine();
    spindleOn = true;
}

void GCodeImportWriter::StartSpindleCoolant()
{
    if (UseFlood && !floodOn) { AddText("M08"); EndLine(); floodOn = true; }
    if (UseMist && !mistOn) { AddText("M07"); EndLine(); mistOn = true; }
    if (UseSpindle && !spindleOn) SpindleStartWords(SpindleSpeed, "M03");
}

void GCodeImportWriter::StopSpindleCoolant()
{
    if (spindleOn) { AddText("M05"); EndLine(); spindleOn = false; }
    // M09 ends flood and mist together, so one line serves both and both flags are cleared.
    if (floodOn || mistOn) { AddText("M09"); EndLine(); floodOn = mistOn = false; }
}

// Switches only what the group names and what is not already in the wanted state, so repeated
// events add no lines. The delay and the pause have no such state and are written on each call,
// after the switching.
void GCodeImportWriter::ApplyEvent(const ImportEventGroup& g, bool on)
{
    if (!on)
    {
        if (g.Spindle && spindleOn) { AddText("M05"); EndLine(); spindleOn = false; }
        // M09 cannot end just one of the two: a group that names only flood also stops a running
        // mist, and the flags have to say so.
        if ((g.Flood && floodOn) || (g.Mist && mistOn)) { AddText("M09"); EndLine(); floodOn = mistOn = false; }
    }
    else
    {
        if (g.Spindle && !spindleOn) SpindleStartWords(SpindleSpeed, "M03");
        if (g.Flood && !floodOn) { AddText("M08"); EndLine(); floodOn = true; }
        if (g.Mist && !mistOn) { AddText("M07"); EndLine(); mistOn = true; }
    }
    if (g.Delay > 0) { AddText("G04 P"); AppendNumber(g.Delay); EndLine(); }
    if (g.Pause) { AddText("M00"); EndLine(); }
}

void GCodeImportWriter::MoveUp()
{
    const double s = Out(SafeHeight), t = Out(StartHeight), f = Out(FeedSpeed);
    // A reference into current, so the assignments below record where the tool now stands.
    double& z = current.axis[2];
    // The hook is asked only when Z really has to move. If CallHook answers true, the built-in
    // lift is skipped together with its events.
    if (engine && Differs(z, s, heightTolerance) && CallHook("onImportMoveUp", nullptr, 0)) return;
    if (AxisVec::IsSetValue(z)) ApplyEvent(BottomOff, false);
    if (SafeHeightEnabled)
    {
        // Leaves the material at feed up to the start height and goes on by G00. From Z -3 with
        // start height 0 and safe height 20 this gives G01 Z0.0, then G00 Z20.0. The middle step
        // is skipped when the tool is already at either height, or its height is unknown.
        if (Mode == 0 && AxisVec::IsSetValue(z) && std::fabs(z - s) > heightTolerance && std::fabs(z - t) > heightTolerance)
        {
            Put("G01 ", 4);
            AxisLetter('Z');
            AppendNumber(t);
            if (f != currentFeed) { Put(" F", 2); AppendNumber(f); currentFeed = f; }
            EndLine();
            z = t;
        }
        if (Differs(z, s, heightTolerance))
        {
            Put("G00 ", 4);
            AxisLetter('Z');
            AppendNumber(s);
            EndLine();
            z = s;
        }
    }
    ApplyEvent(TopOff, false);
}

void GCodeImportWriter::MoveDown(const AxisVec& point)
{
    const double p = Out(PlungeSpeed), t = Out(StartHeight);
    // Only Mode 1 reads the point, which is why KnifeAlign can pass an unset one in Mode 0.
    const double c = Mode == 1 ? Out(point.Z()) : Out(CutHeight);
    double& z = current.axis[2];
    if (engine && Differs(z, c, heightTolerance) && CallHook("onImportMoveDown", nullptr, 0)) return;
    ApplyEvent(TopOn, true);
    // Rapid down to the start height, then plunge at its own feed: from 20 with the default
    // heights G00 Z0.0, then G01 Z-3.0 F100.0. TopOn events come before both, BottomOn events
    // after.
    if (Mode == 0 && Differs(z, t, heightTolerance))
    {
        Put("G00 ", 4);
        AxisLetter('Z');
        AppendNumber(t);
        EndLine();
        z = t;
    }
    if (Differs(z, c, heightTolerance))
    {
        Put("G01 ", 4);
        AxisLetter('Z');
        AppendNumber(c);
        if (p != currentFeed) { Put(" F", 2); AppendNumber(p); currentFeed = p; }
        EndLine();
        z = c;
    }
    ApplyEvent(BottomOn, true);
}

void GCodeImportWriter::Move(bool traverse, const AxisVec& target)
{
    AxisVec t;
    t.CopyToInch(target, UnitsInch);
    const double f = Out(FeedSpeed);
    if (engine)
    {
        // Set before the call so that the script can read the target of the move while its hook
        // runs.
        scriptPosition = t;
        if (CallHook(traverse ? "onImportMoveTraverse" : "onImportMoveFeed", t.axis, 9)) return;
    }
    bool write[9] = {};
    auto changed = [&](int a) { return Differs(current.axis[a], t.axis[a], axisTolerance); };
    if (AxesXYZ)
    {
        write[0] = changed(0) || forceXY;
        write[1] = changed(1) || forceXY;
        // In Mode 0 height changes belong to MoveUp and MoveDown, so a differing Z in the target
        // is ignored here.
        write[2] = Mode == 1 && changed(2);
    }
    if (AxesABC)
        for (int a = 3; a < 6; ++a) write[a] = changed(a);
    if (AxesUVW)
    {
        write[6] = changed(6) || forceXY;
        write[7] = changed(7) || forceXY;
        write[8] = Mode == 1 && changed(8);
    }
    bool any = false;
    for (bool w : write) any = any || w;
    if (any)
    {
        Put(traverse ? "G00" : "G01", 3);
        for (int a = 0; a < 9; ++a)
        {
            if (!write[a]) continue;
            Put(" ", 1);
            AxisLetter(Axis::Letters[a]);
            AppendNumber(t.axis[a]);
            // Only a written axis is remembered. One skipped as too close keeps its old value, so
            // a run of tiny steps adds up until it passes the tolerance instead of being lost.
            current.axis[a] = t.axis[a];
        }
        // F is modal and G00 does not use it, so a traverse leaves currentFeed as it was and the
        // next cutting move still writes a changed feed.
        if (!traverse && f != currentFeed) { Put(" F", 2); AppendNumber(f); currentFeed = f; }
        EndLine();
    }
    // A move taken over by its hook returns earlier, so the flag stays set for the next move
    // written here.
    forceXY = false;
}

// Takes i and j as millimetre offsets from the start point to the centre, and sweep in radians,
// which serves only the knife. Unlike Move it writes X and Y without comparing them, so an arc
// ending where it began still has its end point.
void GCodeImportWriter::MoveArc(bool counterClockwise, double i, double j, const AxisVec& target, double sweep)
{
    AxisVec t;
    t.CopyToInch(target, UnitsInch);
    i = Out(i);
    j = Out(j);
    const double f = Out(FeedSpeed);
    if (engine)
    {
        scriptPosition = t;
        const double args[5] = { t.X(), t.Y(), t.Z(), i, j };
        if (CallHook("onImportMoveArc", args, 5)) return;
    }
    Put(counterClockwise ? "G03" : "G02", 3);
    Put(" ", 1); AxisLetter('X'); AppendNumber(t.X());
    Put(" ", 1); AxisLetter('Y'); AppendNumber(t.Y());
    current.axis[0] = t.X();
    current.axis[1] = t.Y();
    // A changing Z turns the arc into a helix, which only Mode 1 allows.
    if (Mode == 1 && Differs(current.axis[2], t.Z(), axisTolerance))
    {
        Put(" ", 1); AxisLetter('Z'); AppendNumber(t.Z());
        current.axis[2] = t.Z();
    }
    if (i != 0) { Put(" ", 1); AxisLetter('I'); AppendNumber(i); }
    if (j != 0) { Put(" ", 1); AxisLetter('J'); AppendNumber(j); }
    if (TangKnifeEnabled && Mode == 0)
    {
        // The knife turns along with the arc, so its angle grows by the sweep: from 90 degrees a
        // sweep of pi/2 gives C180.0. Only the written number is rounded to hundredths; the kept
        // angle is not, so rounding errors do not add up over many arcs.
        knifeAngle = (AxisVec::IsSetValue(knifeAngle) ? knifeAngle : 0.0) + Units::RadToDeg(sweep);
        AddText(" C");
        AppendNumber(std::round(100.0 * knifeAngle) / 100.0);
    }
    if (f != currentFeed) { Put(" F", 2); AppendNumber(f); currentFeed = f; }
    EndLine();
}
