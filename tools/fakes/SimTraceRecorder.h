#pragma once
// Writes the points and calls files (formats in RecordingController.h) of a
// run on the simulated controller: it observes the simulator and records each
// request in the simulator's cycle that executed it, so `cycle` in the files
// is the simulator's consumed output cycle.
//
// The files keep the order in which the requests were made, as the
// recording controller's do: a request the simulator does not queue (an
// immediate one, Begin, End, Flush...) made while queued ones still wait is
// written when the last of those has run, with that cycle.
//
// Threads: the simulator calls in with its consumer lock held (on its "Sim"
// thread, or on the engine's), so the files are written by one thread at a
// time. The record of a slot can only be read on the engine's thread, so its
// line and note are taken in Accepted and kept until the request runs. Open
// before the simulator opens, Close after it has closed (its thread ended).
#include "controller/ControllerSimObserver.h"
#include "fakes/RunTraceWriter.h"
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class SimTraceRecorder : public ControllerSimObserver
{
public:
    using SlotInfoFn = std::function<RunTraceWriter::SlotInfo(int slot)>;

    SimTraceRecorder(std::string pointsPath, std::string callsPath, SlotInfoFn slotInfo);

    /// False when a file cannot be created.
    bool Open() { return files.Open(); }
    /// False when a file could not be written (then it is not there).
    bool Close();

    void Accepted(const ControllerSimRequest& request) override;
    void Executed(int64_t cycle, const ControllerSimRequest& request) override;

private:
    struct Held
    {
        ControllerSimRequest request;
        RunTraceWriter::SlotInfo info;
        uint64_t after = 0;   ///< queued requests made before it
    };

    RunTraceWriter::SlotInfo InfoOf(int32_t slot);
    void Write(int64_t cycle, const ControllerSimRequest& request, const RunTraceWriter::SlotInfo& info);
    void WriteHeld(int64_t cycle);

    RunTraceWriter files;
    SlotInfoFn slotInfo;
    std::mutex lock;   ///< guards `known` and `files`
    std::unordered_map<int32_t, RunTraceWriter::SlotInfo> known;   ///< one entry per ring slot at most
    uint64_t queued = 0, ran = 0;   ///< queued requests accepted, and run (or discarded)
    std::vector<Held> held;         ///< at most what the engine makes while the queue (9 places) drains
};
