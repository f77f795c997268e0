#pragma once
// The preview builder: runs the loaded program through a private interpreter
// on its own thread ("GCodeLoader") and keeps what the views need of it: the
// path as PreviewVertex chunks, per program line the vertex ranges it produced
// (LineVertexRange lists hung on the program store's line records), extents,
// path length, a time estimate and the line where a limit stopped the run.
//
// Threads and locks:
// - Start, Clear, Reload run on the message thread; Cancel on any thread
//   except the builder's own. Each of them first stops a running build and
//   waits for it, so no two builds overlap and nothing is emptied under a
//   running build. Callers that replace or clear the program store call
//   Cancel first for the same reason.
// - A build fills a vertex store of its own and hands it over whole under
//   the loader lock (GetLock) when it succeeds: a reader holding the lock as
//   reader sees either no vertices or the complete path, never a half-built
//   one. The renderer takes the lock as writer while it copies the chunks and
//   resets the two toolpath flags.
// - The ranges on the line records are written by the build without a lock
//   while IsLoaded() is false. Readers hold the program store's lock as
//   reader and read ranges only while IsLoaded() is true: the build clears
//   the flag under that lock as writer before it touches any range.
// - While the interpreter runs, its points go through a pipe to a second
//   thread of the build that does the vertex work, in the points' order (one
//   thread alone when that thread cannot be had). Once it has applied the
//   last point it colours the path while the builder thread gives the lines
//   without motion their ranges; the build ends that thread before it
//   publishes. Everything written below "builder thread only" is written by
//   one of the two at a time. For a large program a third thread faults the
//   memory the two are about to write in ahead (GCode_Loader_BuildAids.h).
// - Totals, extents and the limit line are published at the end of a build
//   under a small lock of their own; the getters return copies.
// - The highlighted lines have their own read-write lock, taken by the
//   callers (writer: the line list; reader: the toolpath drawing).
//
// Messages (PreviewMessagesInstance): run start: progress 100, state 4,
// state 0; progress fractions at most every 100 ms while running; success:
// state 4, progress 0, state 1 (with a text when a limit stopped the build);
// failure: progress 0, state 2 (error text) or 3 (cancelled). Clear:
// progress 100, state 4, progress 0, state 0. Start: progress 100.
#include "preview/PreviewVertexStore.h"
#include "preview/PreviewPointPipe.h"
#include "interpreter/ports/PreviewTotalsView.h"
#include "interpreter/state/OffsetsInForce.h"
#include "core/AxisVec.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Interpreter { class LineListCls; class InterpCls; }
struct LineRecord;

class GCode_Loader final : public juce::Thread, public PreviewTotalsView
{
public:
    /// `program`: the store to preview; null means the program-wide store
    /// (Interpreter::ProgramStoreInstance) as it is when a build starts.
    explicit GCode_Loader(Interpreter::LineListCls* program = nullptr);
    ~GCode_Loader() override;

    // ---- control (message thread; Cancel from any thread)
    void Start();
    void Clear();
    /// Builds a built preview again (nothing otherwise).
    void Reload();
    /// Builds the program's preview again after a table its build reads has
    /// changed: a built preview, one that stopped at an error (the table may
    /// now hold what it lacked), or a build still running on the old values.
    /// The store is read as it is, so a typed program stays as typed. Nothing
    /// without a program or after a cancelled build.
    void Recheck();
    /// Called on the message thread while the machine is idle. A program
    /// whose first move is an arc depends on where the machine stands (the
    /// arc begins there): once the machine has come to rest somewhere other
    /// than where the last build began, it is built and checked again from
    /// there (Recheck). Any other program is left alone, so a long program is
    /// never rebuilt for a jog.
    void FollowMachine();
    /// Whether the build in hand was started by FollowMachine (message
    /// thread): its failure is said in the status line and the log, never
    /// in a box that would open at every rest of a jog.
    bool StartedByMachineMove() const { return followBuild; }
    /// Changes with every Start and Clear, except those of Reload and
    /// Recheck, which draw the same program again: what the line list keeps
    /// of a program (selected lines, bookmarks) stays while it is the same
    /// (message thread).
    uint32_t GetProgramSerial() const { return programSerial; }

