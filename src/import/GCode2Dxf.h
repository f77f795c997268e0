#pragma once
// Writes the feed moves of a program as an R12 DXF drawing: every unbroken
// run of feed points becomes one 3D POLYLINE on the layer "Feed" (the layers
// "0" and "Traverse" are declared, empty). The program runs through a
// private interpreter as the preview builder runs it.
//
// The file is written to a temporary file beside the target and renamed over
// it only when the export succeeded: a failed or stopped export leaves an
// existing file as it was.
//
// Threads: StartGCode2DxfExport on the message thread; the run on
// "GCode2Dxf"; the callback is called on that thread.
#include "import/ProgramExportThread.h"
#include "core/AxisVec.h"

class DL_Dxf;
class DL_WriterA;
namespace Interpreter { class LineListCls; }

class GCode2Dxf final : public ProgramExportThread
{
public:
    GCode2Dxf() : ProgramExportThread("GCode2Dxf", "DXF") {}
    ~GCode2Dxf() override { StopBeforeDestruction(); }

    /// Runs the export of `program` into `path` on the calling thread. `stop`
    /// may be null. `error` receives why it failed.
    static bool Export(Interpreter::LineListCls& program, const juce::File& path, const std::atomic<bool>* stop,
                       juce::String& error);

    /// The preview consumer: a motion point of kind `kind`.
    bool Point(int kind, const AxisVec& p);


private:
    bool ExportTo(Interpreter::LineListCls& program, const juce::File& path, const std::atomic<bool>* stop,
                  juce::String& error) override
    {
        return Export(program, path, stop, error);
    }
    void Head();
    void FeedStep(const AxisVec& p);
    void EndFeed();
    void WriteVertex(const AxisVec& p);

    DL_Dxf* dxf = nullptr;
    DL_WriterA* dw = nullptr;
    bool inFeed = false, vertexPending = false;
    AxisVec last, previous;

};

/// Starts the export of the loaded program. Does nothing when the program is
/// empty. A request while an export runs is refused: its callback gets false
/// at once and the running export is left alone; so does a request without
/// the thread.
void StartGCode2DxfExport(const juce::File& path, GCode2Dxf::Callback callback);
