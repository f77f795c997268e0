#include "import/ProgramExportThread.h"
#include "core/CoreInstances.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"

bool ProgramExportThread::Convert()
{
    bool ok = false;
    juce::String error;
    if (Interpreter::LineListCls* program = Interpreter::ProgramStoreInstance)
        ok = ExportTo(*program, path, &StopRequest(), error);
    PostProgress(0.0);
    if (!ok && LogSinkInstance != nullptr)
        LogSinkInstance->AddLogLine((juce::String(format) + " export failed: " + error).toStdString(), false);
    if (callback != nullptr) callback(ok);
    return ok;
}

void ProgramExportThread::StartRequest(const juce::File& p, Callback c)
{
    Interpreter::LineListCls* program = Interpreter::ProgramStoreInstance;
    if (program == nullptr || program->GetLineCount() == 0) return;
    if (isThreadRunning())
    {
        // Swapping the request of a running export would leave the second
        // file unwritten and report the first one's result to the second
        // requester.
        if (c != nullptr) c(false);
        return;
    }
    SetRequest(p, c);
    StartExport();
}