    /// Called on the message thread while the machine is idle. The
    /// preview's points are machine positions, placed by the offsets, tool
    /// lengths and transformation in force when it was built: once the
    /// machine's interpreter may have changed them (a run, an MDI line or a
    /// script ended, the engine published a new modal state or matrix, or
    /// NoteOffsetsMayHaveChanged), they are compared with those of the
    /// preview, and a preview built with others is built again (Recheck)
    /// when the settings reload the preview after a script. A long program
    /// is therefore rebuilt only when something it depends on changed, once
    /// the run or line that changed it has ended.
    void FollowOffsets();
    /// Something other than the engine's own runs changed what places the
    /// preview (a table edited in a dialog); the next FollowOffsets compares.
    /// Any thread.
    void NoteOffsetsMayHaveChanged() { offsetsNoted = true; }
    enum class Placement
    {
        Current,     ///< built, with the offsets in force now
        Building,    ///< a build runs
        Changed,     ///< built with other offsets
        Unknown,     ///< nothing built, or the engine did not answer in time
    };
    /// Whether the positions of the preview's lines are where the program
    /// now goes (message thread; asks the engine's thread, which is idle,
    /// at most a short while). With `rebuild`, a preview built with other
    /// offsets is built again at once (Recheck). While a run holds at a
    /// pause the preview is that run's: Current.
    Placement CheckPlacement(bool rebuild);
    /// Stops a running build and waits for it at most 30 s; true when no
    /// build runs afterwards. The build checks the request at every line and
    /// every point, so it is never killed.
    bool Cancel();
    /// Cancel, for a build whose program is being replaced (a new program, a
    /// close, an import, a settings file): it ends with a refresh (state 0),
    /// not with the "Abort!" alert, which nobody asked for and which would
    /// hold up what waits for the window to be free.
    bool CancelForNewProgram();
    /// Ends a running build without waiting for it (any thread). Unlike
    /// Cancel it lets the build finish indexing the store first: the program
    /// stays whole, only its preview is given up (state 3).
    void Abort() { cancel = true; }
    bool IsRunning() const { return isThreadRunning(); }
    bool IsLoaded() const { return loaded.load(); }

    // ---- results (copies; meaningful once loaded)
    AxisVec GetFileMin() const;
    AxisVec GetFileMax() const;
    AxisVec GetTraverseMin() const;
    AxisVec GetTraverseMax() const;
    AxisVec GetFeedMin() const;
    AxisVec GetFeedMax() const;
    double GetTotalLength() const override;
    double GetTotalTime() const override;
    int GetLimitLine() const override;
    AxisVec GetExtent(Extent which) const override;
    /// Lines executed by the last build (repeats of loops and subroutines
    /// counted each time).
    int GetProcessedLines() const { return processedLines.load(); }
    /// Message of the last failed build.
    juce::String GetErrorText() const;
    /// What the last build that loaded found about where the program ends,
    /// when a "%" line ends it with lines after it that are never run: the
    /// line, why, and how many lines are left; empty otherwise.
    juce::String GetEndNote() const;
    /// Whether the last build stopped at an error (not cancelled): the store
    /// still holds the program's text, indexed, for the line list to show.
    /// Cleared, with the loaded flag, under the store's lock as writer.
    bool HasFailed() const { return failed.load(); }
    /// The row of the program the last build stopped at; -1 when it did not
    /// fail on a line of the program itself (a subroutine file's line, an
    /// empty program).
    int GetErrorRow() const { return HasFailed() ? errorRow.load() : -1; }

    // ---- vertices (hold GetLock: readers as reader, the renderer as writer)
    juce::ReadWriteLock& GetLock() { return lock; }
    int GetVertexCount() const { return vertices.GetCount(); }
    PreviewVertex* GetVertex(int i) const { return vertices.Get(i); }
    int GetChunkCount() const { return vertices.GetChunkCount(); }
    /// Chunk c (the caller keeps c below GetChunkCount()); n: its filled part.
    PreviewVertex* GetChunk(int c, int& n) const { return vertices.GetChunk(c, n); }
    /// The vertex that ends the path segment holding cumulative length x; 0
    /// without vertices; the last vertex for x at or beyond the total length.
    int FindVertexByLength(float x) const;
    /// The height (Z as the vertices hold it, without the display origin) a
    /// run started at vertex `vertex` would cross to it at: the height the
    /// program last chose to cross at before it, for the tool length in
    /// force there (the restart's rule). NaN when the program has not
    /// crossed before it.
    double TraverseHeightBefore(int vertex) const;
    /// The feed (mm/min) at which the program goes down into the work by
    /// vertex `vertex`: the feed of its last plunge (a feed move that lowered
    /// Z alone) up to the line of that vertex, as a run started from there
    /// enters the work; before the program's first plunge the feed in force
    /// per minute (the settings' feed without one). NaN before any line.
    double PlungeFeedAt(int vertex) const;
    /// The tool the program has in the spindle at vertex `vertex` and the
    /// tool length (Z of the tool offset, mm) in force there: the length
    /// the vertex's machine Z was placed with. False before the first point.
    bool ToolAt(int vertex, int& tool, double& length) const;

