#include "preview/GCode_Loader_BuildAids.h"
#include "interpreter/store/LineListCls.h"
#include <exception>

void GCode_Loader::BuildAids::Begin(bool large)
{
    // Start declines on one processor: faulting in ahead would only move the
    // same work to a thread that takes turns with the builders.
    const bool ahead = large && prefault.Start();
    // Nor is there a vertex thread: on one processor it only takes turns with
    // the interpreting thread, and the points' way through the pipe is work
    // the builder thread does not have when it builds the vertices itself.
    if (!PageWarmer::SpareProcessor()) return;
    try
    {
        // The larger ring only where its memory is faulted in ahead: then it
        // costs the interpreting thread nothing and carries it over the
        // vertex thread's stops at fresh pages of the line ranges.
        points = std::make_unique<PreviewPointPipe>(ahead ? PreviewPointPipe::largeRing : PreviewPointPipe::smallRing);
    }
    catch (const std::bad_alloc&)
    {
        prefault.Stop();
        return;
    }
    if (!ahead) return;
    points->FaultIn(prefault);
    loader.building.SetPrefault(&prefault);
}

void GCode_Loader::BuildAids::FaultInRanges(Interpreter::LineListCls& program)
{
    if (!prefault.IsRunning()) return;
    size_t bytes = 0;
    if (void* room = program.ReserveRanges(bytes)) prefault.Request(room, bytes);
}

void GCode_Loader::BuildAids::StartVertexThread()
{
    if (points == nullptr || vertexThread.joinable()) return;
    coloured = false;
    loader.pipe = points.get();
    try
    {
        vertexThread = std::thread([this] {
            loader.BuildFromPipe();
            if (!loader.pipeFailed.load(std::memory_order_relaxed)) coloured = loader.ColourVertices();
        });
    }
    catch (const std::exception&)
    {
        // No thread to be had: the builder thread does the vertex work.
        loader.pipe = nullptr;
    }
}

void GCode_Loader::BuildAids::DrainVertexThread()
{
    if (vertexThread.joinable()) points->Close();
    // The interpreter is done: what is still to be written lies in memory
    // already faulted in, or is too little to be worth it. The thread ends
    // while the vertex thread drains the pipe rather than after, when its
    // last step would be waited for.
    prefault.Stop();
    if (vertexThread.joinable()) points->Drain();
}

bool GCode_Loader::BuildAids::JoinVertexThread()
{
    if (!vertexThread.joinable()) return false;
    points->Close();
    vertexThread.join();
    loader.pipe = nullptr;
    return coloured;
}

void GCode_Loader::BuildAids::End()
{
    JoinVertexThread();
    loader.building.SetPrefault(nullptr);
    prefault.Stop();
}
