// The pipe's queries: answers from the controller's last
// status, the engine's control word, the interpreter and the program store.
#include "command/pipe/PipeQueries.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/Axis.h"
#include "core/CodePage.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/Units.h"
#include "interpreter/InterpCls.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/WorkReadout.h"
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

namespace
{
const char axisLetters[] = "xyzabcuvw";

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Sized to the text: a huge value (a position of 1e300) must not lose
    // the end of its answer, and with it the line end a client waits for.
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? (size_t) length + 1 : 1, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.resize(length > 0 ? (size_t) length : 0);
    return text;
}

// Lengths of the linear axes follow the display units; A, B and C never do.
// The settings dialog's OK stores the record on the engine's thread while
// this thread answers: each field is read whole.
double InUnits(double value, int axis)
{
    const bool inch = Units::IsInch(SettingsData::LoadShared(SettingsDataInstance.units));
    return Units::ToShown(value, inch && Axis::IsLinear(axis));
}

ControllerStatus Status()
{
    return ControllerStateInstance != nullptr ? ControllerStateInstance->Snapshot() : ControllerStatus();
}

// A position answers what the window shows: "---" for an axis no controller
// reports (none connected, or one still connecting), as the window shows it.
// While a transform fails or the engine cannot convert in time, an axis the
// controller does report keeps the last work value known for it.
class KnownPositions
{
public:
    AxisVec Take(const AxisVec& now)
    {
        std::lock_guard<std::mutex> g(lock);
        double* last = lastWork;
        AxisVec p;
        for (int i = 0; i < 9; ++i)
        {
            if (std::isfinite(now.Get(i))) last[i] = now.Get(i);
            p.Ref(i) = last[i];
        }
        return p;
    }

private:
    std::mutex lock;
    double lastWork[9] = {};
};
KnownPositions known;

// The axes the controller does not report stay NaN in `p`.
AxisVec UnknownWhereUnreported(AxisVec p, const AxisVec& machine)
{
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(machine.Get(i))) p.Ref(i) = std::numeric_limits<double>::quiet_NaN();
    return p;
}

AxisVec Position(bool work)
{
    const ControllerStatus s = Status();
    AxisVec machine;
    for (int i = 0; i < 9; ++i) machine.Ref(i) = s.machinePos[i];
    AxisVec unknown;
    unknown.SetAllNaN();
    if (!work) return machine;
    if (Interpreter::InterpreterInstance == nullptr) return UnknownWhereUnreported(known.Take(unknown), machine);
    // As the position panel shows it: with the offsets of the record the
    // machine executes, not those of lines the interpreter has read ahead.
    return UnknownWhereUnreported(known.Take(WorkReadout::FromMachine(machine)), machine);
}

// One axis as the window shows it: its value, or "---" when it is not known.
std::string AxisText(double value, int axis)
{
    return std::isfinite(value) ? Format("%lf", InUnits(value, axis)) : std::string("---");
}

std::string PositionsText(const AxisVec& p)
{
    static const char* const names[9] = { "X", "Y", "Z", "A", "B", "C", "U", "V", "W" };
    std::string text;
    for (int axis = 0; axis < 9; ++axis)
        text += (axis > 0 ? "\n" : "") + std::string(names[axis]) + ": " + AxisText(p.Get(axis), axis);
    return text;
}

double SpindleValue(const ControllerStatus& s)
{
    switch (SettingsData::LoadShared(SettingsDataInstance.displaySpindleRPM))
    {
        case 1: return s.spindleIdxRpm;
        case 2: return s.encRpm * (s.spindleDir > 0 ? 1 : s.spindleDir < 0 ? -1 : 0);
        default: return s.spindle;
    }
}

int ExecutingLine(const ControllerStatus& s)
{
    return MotionEngineInstance != nullptr ? MotionEngineInstance->GetExecutingLine(s) : -1;
}

// "name" followed by one digit first..last: that digit, else 0.
int Numbered(const juce::String& line, const char* name, int first, int last)
{
    const int length = (int) std::strlen(name);
    if (line.length() != length + 1 || !line.startsWith(name)) return 0;
    const int n = line[length] - '0';
    return n >= first && n <= last ? n : 0;
}