    /// Set when a build ended with vertices: the renderer rebuilds its
    /// buffers. Set when the preview was cleared, is being rebuilt or ended
    /// without vertices: the renderer drops its toolpath. Changed under the
    /// loader lock as writer.
    std::atomic<bool> newToolpath{ false };
    std::atomic<bool> toolpathCleared{ false };

    // ---- highlighted lines (1-based line numbers); callers hold the lock
    void LockSelectedLines() { selectedLinesLock.enterWrite(); }
    void UnlockSelectedLines() { selectedLinesLock.exitWrite(); }
    void ReadLockSelectedLines() { selectedLinesLock.enterRead(); }
    void ReadUnlockSelectedLines() { selectedLinesLock.exitRead(); }
    void ClearSelectedLines() { selectedLines.clear(); }
    void AddSelectedLine(int line) { selectedLines.push_back(line); }
    int GetSelectedLineCount() const { return static_cast<int>(selectedLines.size()); }
    int GetSelectedLine(int i) const
    {
        return i >= 0 && i < GetSelectedLineCount() ? selectedLines[static_cast<size_t>(i)] : -1;
    }

    // ---- the interpreter's point consumer (builder thread)
    /// user: the loader; false with a null user.
    static bool PreviewCallback(void* user, int line, const AxisVec* position, int kind, double feed);
    /// Records one point of line `line`: false when the line has no record,
    /// no memory is left for a chunk or the build is being cancelled.
    bool AddMove(int line, const AxisVec& p, int kind, double feed);
    /// As AddMove, through the pipe to the vertex thread; false as AddMove
    /// would be, or when the vertex thread ran out of memory before.
    bool QueueMove(int line, const AxisVec& p, int kind, double feed);

    /// Bytes held by the vertices of the current preview (benchmarks).
    size_t GetVertexMemorySize() const { return vertices.GetMemorySize(); }

    void run() override;

private:
    struct Totals
    {
        AxisVec fileMin, fileMax, traverseMin, traverseMax, feedMin, feedMax, feedPlaneMin, feedPlaneMax;
        double totalLength = 0.0;
        double totalTime = 0.0;
        int limitLine = -1;
        void Reset(bool forRun);
    };

    enum class RunEnd { Success, Failure };
    struct BuildAids;

    Interpreter::LineListCls* Program() const;
    void ResetLastPoint();
    void ResetTotals();
    /// The end note for a run of the program that ended at `row`'s "%"
    /// (builder thread).
    bool StopRequested() const { return cancel.load(std::memory_order_relaxed) || threadShouldExit(); }
    void TakeMachineValues();
    /// The offsets in force on the machine's interpreter now, read on the
    /// engine's thread within `waitMs`; unknown (empty) when it did not answer.
    static OffsetsInForce OffsetsNow(int waitMs);
    static AxisVec MachineStandsAt();
    int RunInterpreter(Interpreter::InterpCls& interp, BuildAids& aids);
    int ExecuteLines(Interpreter::InterpCls& interp, BuildAids& aids);
    int ExecuteLinesFrom(Interpreter::InterpCls& interp, int rc, juce::uint32 started);
    void BuildFromPipe();
    RunEnd Finish(Interpreter::InterpCls& interp, int rc, BuildAids& aids);
    bool ColourVertices();
    bool FillLinesWithoutRanges(int lineCount);
    void Publish(RunEnd end);
    bool AppendVertex(const AxisVec& p, int kind, int line, float length);
    bool AddRange(LineRecord& rec, int line, int kind, bool startAppended);
    void UpdateProgress(int line);
    void UpdateExtents(const AxisVec& p, int kind);

    static void PostProgress(double value);
    static void PostState(int code, const juce::String& text = {});

    Interpreter::LineListCls* const fixedProgram;
    // The machine interpreter's setup and state the build starts from: taken
    // on the message thread before the builder starts, read by it alone.
    std::shared_ptr<Interpreter::InterpCls> machineValues;
    // Where the machine stood when those were taken (machine coordinates,
    // NaN without a controller): the build begins there. Written before the
    // builder starts.
    AxisVec startPosition = AxisVec().SetAllNaN();
    // The last build's first move was an arc (written by the builder).
    std::atomic<bool> startMatters{ false };
    // FollowMachine's previous reading (message thread).
    AxisVec lastSeenPosition = AxisVec().SetAllNaN();
    // The build in hand came from FollowMachine (message thread).
    bool followBuild = false;
    // See GetProgramSerial (message thread).
    uint32_t programSerial = 0;
    // The offsets in force when the machine values were taken (message thread).
    OffsetsInForce builtWith;
    // The engine's change count FollowOffsets last compared at (message thread).
    uint32_t offsetsCheckedAt = 0;
    bool offsetsCheckedOnce = false;
    std::atomic<bool> offsetsNoted{ false };

