// Bracket expressions and functions of the line reader: the input is read as
// the value of a parameter assignment, "#1=[<input>]", and as a whole line of
// its own, each with the strict number checks of machine mode off and on.
#include "FuzzSupport.h"
#include "interpreter/InterpCls.h"
#include <memory>
#include <string>

namespace
{
Interpreter::InterpCls& Interp()
{
    static const std::unique_ptr<Interpreter::InterpCls> interp = std::make_unique<Interpreter::InterpCls>();
    return *interp;
}

void Read(const std::string& line, bool machineMode)
{
    Interpreter::InterpCls& interp = Interp();
    interp.Init(nullptr, nullptr, nullptr);
    interp.state.readingState = 1;
    interp.setup.machineMode = machineMode;
    // A few parameters with values, so that references are not all NaN.
    for (int i = 1; i <= 10; ++i) interp.state.params[i] = i * 1.5 - 4.0;
    interp.state.params[5000] = 7.0;
    interp.ReadLine(line.c_str(), false);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    const std::string text = Fuzz::Text(data, size);
    for (bool machineMode : { false, true })
    {
        Read("#1=[" + text + "]", machineMode);
        Read(text, machineMode);
    }
    return 0;
}
