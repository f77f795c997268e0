#pragma once
// The CSV point import on its own thread: the file becomes "%", one "G01" line
// per new point, "%" in the program store.
//
// Threads: StartCSVImport on the message thread; the run on "CSV2GCode".
#include "import/ConverterThread.h"
#include <string>

namespace Interpreter { class LineListCls; }
class ImportLineSink;

class CSV2GCodeThread final : public ConverterThread
{
public:
    CSV2GCodeThread() : ConverterThread("CSV2GCode", true) {}
    ~CSV2GCodeThread() override { StopBeforeDestruction(); }

    /// The program store the next run writes into; null: the loaded program's.
    /// Changed only while no run is active.
    void SetTarget(Interpreter::LineListCls* store) { target = store; }
    void SetPath(const juce::String& p) { path = p; }

    /// Converts the file into `out`; false when it cannot be loaded (why into
    /// `whyFailed` when given) or `stop` was set on the way. `stop` may be null.
    static bool Convert(const juce::String& path, ImportLineSink& out, const std::atomic<bool>* stop,
                        std::string* whyFailed = nullptr);
    /// The same on text in memory (no file, no progress).
    static void ConvertText(const char* text, size_t size, ImportLineSink& out);

private:
    bool Convert() override;

    juce::String path;
    Interpreter::LineListCls* target = nullptr;
};

/// Starts the CSV import of `path` (message thread). False when a running
/// import did not stop in time (state 6 posted), or without the thread.
bool StartCSVImport(const juce::String& path);
