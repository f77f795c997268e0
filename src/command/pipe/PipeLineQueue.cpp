/*
 * Holds lines in order of arrival under one mutex, each charged with the estimated handling time
 * of its kind. Push adds that charge to the totals and makes room at the front, Pop takes the same
 * charge off again, and Handled feeds the measured time back into the estimate that later lines
 * are charged with.
 */
#include "command/pipe/PipeLineQueue.h"
#include "command/pipe/PipeLine.h"
#include "command/pipe/PipeParameters.h"
#include <algorithm>
#include <chrono>

namespace
{
size_t SizeOf(const juce::String& line)
{
    return line.getNumBytesAsUTF8() + 1;
}

// The enum's order is the index into both `estimateUs` and `dropped`, so a reordered kind needs
// its starting estimate moved along with it.
int Index(PipeLineQueue::Kind kind)
{
    return (int) kind;
}

// Queries answered from the engine thread's interpreter: a parameter read and
// the work position (not "posmachine").
bool NeedsEngine(const juce::String& line)
{
    if (PipeParameters::IsLine(line)) return !line.containsChar('=');
    return line.startsWith("pos") && !line.startsWith("posmachine");
}
}

PipeLineQueue::Kind PipeLineQueue::KindOf(const juce::String& line)
{
    // Keywords go first, so a "gcode " line holding "=" is still an action. Whatever fits no other
    // kind, unknown text included, counts as a query.
    if (PipeLine::MatchLine(line).keyword != PipeLine::Keyword::None) return Kind::Action;
    if (PipeParameters::IsLine(line) && line.containsChar('=')) return Kind::ParamWrite;
    if (NeedsEngine(line)) return Kind::EngineQuery;
    return Kind::Query;
}

const char* PipeLineQueue::KindName(Kind kind)
{
    switch (kind)
    {
        case Kind::Action: return "actions";
        case Kind::ParamWrite: return "\"param\" writes";
        case Kind::EngineQuery: return "\"param\" reads and work positions";
        case Kind::Query: return "other queries";
    }
    return "";
}

bool PipeLineQueue::Push(const juce::String& line, Kind kind, const PipeAnswerWriter::Question& question, uint64_t tag)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (closed) return false;
        // Stored with the line, because the estimate may change before Pop subtracts it; taking
        // off the newer value would let `workUs` drift.
        const int64_t cost = estimateUs[(size_t) Index(kind)];
        const auto over = [&] {
            // At 2000 us each, 250 engine queries fill the 500 ms exactly, and the next line of
            // any kind is over. An empty queue is never over, so even a line dearer than the whole
            // limit gets in.
            return !lines.empty()
                   && (workUs + cost > (int64_t) workLimitMs * 1000 || lines.size() >= lineLimit
                       || bytes + SizeOf(line) > byteLimit);
        };
        // The oldest lines give way: a client that asks after a flood is
        // answered, and what it asks is not lost behind what was sent before.
        // An action never gives way.
        while (over() && lines.front().kind != Kind::Action)
        {
            Waiting& oldest = lines.front();
            ++dropped[(size_t) Index(oldest.kind)];
            bytes -= SizeOf(oldest.line);
            workUs -= oldest.costUs;
            lines.pop_front();
        }
        // Still over means that an action stands at the front. The new line is refused even if it
        // is an action itself.
        if (over())
        {
            ++dropped[(size_t) Index(kind)];
            return false;
        }
        bytes += SizeOf(line);
        workUs += cost;
        actions += kind == Kind::Action ? 1 : 0;
        lines.push_back({ line, kind, cost, question, tag });
    }
    wake.notify_one();
    return true;
}

bool PipeLineQueue::Pop(juce::String& line, Kind& kind, int timeoutMs, PipeAnswerWriter::Question* question,
                        uint64_t* tag)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return closed || !lines.empty(); }))
        return false;
    if (closed) return false;
    Waiting& front = lines.front();
    line = std::move(front.line);
    kind = front.kind;
    if (question != nullptr) *question = front.question;
    if (tag != nullptr) *tag = front.tag;
    actions -= kind == Kind::Action ? 1 : 0;
    // Measured on `line`, since the text has already been moved out of `front`.
    bytes -= SizeOf(line);
    workUs -= front.costUs;
    lines.pop_front();
    return true;
}

void PipeLineQueue::Handled(Kind kind, int64_t microseconds)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // An eighth of each new measure: a single slow line (an answer that
    // waited for its reader) moves the estimate without ruling it.
    int64_t& e = estimateUs[(size_t) Index(kind)];
    // From 50, a measure of 2050 us adds 2000 / 8 and gives 300. Differences below 8 us divide to
    // zero and change nothing.
    e += (std::max<int64_t>(microseconds, 1) - e) / 8;
    e = std::max<int64_t>(e, 1);
}

void PipeLineQueue::Close()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The totals are cleared together with the lines they describe. Lines discarded here are
        // not counted as dropped, and earlier counts stay for TakeDropped.
        closed = true;
        lines.clear();
        bytes = 0;
        actions = 0;
        workUs = 0;
    }
    wake.notify_all();
}

PipeLineQueue::Counts PipeLineQueue::TakeDropped()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Copied and reset under one lock, so a drop counted by Push meanwhile is neither lost nor
    // reported twice.
    const Counts n = dropped;
    dropped = {};
    return n;
}

size_t PipeLineQueue::ActionsWaiting() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return actions;
}

int64_t PipeLineQueue::EstimateUs(Kind kind) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return estimateUs[(size_t) Index(kind)];
}
