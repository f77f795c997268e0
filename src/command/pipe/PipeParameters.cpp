// "param " lines of the pipe: writes and reads of the interpreter's numbered
// and named parameters. Both run on the motion engine's thread, between two
// of its lines, never beside it.
#include "command/pipe/PipeParameters.h"
#include "command/pipe/PipeEngineWait.h"
#include "core/CodePage.h"
#include "core/Units.h"
#include "interpreter/InterpCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace
{
constexpr int lastNumbered = 5000;

// The name's leading decimal digits as a number (saturating), 0 without any:
// a number above 0 names a numbered parameter.
int NumberOf(const juce::String& name)
{
    int value = 0;
    for (auto p = name.getCharPointer(); !p.isEmpty() && *p >= '0' && *p <= '9'; ++p)
        value = value > 100000 ? value : value * 10 + (int) (*p - '0');
    return value;
}

// The text as a decimal number, read whole (blanks around it aside):
// "-2,5" is no number rather than -2, "1e999" none rather than 0.
// Independent of the locale. Empty when it is one, else why not.
juce::String ReadValue(const juce::String& text, double& value)
{
    const std::string bytes = text.trim().toStdString();
    const char* first = bytes.c_str();
    const char* last = first + bytes.size();
    // from_chars takes a "-" but no "+".
    if (last - first > 1 && *first == '+' && first[1] != '-') ++first;
    const auto result = std::from_chars(first, last, value);
    const juce::String quoted = "the value \"" + text.trim() + "\"";
    if (result.ptr != last || first == last || result.ec == std::errc::invalid_argument) return quoted + " is no number";
    if (result.ec != std::errc() || !std::isfinite(value)) return quoted + " is out of range";
    return {};
}

std::string EightBit(const juce::String& name)
{
    char bytes[NamedParam::nameSize];
    CodePage::StringToBytesCurrent(name, bytes, (int) sizeof bytes);
    return bytes;
}

// Where a name is written: a numbered parameter (number above 0) or a
// named one; none for a name that names neither.
struct Target
{
    int number = 0;
    std::string name;
    bool Valid() const { return number > 0 || !name.empty(); }
    bool operator<(const Target& o) const { return number != o.number ? number < o.number : name < o.name; }
};

// The pipe's writes not yet handed to the engine thread, in the order their
// parameters were first written. At most one hand-over task waits on the
// engine at a time.
class GatheredWrites
{
public:
    enum class Added { Gathered, FirstSinceHandOver, Dropped };

    Added Add(const Target& target, double value)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto at = index.find(target);
        if (at != index.end()) writes[at->second].second = value;
        else if (writes.size() >= PipeParameters::pendingWriteLimit)
        {
            ++dropped;
            return Added::Dropped;
        }
        else
        {
            index.emplace(target, writes.size());
            writes.emplace_back(target, value);
        }
        if (handOverQueued) return Added::Gathered;
        handOverQueued = true;
        return Added::FirstSinceHandOver;
    }
    std::vector<std::pair<Target, double>> Take()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::pair<Target, double>> taken;
        taken.swap(writes);
        index.clear();
        handOverQueued = false;
        return taken;
    }
    size_t TakeDropped()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const size_t n = dropped;
        dropped = 0;
        return n;
    }

private:
    std::mutex mutex;
    std::vector<std::pair<Target, double>> writes;
    std::map<Target, size_t> index;
    size_t dropped = 0;
    bool handOverQueued = false;
};

GatheredWrites& Gathered()
{
    static GatheredWrites writes;
    return writes;
}

Target TargetOf(const juce::String& name)
{
    Target t;
    const int number = NumberOf(name);
    if (number > lastNumbered) return t;
    if (number > 0) t.number = number;
    else t.name = EightBit(name);
    return t;
}

NamedParamTable& TableOf(Interpreter::InterpCls& interp, const std::string& name)
{
    return name[0] == '_' ? interp.state.globals : interp.state.levels[0].locals;
}

double ReadOn(Interpreter::InterpCls& interp, const juce::String& name)
{
    const int number = NumberOf(name);
    if (number > 0) return number <= lastNumbered ? interp.state.params[number] : 0.0;
    const std::string bytes = EightBit(name);
    if (bytes.empty()) return 0.0;
    if (bytes[0] != '_') return interp.state.levels[0].locals.GetValue(bytes.c_str());
    const NamedParam* p = interp.state.globals.Get(bytes.c_str());
    if (p == nullptr) return 0.0;
    // In the program's units, as the program itself reads it; nothing is
    // written back.
    return p->InProgramUnits(Units::IsInch(interp.state.modal.units));
}

void WriteOn(Interpreter::InterpCls& interp, const Target& target, double value)
{
    if (target.number > 0) interp.state.SetParamOutside(target.number, value);
    else TableOf(interp, target.name).Set(target.name.c_str(), 0, 0, value);
}
}

void PipeParameters::Write(const juce::String& name, double value)
{
    Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr) return;
    const Target target = TargetOf(name);
    if (!target.Valid()) return;
    PipeEngineWait::Run([interp, target, value] { WriteOn(*interp, target, value); }, false);
}

bool PipeParameters::WriteQueued(const juce::String& name, double value)
{
    if (Interpreter::InterpreterInstance == nullptr) return true;
    const Target target = TargetOf(name);
    if (!target.Valid()) return true;
    switch (Gathered().Add(target, value))
    {
        case GatheredWrites::Added::Dropped: return false;
        case GatheredWrites::Added::Gathered: return true;
        case GatheredWrites::Added::FirstSinceHandOver: break;
    }
    // Queued without a wait; runs at once where there is no engine thread.
    if (MotionEngine* engine = MotionEngineInstance) engine->RunOnEngineThread(&ApplyQueuedWrites, 0);
    else ApplyQueuedWrites();
    return true;
}

