#include "import/HPGL2GCodeThread.h"
#include "import/HPGL2GCode.h"
#include "import/ImportLineSink.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"

HPGL2GCodeThread& HPGL2GCodeThread::Instance()
{
    static HPGL2GCodeThread instance;
    return instance;
}

bool StartHPGLImport(const ImportCADOptions& options)
{
    HPGL2GCodeThread& t = HPGL2GCodeThread::Instance();
    return t.StartImport([&t, options] { t.SetOptions(options); });
}

void HPGL2GCodeThread::ConvertText(const char* data, size_t size, const ImportCADOptions& o, ImportLineSink& out)
{
    HPGL2GCode conv;
    conv.Parse(data, size, nullptr);
    conv.Convert(o, out);
}

bool HPGL2GCodeThread::ConvertFile(const ImportCADOptions& o, ImportLineSink& out, const std::atomic<bool>* stop)
{
    // A plot that cannot be read is a failed import, not an empty drawing.
    juce::MemoryBlock data;
    const juce::File file(o.FilePath);
    if (!file.existsAsFile() || !file.loadFileAsData(data)) return false;
    HPGL2GCode conv;
    conv.Writer().externalStop = stop;
    conv.Parse(static_cast<const char*>(data.getData()), data.getSize(), [](double v) { PostProgress(v); });
    // A stop asked while reading ends the run at once: it fails anyway.
    if (stop != nullptr && stop->load()) return false;
    conv.Convert(o, out);
    return !conv.Writer().Failed();
}

bool HPGL2GCodeThread::Convert()
{
    Interpreter::LineListCls* store = target != nullptr ? target : Interpreter::ProgramStoreInstance;
    if (store == nullptr) return false;
    // Emptied here as well as by the command: a run that starts after a
    // stopped one must not append to what that one left behind.
    store->Clear();
    store->SetFileName(options.FilePath.toWideCharPointer());
    ProgramStoreSink sink(*store);
    return ConvertFile(options, sink, &StopRequest());
}
