/*
 * Runs converters on their own threads and keeps a process-wide list of them, so that a new import
 * or a shut-down can stop those still running. Starting an import first stops the running imports,
 * then stores the arguments, takes a snapshot of the tool table and launches the thread. The run
 * converts, then turns its report into notes and one end state. The list is guarded by a mutex
 * that is released before waiting for a thread.
 */
#include "import/ConverterThread.h"
#include "import/ImportInstances.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{
[[noreturn]] void EndProcess(const juce::String& threadName)
{
    std::fprintf(stderr, "The %s thread did not stop within %d ms; the program ends without waiting for it.\n",
                 threadName.toRawUTF8(), ConverterThread::stopWaitMs);
    // _Exit runs no destructors or exit handlers, so nothing is torn down under the running
    // thread, but it need not flush streams either.
    std::fflush(stderr);
    std::_Exit(1);
}

std::mutex registryMutex;
std::vector<ConverterThread*>& Registry()
{
    static std::vector<ConverterThread*> all;
    return all;
}
}

ConverterThread::ConverterThread(const juce::String& name, bool isImport) : juce::Thread(name), import(isImport)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    Registry().push_back(this);
}

ConverterThread::~ConverterThread()
{
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        auto& all = Registry();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    // The framework's own destructor would wait for the thread without end.
    if (!RequestStopAndWait(stopWaitMs)) EndProcess(getThreadName());
}

void ConverterThread::PostProgress(double value)
{
    if (ConverterMessagesInstance != nullptr) ConverterMessagesInstance->Progress(value);
}

void ConverterThread::PostState(int code, const std::string& text)
{
    if (ConverterMessagesInstance != nullptr) ConverterMessagesInstance->ImportEnded(code, text);
}

void ConverterThread::PostNote(const std::string& title, const std::string& text)
{
    if (ConverterMessagesInstance != nullptr) ConverterMessagesInstance->ImportNote(title, text);
}

void ConverterThread::TakeToolTable()
{
    // Stays empty without an interpreter, and run() then skips the tool check instead of calling
    // every tool missing.
    definedTools.clear();
    const Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr) return;
    const ToolTable& tools = interp->setup.tools;
    definedTools.assign(ToolTable::toolCount, false);
    for (int n = 0; n < ToolTable::toolCount; ++n)
    {
        const ToolTableEntry* e = tools.GetEntry(n);
        // Tool 0 is no tool: its length is 0 without a line for it.
        definedTools[static_cast<size_t>(n)] = n == 0 || (e != nullptr && e->number >= 0 && tools.Unreadable(n) == nullptr);
    }
}

ImportReport& ConverterThread::NewReport(ImportLineSink* target)
{
    report = std::make_unique<ImportReport>(target);
    return *report;
}

bool ConverterThread::RequestStopAndWait(int waitMs)
{
    // An idle converter counts as stopped, and its stop flag is left as it was.
    if (!isThreadRunning()) return true;
    // Both signals are needed: StopRequest() hands out only this flag, while the framework's exit
    // signal is separate.
    stopRequest.store(true);
    signalThreadShouldExit();
    return waitForThreadToExit(waitMs);
}

bool ConverterThread::StartImport(const std::function<void()>& storeArguments, int waitMs)
{
    std::vector<ConverterThread*> imports;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        for (ConverterThread* t : Registry())
            if (t->import) imports.push_back(t);
    }
    for (ConverterThread* t : imports)
        if (!t->RequestStopAndWait(waitMs))
        {
            PostState(6, "The import before it did not stop.");
            return false;
        }
    // The list includes this converter too, so its own earlier run has also ended before the
    // arguments change.
    if (storeArguments) storeArguments();
    TakeToolTable();
    // Cleared only after the waits, because stopping an earlier run of this same converter sets
    // it; left set, the new run would end as stopped.
    stopRequest.store(false);
    return startThread(juce::Thread::Priority::normal);
}

bool ConverterThread::StartExport()
{
    stopRequest.store(false);
    return startThread(juce::Thread::Priority::normal);
}

bool ConverterThread::StopAll(int waitMs)
{
    std::vector<ConverterThread*> all;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        all = Registry();
    }
    bool stopped = true;
    // The call stands before the && so that one failed wait does not keep the remaining threads
    // from being asked.
    for (ConverterThread* t : all) stopped = t->RequestStopAndWait(waitMs) && stopped;
    return stopped;
}

void ConverterThread::StopAllForShutdown(int waitMs)
{
    std::vector<ConverterThread*> all;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        all = Registry();
    }
    // Waits add up: three busy threads at 15000 ms each can take 45 s.
    for (ConverterThread* t : all)
        if (!t->RequestStopAndWait(waitMs)) EndProcess(t->getThreadName());
}

void ConverterThread::run()
{
    if (!import)
    {
        Convert();
        return;
    }
    PostProgress(100.0);
    // Without this, a Convert that makes no report would end with the text of the run before.
    report.reset();
    const bool ok = Convert();
    PostProgress(0.0);
    // Read once, so that state and text agree even if a stop arrives later.
    const bool stopped = StopAsked();
    PostProgress(0.0);
    if (report == nullptr)
    {
        // A conversion that succeeded but was asked to stop still ends as 6, not 5.
        PostState(ok && !stopped ? 5 : 6, stopped ? "The import was stopped." : "");
        return;
    }
    const int state = report->EndState(ok, stopped);
    // A length offset the table cannot give stops the program at its line:
    // said now, not first by the check of the loaded program.
    if (state == 5 && !definedTools.empty())
        if (const std::string note = report->ToolNote(definedTools); !note.empty())
            PostNote("Tools missing from the tool table", note);
    // What the program leaves undone (copper left joined) is said before
    // anyone cuts with it.
    if (state == 5)
        for (const std::string& warning : report->Warnings()) PostNote(ImportReport::warningTitle, warning);
    // Posted last, after the notes that belong to the run.
    PostState(state, report->Text(ok, stopped));
}