void PipeParameters::ApplyQueuedWrites()
{
    const auto writes = Gathered().Take();
    Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr) return;
    for (const auto& w : writes) WriteOn(*interp, w.first, w.second);
}

size_t PipeParameters::TakeDroppedWrites()
{
    return Gathered().TakeDropped();
}

double PipeParameters::Read(const juce::String& name)
{
    Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr) return 0.0;
    auto result = std::make_shared<double>(std::nan(""));
    if (!PipeEngineWait::Run([interp, name, result] { *result = ReadOn(*interp, name); }, true)) return std::nan("");
    return *result;
}

namespace
{
juce::String WhyNoParameter(const juce::String& name);

// The spelling a name should have had: "#100" is written "100", "#<_x>" and
// "<_x>" are written "_x". Empty when there is none to give.
juce::String SpellingMeant(const juce::String& name)
{
    juce::String meant = name.trimCharactersAtStart("#").trim();
    if (meant.startsWithChar('<') && meant.endsWithChar('>')) meant = meant.substring(1, meant.length() - 1).trim();
    return meant.isNotEmpty() && meant != name && WhyNoParameter(meant).isEmpty() ? meant : juce::String();
}

// Why `name` (trimmed, not empty) names no parameter a program reads; empty
// when it names one. A program writes #100 and #<_x>; the pipe takes the
// number or the name alone, and only one spelling of each: another would be
// a parameter of its own that no program can read.
juce::String WhyNoParameter(const juce::String& name)
{
    const juce::String quoted = "\"" + name + "\"";
    const juce::juce_wchar first = name[0];
    if (juce::CharacterFunctions::isDigit(first))
    {
        // A name read in part would reach another parameter than the one
        // meant ("12abc" #12, "4999.5" #4999).
        if (!name.containsOnly("0123456789"))
            return quoted + " names no parameter: a numbered one is written with digits alone";
        const int number = NumberOf(name);
        // Written, one above the last would be lost unseen; read, it would
        // answer a value no parameter holds.
        if (number == 0 || number > lastNumbered)
            return "numbered parameters run from 1 to " + juce::String(lastNumbered);
        return {};
    }
    if (name.length() >= NamedParam::nameSize)
        return "a parameter's name has " + juce::String(NamedParam::nameSize - 1) + " characters at most";
    bool control = false;
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p) control = control || *p < ' ' || *p == 0x7F;
    if (first == '_' || juce::CharacterFunctions::isLetter(first))
    {
        if (!name.containsAnyOf("#<>,\"") && !control) return {};
    }
    const juce::String meant = SpellingMeant(name);
    if (meant.isNotEmpty()) return quoted + " names no parameter: write it \"" + meant + "\" (the number or the name alone)";
    return quoted + " names no parameter: a numbered one is written with its number alone (1 to "
           + juce::String(lastNumbered) + "), a named one with its name alone, which begins with a letter or \"_\" "
           + "and holds none of # < > , \" (#<_depth> is \"_depth\")";
}
}

juce::String PipeParameters::WhyNotTaken(const juce::String& rest)
{
    juce::String name, value;
    bool write = false;
    if (!Parse(rest, name, value, write)) return "\"param\" needs the name of one parameter, and at most one \"=\"";
    const juce::String why = WhyNoParameter(name);
    if (why.isNotEmpty()) return why;
    double number = 0.0;
    return write ? ReadValue(value, number) : juce::String();
}

bool PipeParameters::IsLine(const juce::String& line)
{
    return line == "param" || line.startsWith("param ");
}

bool PipeParameters::IsQuery(const juce::String& rest)
{
    return !rest.containsChar('=');
}

bool PipeParameters::Parse(const juce::String& rest, juce::String& name, juce::String& value, bool& write)
{
    const juce::String text = rest.trimCharactersAtStart("\"").trimCharactersAtEnd("\"");
    juce::StringArray parts;
    int from = 0;
    for (int at = text.indexOfChar('='); at >= 0; at = text.indexOfChar(from, '='))
    {
        parts.add(text.substring(from, at));
        from = at + 1;
    }
    parts.add(text.substring(from));
    name = parts[0].trim();
    if (parts.size() > 2 || name.isEmpty()) return false;
    write = parts.size() == 2;
    value = write ? parts[1] : juce::String();
    return true;
}

std::string PipeParameters::AnswerLine(const juce::String& rest)
{
    juce::String name, value;
    bool write = false;
    // The pipe's reader names in the log what is not taken; a question is
    // answered all the same, so its client does not wait in vain.
    const juce::String why = WhyNotTaken(rest);
    if (why.isNotEmpty()) return IsQuery(rest) ? RefusalAnswer(why) : std::string();
    if (!Parse(rest, name, value, write)) return {};
    if (write)
    {
        double number = 0.0;
        ReadValue(value, number);
        WriteQueued(name, number);
        return {};
    }
    // Room for the longest "%lf" text (DBL_MAX has 309 digits before the point).
    char answer[400];
    std::snprintf(answer, sizeof answer, "%lf\n", Read(name));
    return answer;
}

std::string PipeParameters::RefusalAnswer(const juce::String& why)
{
    // One line, as every answer is: a line break in the reason would read as
    // a second answer.
    return "error: " + why.replaceCharacters("\r\n", "  ").toStdString() + "\n";
}
