#pragma once
// The frame every importer and exporter runs in: one named framework thread
// per converter kind, made at start-up and ended at shut-down (the pointers
// of ImportInstances.h); a run posts its progress and (imports) its end state
// through ConverterMessagesInstance.
//
// Imports run one at a time program-wide: all of them write into the one
// program store, and the import script's natives act on the running import.
// StartImport therefore asks every running import (of any kind) to stop and
// waits for it, up to 15000 ms; when one does not end, the new start fails
// with state 6 and nothing starts.
//
// Threads: StartImport and Shutdown on the message thread; Convert on the
// converter's own thread.
#include "import/ImportReport.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ConverterThread : public juce::Thread
{
public:
    static constexpr int stopWaitMs = 15000;

    ConverterThread(const juce::String& name, bool isImport);
    ~ConverterThread() override;

    /// Stops every running import, then calls `storeArguments` (the run's
    /// arguments change only once no run reads them) and starts this one.
    /// False (and state 6 posted, with why) when a running import did not
    /// stop in time.
    bool StartImport(const std::function<void()>& storeArguments = {}, int waitMs = stopWaitMs);
    /// Starts an export run (exports do not stop imports).
    bool StartExport();
    /// Stops every converter thread, each waited for up to `waitMs`; false
    /// when one of them still runs.
    static bool StopAll(int waitMs);
    /// StopAll at shut-down: a thread that does not stop in time ends the
    /// process (with a line on standard error) instead of being waited for
    /// without end while what it writes into goes away.
    static void StopAllForShutdown(int waitMs);
    /// Set while a stop was asked; read by Convert at its checkpoints and
    /// by the import script's watchdog.
    const std::atomic<bool>& StopRequest() const { return stopRequest; }

protected:
    /// The conversion; true when it succeeded.
    virtual bool Convert() = 0;
    /// Every derived destructor calls it first: its run must end while the
    /// whole object still exists.
    void StopBeforeDestruction() { RequestStopAndWait(stopWaitMs); }
    bool StopAsked() const { return stopRequest.load() || threadShouldExit(); }
    static void PostProgress(double value);
    static void PostState(int code, const std::string& text);
    static void PostNote(const std::string& title, const std::string& text);
    /// The report of this run, passing its lines on to `target`: made by an
    /// import's Convert, read by the end of the run for its state and text.
    ImportReport& NewReport(ImportLineSink* target);

private:
    void run() override;
    bool RequestStopAndWait(int waitMs);
    /// Which tools the interpreter's table defines as the run starts (read
    /// on the message thread, where the table is edited); empty without an
    /// interpreter, when nothing can be said.
    void TakeToolTable();

    const bool import;
    std::atomic<bool> stopRequest{ false };
    std::unique_ptr<ImportReport> report;
    std::vector<bool> definedTools;
};
