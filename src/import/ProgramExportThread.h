#pragma once
// An export of the loaded program into a file on its own thread: the shared
// request, run and report of the CSV and DXF exporters. A run writes through
// the exporter's ExportTo, logs "<format> export failed: <why>" when it
// fails, and tells the requester's callback the outcome.
//
// Threads: StartRequest on the message thread; the run on the thread; the
// callback is called on that thread.
#include "import/ConverterThread.h"
#include <atomic>

namespace Interpreter { class LineListCls; }

class ProgramExportThread : public ConverterThread
{
public:
    using Callback = void (*)(bool ok);

    ProgramExportThread(const char* threadName, const char* formatName)
        : ConverterThread(threadName, false), format(formatName) {}

    void SetRequest(const juce::File& p, Callback c) { path = p; callback = c; }
    /// Starts the export of the loaded program into `path`. Does nothing when
    /// the program is empty. A request while an export runs is refused: its
    /// callback gets false at once and the running export is left alone.
    void StartRequest(const juce::File& path, Callback callback);

protected:
    /// Writes `program` into `path`; false with `error` set when it failed.
    virtual bool ExportTo(Interpreter::LineListCls& program, const juce::File& path,
                          const std::atomic<bool>* stop, juce::String& error) = 0;

private:
    bool Convert() override;

    const char* format;
    juce::File path;
    Callback callback = nullptr;
};