    juce::ReadWriteLock lock;
    PreviewVertexStore vertices;   // published; guarded by lock

    mutable std::mutex totalsLock;
    Totals totals;       // published; guarded by totalsLock
    std::atomic<bool> loaded{ false };
    std::atomic<bool> failed{ false };
    std::atomic<int> errorRow{ -1 };   // meaningful while failed
    juce::String errorText;   // guarded by totalsLock
    juce::String endNote;     // guarded by totalsLock

    // Builder thread only; set before the vertex thread starts.
    juce::String limitText;   // why a limit stopped the build, empty when none
    juce::String endText;     // the end note of the build in hand
    float origin[9] = {};
    double rapidSpeed = 0.0;
    double rapidSpeedRotary = 0.0;

    juce::ReadWriteLock selectedLinesLock;
    std::vector<int> selectedLines;

    // The interpreting thread writes the line count at every line, the
    // vertex thread its own state below at every point; both read the block
    // between at every point. Each on cache lines of its own, or every read
    // on one side misses on the other's writes and two threads build slower
    // than one.
    alignas(64) std::atomic<int> processedLines{ 0 };
    alignas(64) Interpreter::LineListCls* runProgram = nullptr;   // the store of the running build
    PreviewPointPipe* pipe = nullptr;   // set while the vertex thread runs
    std::atomic<bool> pipeFailed{ false };   // the vertex thread gave up
    std::atomic<bool> cancel{ false };
    std::atomic<bool> replaced{ false };   // the cancel is for a new program

    // The builder's vertex work (the vertex thread while it runs).
    alignas(64) PreviewVertexStore building;
    Totals acc;
    bool memoryFailed = false;
    juce::uint32 lastProgressTime = 0;
    double progress = 0.0;
    int progressCountdown = 0;
    int runLineCount = 0;
    int lastLine = -1;
    AxisVec lastPosition;
    int lastKind = 0;
    float lastLength = 0.0f;

    /// From vertex `vertex` on a run from the line would cross at `z`.
    struct TraverseMark
    {
        int vertex;
        float z;
    };
    void NoteClearance(double z);
    std::vector<TraverseMark> buildingTraverses;   // the build's own, in vertex order
    std::vector<TraverseMark> traverses;           // the published path's (under GetLock)

    /// From vertex `vertex` on the program goes into the work at `feed`.
    struct PlungeMark
    {
        int vertex;
        float feed;
    };
    /// Interpreting thread, before each line: hands the feed a run started
    /// after the lines so far would enter the work at, and the height it
    /// would cross at, when they changed, to the vertex work in the points'
    /// order.
    void SendCatchUpValues(const Interpreter::InterpCls& interp);
    void SendMark(double value, int kind, uint64_t& sent);
    /// The kinds of such values in the points' pipe (never a move's kind).
    static constexpr int plungeMarkKind = -1000;
    static constexpr int clearanceMarkKind = -1001;
    void NotePlungeFeed(double feed);
    /// From vertex `vertex` on the program has `tool` in the spindle with
    /// the tool length `length` in force.
    struct ToolMark
    {
        int vertex;
        int tool;
        double length;
    };
    static constexpr int toolMarkKind = -1002;   // the pipe's line carries the tool, its feed the length
    void SendTool(const ModalState& modal);
    const Interpreter::InterpCls* buildInterp = nullptr;   // interpreting thread: the build's interpreter
    void NoteTool(int tool, double length);
    int toolSent = -1;                              // interpreting thread: the tool last sent
    uint64_t toolLengthSent = 0;                    // interpreting thread: bits of the length last sent
    std::vector<ToolMark> buildingTools;            // the build's own, in vertex order
    std::vector<ToolMark> tools;                    // the published path's (under GetLock)
    uint64_t plungeSent = 0;                        // interpreting thread: bits of the feed last sent
    uint64_t clearanceSent = 0;                     // interpreting thread: bits of the height last sent
    std::vector<PlungeMark> buildingPlunges;        // the build's own, in vertex order
    std::vector<PlungeMark> plunges;                // the published path's (under GetLock)
};
