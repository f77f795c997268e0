#pragma once
// Pipe lines that need the engine thread (parameter lines, work positions)
// share one wait for it. The engine takes such work between two of its lines;
// while it is held up (a long line, a dwell, a wait for an input) the first
// line waits its time-out, and every later one answers at once without
// waiting until the engine has run the work that timed out. So a burst of
// queries behind a stalled engine costs one time-out, not one each, and the
// lines behind them (an "estop") are not held up for seconds.

#include <functional>

namespace PipeEngineWait
{
/// How long one line waits for a free engine, in milliseconds.
constexpr int waitMs = 250;

/// Runs `work` on the engine thread, after the pipe's gathered parameter
/// writes (PipeParameters::WriteQueued) (at once when there is no engine
/// thread). True when it has run. False when the engine did not take it in
/// time, or is held up and `needsResult` says that running it later is of
/// no use: then it never runs. Work that does not need a result (a write)
/// is always queued and runs later, in order.
bool Run(const std::function<void()>& work, bool needsResult);

/// Whether an earlier wait ran out and the engine has not yet caught up.
bool EngineHeldUp();
}
