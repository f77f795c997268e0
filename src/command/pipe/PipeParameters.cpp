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
#include <charconv>
#include <cmath>
#include <cstdio>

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

// The text's leading decimal number; 0 when it starts with none or the
// number is out of range. Independent of the locale, and never overflows.
double NumberValue(const juce::String& text)
{
    const std::string bytes = text.trim().toStdString();
    const char* first = bytes.c_str();
    if (*first == '+') ++first;
    double value = 0.0;
    const auto result = std::from_chars(first, bytes.c_str() + bytes.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

std::string EightBit(const juce::String& name)
{
    char bytes[NamedParam::nameSize];
    CodePage::StringToBytesCurrent(name, bytes, (int) sizeof bytes);
    return bytes;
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
}

void PipeParameters::Write(const juce::String& name, double value)
{
    Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr) return;
    const int number = NumberOf(name);
    if (number > lastNumbered) return;
    const std::string bytes = number > 0 ? std::string() : EightBit(name);
    if (number <= 0 && bytes.empty()) return;
    PipeEngineWait::Run([interp, number, bytes, value] {
        if (number > 0) interp->state.params[number] = value;
        else TableOf(*interp, bytes).Set(bytes.c_str(), 0, 0, value);
    }, false);
}

double PipeParameters::Read(const juce::String& name)
{
    Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr) return 0.0;
    auto result = std::make_shared<double>(std::nan(""));
    if (!PipeEngineWait::Run([interp, name, result] { *result = ReadOn(*interp, name); }, true)) return std::nan("");
    return *result;
}

std::string PipeParameters::AnswerLine(const juce::String& rest)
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
    const juce::String name = parts[0].trim();
    if (parts.size() > 2 || name.isEmpty()) return {};
    if (parts.size() == 2)
    {
        Write(name, NumberValue(parts[1]));
        return {};
    }
    // Room for the longest "%lf" text (DBL_MAX has 309 digits before the point).
    char answer[400];
    std::snprintf(answer, sizeof answer, "%lf\n", Read(name));
    return answer;
}
