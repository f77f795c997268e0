#pragma once
// A build's helpers (builder thread): the pipe and the thread that does the
// vertex work beside the interpreter, and for a large program the thread that
// faults fresh memory in ahead of the interpreting thread (the pipe's
// batches) and of the vertex thread (the vertex chunks and the line ranges).
//
// Made before the index is built, so that the first pages are faulted in
// meanwhile. The vertex thread applies the points in order; once the stream
// is drained it colours the path, while the builder thread gives the lines
// without motion their ranges. End (also the destructor, so on every path,
// exceptions included) closes the stream, joins both threads and detaches the
// prefault thread from the vertex store: nothing is published or freed before.
#include "preview/GCode_Loader.h"
#include <memory>
#include <thread>

struct GCode_Loader::BuildAids
{
    explicit BuildAids(GCode_Loader& l) : loader(l) {}
    ~BuildAids() { End(); }
    BuildAids(const BuildAids&) = delete;
    BuildAids& operator=(const BuildAids&) = delete;

    /// Makes the pipe (not when the process may run on one processor only)
    /// and, when `large`, starts faulting in ahead. Without a pipe the builder
    /// thread does the vertex work itself.
    void Begin(bool large);
    /// With the thread faulting in ahead, makes the block the line ranges of
    /// `program` will fill and has it faulted in: the vertex thread then
    /// never stops at a fresh page of ranges.
    void FaultInRanges(Interpreter::LineListCls& program);
    /// Starts the vertex thread on the pipe (the loader's `pipe` is set while
    /// it runs); without one the builder thread does the vertex work itself.
    void StartVertexThread();
    /// Ends the stream, stops faulting in ahead and waits until the vertex
    /// thread has applied every point or given up; it then colours the path.
    void DrainVertexThread();
    /// Waits for the vertex thread; true when it coloured the whole path.
    bool JoinVertexThread();
    void End();

    GCode_Loader& loader;
    std::unique_ptr<PreviewPointPipe> points;   // declared before prefault: outlives its thread
    PageWarmer prefault;
    std::thread vertexThread;
    bool coloured = false;   // written by the vertex thread, read after the join
};
