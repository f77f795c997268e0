// vtrun parse FILE: reads every line of FILE with the interpreter's line
// reader; prints the number and error text of each line that fails, then
// "lines=<n> errors=<n>". Exit status 1 when any line failed.
//
// Lines are read as the machine run and the syntax check read them: a value
// that is not a number is an error. With no machine attached the position is
// the origin (tomachine[] and towork[] need one).
#include "VtRun.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "interpreter/state/InterpSettings.h"
#include "interpreter/text/InterpText.h"
#include <cstdio>
#include <memory>

namespace vtrun
{
int RunParse(int argc, char** argv)
{
    if (argc < 1)
    {
        std::fprintf(stderr, "usage: vtrun parse FILE\n");
        return 2;
    }
    InitCodeTables();
    Interpreter::LineListCls store;
    const int bytes = store.LoadFromPath(juce::String::fromUTF8(argv[0]));
    if (bytes < 0 || (bytes == 0 && store.GetLoadError().isNotEmpty()))
    {
        std::fprintf(stderr, "vtrun parse: %s: %s\n", argv[0],
                     bytes < 0 ? "cannot open" : store.GetLoadError().toRawUTF8());
        return 1;
    }
    const int lines = store.BuildIndex();
    auto interp = std::make_unique<Interpreter::InterpCls>();
    interp->Init(&store, nullptr, nullptr);
    interp->setup.machineMode = true;
    interp->setup.optionalBlock = InterpSettings::Current().gcodeOptionalBlock != 0;
    interp->state.PlannedPosition.Clear();
    interp->state.MachinePosition.Clear();
    interp->state.WorkPosition.Clear();
    int errors = 0;
    char line[Interpreter::InterpCls::lineBufferSize];
    for (int i = 0; i < lines; ++i)
    {
        store.CopyLine(i, line, sizeof(line));
        interp->state.levels[0].lineCounter = i;
        interp->ClearError();
        if (interp->ReadLine(line) == 0) continue;
        ++errors;
        const juce::String message = InterpText::BytesToString(
            interp->error.message, InterpError::messageSize, InterpText::programCodePage);
        std::printf("%d: %s\n", i + 1, message.toRawUTF8());
    }
    std::printf("lines=%d errors=%d\n", lines, errors);
    return errors > 0 ? 1 : 0;
}
}
