#pragma once
// Writes a program's toolpath points as rows of tab-separated axis words,
// the columns in the order of the position display ("displayAxisOrder"). The
// program runs through a private interpreter as the preview builder runs it.
//
// The file is written to a temporary file beside the target and renamed over
// it only when the export succeeded: a failed or stopped export leaves an
// existing file as it was.
//
// Threads: StartGCode2CSVExport on the message thread; the run on "GCode2CSV";
// the callback is called on that thread.
#include "import/ProgramExportThread.h"
#include "core/AxisVec.h"
#include <cstdio>

namespace Interpreter { class LineListCls; }

class GCode2CSV final : public ProgramExportThread
{
public:
    GCode2CSV() : ProgramExportThread("GCode2CSV", "CSV") {}
    ~GCode2CSV() override { StopBeforeDestruction(); }

    /// Runs the export of `program` into `path` on the calling thread. `stop`
    /// may be null. `error` receives why it failed.
    static bool Export(Interpreter::LineListCls& program, const juce::File& path, const std::atomic<bool>* stop,
                       juce::String& error);

    /// The preview consumer: one row per point; false when no file is open.
    bool WriteRow(const AxisVec& point);


private:
    bool ExportTo(Interpreter::LineListCls& program, const juce::File& path, const std::atomic<bool>* stop,
                  juce::String& error) override
    {
        return Export(program, path, stop, error);
    }

    std::FILE* file = nullptr;
    int columns[9] = {};
};

/// Starts the export of the loaded program. Does nothing when the program is
/// empty. A request while an export runs is refused: its callback gets false
/// at once and the running export is left alone; so does a request without
/// the thread.
void StartGCode2CSVExport(const juce::File& path, GCode2CSV::Callback callback);
