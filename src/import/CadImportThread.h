#pragma once
// A drawing import on its own thread: the file of the options' FilePath is
// read by `Converter` (the DXF or the HPGL reader: Read, Convert, Writer)
// and becomes a program in the program store. A file that cannot be read is
// a failed import, not an empty drawing.
//
// Threads: the run on the thread; ConvertText and ConvertFile on the
// caller's thread; SetTarget and SetOptions only while no run is active.
#include "core/FileUtil.h"
#include "import/ConverterThread.h"
#include "import/ImportCADOptions.h"
#include "import/ImportLineSink.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <juce_core/juce_core.h>
#include <atomic>

template <class Converter>
class CadImportThread : public ConverterThread
{
public:
    explicit CadImportThread(const char* threadName) : ConverterThread(threadName, true) {}
    ~CadImportThread() override { StopBeforeDestruction(); }

    /// The program store the next run writes into; null: the loaded program's.
    void SetTarget(Interpreter::LineListCls* store) { target = store; }
    void SetOptions(const ImportCADOptions& o) { options = o; }

    /// The program of the drawing in `data` (any bytes) into `out`.
    static void ConvertText(const char* data, size_t size, const ImportCADOptions& o, ImportLineSink& out)
    {
        Converter conv;
        conv.Read(data, size, nullptr);
        conv.Convert(o, out);
    }

    /// The same for the file o.FilePath; false when it cannot be read or the
    /// import script failed. `stop` (may be null) ends a script at once.
    /// `why` (may be null) is given the reader's reason when it refused the
    /// file.
    static bool ConvertFile(const ImportCADOptions& o, ImportLineSink& out, const std::atomic<bool>* stop,
                            std::string* why = nullptr)
    {
        const juce::File file(o.FilePath);
        if (!FileUtil::IsRegularFile(file.getFullPathName().toStdString())) return false;
        Converter conv;
        conv.Writer().externalStop = stop;
        if (!conv.ReadFile(file, [](double v) { PostProgress(v); }, why)) return false;
        // A stop asked while reading ends the run at once: it fails anyway.
        if (stop != nullptr && stop->load()) return false;
        conv.Convert(o, out);
        return !conv.Writer().Failed();
    }

private:
    bool Convert() override
    {
        Interpreter::LineListCls* store = target != nullptr ? target : Interpreter::ProgramStoreInstance;
        if (store == nullptr) return false;
        // Emptied here as well as by the command: a run that starts after a
        // stopped one must not append to what that one left behind.
        store->Clear();
        store->SetFileName(options.FilePath.toWideCharPointer());
        ProgramStoreSink sink(*store);
        ImportReport& report = NewReport(&sink);
        std::string why;
        const bool converted = ConvertFile(options, report, &StopRequest(), &why);
        report.SetFailure(why);
        return converted;
    }

    ImportCADOptions options;
    Interpreter::LineListCls* target = nullptr;
};
