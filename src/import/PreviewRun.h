#pragma once
// How the exporters run a program: a private interpreter in preview mode (no
// machine, no dialogs, no messages, no scripts), scanned for subroutines,
// then executed line by line with the stop request looked at before every
// line, as the preview builder runs it. Used on the exporter's thread.
#include <atomic>

struct InterpSetup;
namespace Interpreter { class InterpCls; }

class PreviewRun
{
public:
    /// The run options of a preview run.
    static void Options(InterpSetup& s);
    /// Scan and execution; the last line's code, 2 when stopped. `stop` may
    /// be null.
    static int Run(Interpreter::InterpCls& interp, const std::atomic<bool>* stop);
};
