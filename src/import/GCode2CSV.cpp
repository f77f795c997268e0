/*
 * Turns the motion points of a program into text rows. Export opens the output, copies the column
 * order, binds a private interpreter to the program and runs it; each point the interpreter
 * delivers goes through Row to WriteRow, which prints it at once. Only a run that ends without
 * stop or error reaches Commit, which puts the new file in the target's place.
 */
#include "import/GCode2CSV.h"
#include "import/ImportInstances.h"
#include "import/PreviewRun.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "core/Axis.h"
#include "core/CoreInstances.h"
#include "import/ImportSettings.h"
#include "core/TextUtil.h"
#include "interpreter/text/AtomicFileWriter.h"
#include <memory>

namespace
{
bool Row(void* user, int, const AxisVec* point, int, double)
{
    return static_cast<GCode2CSV*>(user)->WriteRow(*point);
}
}

// An entry outside 0 to 8 is skipped together with its tab, so it leaves no empty cell: entries 0,
// -1, 2 and then only -1 give the words of axes 0 and 2 with a single tab between them.
bool GCode2CSV::WriteRow(const AxisVec& point)
{
    if (file == nullptr) return false;
    bool first = true;
    for (int k = 0; k < 9; ++k)
    {
        const int axis = columns[k];
        if (axis < 0 || axis > 8) continue;
        if (!first) std::fputc('\t', file);
        first = false;
        std::fputc(Axis::Letters[axis], file);
        TextUtil::PrintNumber(file, point.axis[axis]);
    }
    std::fputc('\n', file);
    return true;
}

bool GCode2CSV::Export(Interpreter::LineListCls& program, const juce::File& path, const std::atomic<bool>* stop,
                       juce::String& error)
{
    GCode2CSV writer;   // never started: only its row writer is used here
    for (int k = 0; k < 9; ++k) writer.columns[k] = ImportSettings::Current().displayAxisOrder[k];
    // Written beside the target and renamed over it once every row and the
    // close went well: the old file stays when anything fails.
    AtomicFileWriter file(path.getFullPathName().toStdString());
    writer.file = file.Stream();
    if (writer.file == nullptr)
    {
        error = juce::String::fromUTF8(file.CannotWriteText(path.getFullPathName().toStdString()).c_str());
        return false;
    }
    PostProgress(100.0);
    const Interpreter::InterpCls* global = Interpreter::InterpreterInstance;
    auto interp = std::make_unique<Interpreter::InterpCls>();
    const int bound = interp->Init(&program, global != nullptr ? &global->setup : nullptr, global);
    // A failed Init is turned into result 1, so the test after the run rejects it although nothing
    // ran.
    int rc = bound != 0 ? 1 : 0;
    if (bound == 0)
    {
        interp->SetPreviewCallback(&writer, &Row, ImportSettings::Current().displayResolution);
        PreviewRun::Options(interp->setup);
        rc = PreviewRun::Run(*interp, stop);
    }
    writer.file = nullptr;
    const bool ok = rc != 1 && rc != 2 && !interp->HasError();
    if (!ok)
    {
        error = rc == 2 ? juce::String("stopped") : bound != 0 ? juce::String("the program cannot be read")
                                                                : interp->GetErrorText();
        return false;
    }
    if (!file.Commit())
    {
        error = juce::String::fromUTF8(file.CannotWriteText(path.getFullPathName().toStdString()).c_str());
        return false;
    }
    return true;
}

// Without the export thread the callback gets its false on the caller's thread, before this
// returns.
void StartGCode2CSVExport(const juce::File& path, GCode2CSV::Callback callback)
{
    if (GCode2CSVInstance != nullptr) GCode2CSVInstance->StartRequest(path, callback);
    else if (callback != nullptr) callback(false);
}
