#include "import/Dxf2GCodeThread.h"
#include "import/Dxf2GCode.h"
#include "import/ImportLineSink.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"

Dxf2GCodeThread& Dxf2GCodeThread::Instance()
{
    static Dxf2GCodeThread instance;
    return instance;
}

bool StartDxfImport(const ImportCADOptions& options)
{
    Dxf2GCodeThread& t = Dxf2GCodeThread::Instance();
    return t.StartImport([&t, options] { t.SetOptions(options); });
}

void Dxf2GCodeThread::ConvertText(const char* data, size_t size, const ImportCADOptions& o, ImportLineSink& out)
{
    Dxf2GCode conv;
    conv.Read(data, size, nullptr);
    conv.Convert(o, out);
}

bool Dxf2GCodeThread::ConvertFile(const ImportCADOptions& o, ImportLineSink& out, const std::atomic<bool>* stop)
{
    juce::MemoryBlock data;
    const juce::File file(o.FilePath);
    if (!file.existsAsFile() || !file.loadFileAsData(data)) return false;
    Dxf2GCode conv;
    conv.Writer().externalStop = stop;
    conv.Read(static_cast<const char*>(data.getData()), data.getSize(), [](double v) { PostProgress(v); });
    // A stop asked while reading ends the run at once: it fails anyway.
    if (stop != nullptr && stop->load()) return false;
    conv.Convert(o, out);
    return !conv.Writer().Failed();
}

bool Dxf2GCodeThread::Convert()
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