// The answer to a query about the controller's words; empty when the line is
// none of them.
std::string WordQuery(const juce::String& line, const ControllerStatus& s)
{
    if (line == "input") return Format("%08X", (unsigned) s.inputs);
    if (line == "jog") return Format("%08X", (unsigned) s.jog);
    if (line == "limit") return Format("%08X", (unsigned) s.limits);
    if (line == "output") return Format("%08X", (unsigned) s.outputs);
    if (line == "joga1") return Format("%d", (s.jog >> 9) & 1);
    if (line == "joga2") return Format("%d", (s.jog >> 8) & 1);
    if (line == "jogs") return Format("%d", (s.jog >> 10) & 1);
    if (line == "jogpot") return Format("%d", (int) s.jogPot);
    if (const int n = Numbered(line, "input", 1, 8)) return Format("%d", (s.inputs >> (n - 1)) & 1);
    if (const int n = Numbered(line, "jog", 1, 8)) return Format("%d", (s.jog >> (n - 1)) & 1);
    if (const int n = Numbered(line, "limit", 1, 9)) return Format("%d", (s.limits >> (n - 1)) & 1);
    if (const int n = Numbered(line, "output", 1, 8)) return Format("%d", (s.outputs >> (n - 1)) & 1);
    const uint16_t aux[] = { s.aux1, s.aux2, s.aux3, s.aux4 };
    if (const int n = Numbered(line, "aux", 1, 4)) return Format("%d", (int) aux[n - 1]);
    return {};
}

std::string MotionQuery(const juce::String& line, const ControllerStatus& s)
{
    const int ctrl = MotionEngineInstance != nullptr ? MotionEngineInstance->GetCtrl() : MotionCmd::CtrlNone;
    if (line == "isestop")
    {
        const bool engaged = ControllerStateInstance != nullptr ? ControllerStateInstance->IsEStopEngaged()
                                                                : MotionCtrl::IsHardStop(ctrl);
        return Format("%d", engaged ? 1 : 0);
    }
    if (line == "ispause") return Format("%d", MotionCtrl::IsPaused(ctrl) ? 1 : 0);
    if (line == "speed") return Format("%lf", InUnits(s.speed * 60.0, 0));
    if (line == "accel") return Format("%lf", InUnits(s.accel, 0));
    if (line == "spindle") return Format("%lf", SpindleValue(s));
    if (line == "buffer") return Format("%d", s.bufferAvail);
    if (line == "bufferpercent") return Format("%lf", s.bufferUtil);
    if (line == "line") return Format("%d", ExecutingLine(s));
    if (line == "linecount")
    {
        const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
        return Format("%d", store != nullptr ? store->GetLineCount() : 0);
    }
    return {};
}

// Which position a query asks for: the work or the machine position, one
// axis (0..8) or all (-1). False when the line asks for none.
bool PositionAsked(const juce::String& line, bool& work, int& axis)
{
    if (!line.startsWith("pos")) return false;
    work = !line.startsWith("posmachine");
    const juce::String rest = line.substring(work ? 3 : 10);
    if (rest.isEmpty())
    {
        axis = -1;
        return true;
    }
    for (axis = 0; axis < 9; ++axis)
        if (rest == juce::String::charToString((juce::juce_wchar) axisLetters[axis])) return true;
    return false;
}

std::string PositionQuery(const juce::String& line)
{
    bool work = false;
    int axis = -1;
    if (!PositionAsked(line, work, axis)) return {};
    if (axis < 0) return PositionsText(Position(work));
    return AxisText(Position(work).Get(axis), axis);
}

// The queries that MotionQuery answers.
const char* const motionQueries[] = { "isestop", "ispause", "speed", "accel", "spindle", "buffer", "bufferpercent",
                                      "line", "linecount" };
}

bool PipeQueries::IsQuery(const juce::String& line)
{
    bool work = false;
    int axis = -1;
    if (PositionAsked(line, work, axis) || !WordQuery(line, ControllerStatus()).empty()) return true;
    for (const char* name : motionQueries)
        if (line == name) return true;
    return false;
}

std::string PipeQueries::Answer(const juce::String& line)
{
    std::string answer;
    if (line.startsWith("pos")) answer = PositionQuery(line);
    else
    {
        const ControllerStatus s = Status();
        answer = MotionQuery(line, s);
        if (answer.empty()) answer = WordQuery(line, s);
    }
    return answer.empty() ? answer : answer + "\n";
}
