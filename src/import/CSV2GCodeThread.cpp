/*
 * Converts a point file into program lines between two "%" lines, leaving the meaning of each line
 * to CsvPointReader. The thread's run empties the target store, wraps it in a sink and a report,
 * and hands that report to the static Convert as its output. ConvertText feeds the same reader
 * from memory.
 */
#include "import/CSV2GCodeThread.h"
#include "import/CsvPointReader.h"
#include "import/ImportInstances.h"
#include "import/ImportLineSink.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "interpreter/store/LineRecord.h"

bool StartCSVImport(const juce::String& path)
{
    // The path is set in a callback handed to StartImport, not directly, because a run still
    // active reads the same field.
    CSV2GCodeThread* t = CSV2GCodeThreadInstance;
    return t != nullptr && t->StartImport([t, path] { t->SetPath(path); });
}

bool CSV2GCodeThread::Convert(const juce::String& path, ImportLineSink& out, const std::atomic<bool>* stop,
                              std::string* whyFailed)
{
    Interpreter::LineListCls source;
    const int bytes = source.LoadFromPath(path);
    // Zero bytes count as a failure only together with a load error; an empty file without one is
    // converted.
    if (bytes < 0 || (bytes == 0 && source.GetLoadError().isNotEmpty()))
    {
        const juce::String why = bytes < 0 ? juce::String("the file can not be opened") : source.GetLoadError();
        if (whyFailed != nullptr) *whyFailed = ("The file can not be read: " + why).toStdString();
        return false;
    }
    const int count = source.BuildIndex();
    out.AddLine("%", 1);
    CsvPointReader reader(out);
    auto last = juce::Time::getMillisecondCounter();
    for (int i = 0; i < count; ++i)
    {
        if (stop != nullptr && stop->load()) return false;
        const auto now = juce::Time::getMillisecondCounter();
        // Limits progress posts to about ten a second; the unsigned difference stays right when
        // the millisecond counter wraps.
        if (now - last > 100)
        {
            PostProgress(static_cast<double>(i) / count);
            last = now;
        }
        // The line is read from its block in place: no copy into a buffer of
        // fixed size that a long line could overrun.
        const LineRecord* r = source.GetLine(i);
        if (r == nullptr) break;
        int blockLength = 0;
        const char* block = source.GetBlock(r->block, blockLength);
        if (block == nullptr || r->offset < 0 || r->length < 0 || r->offset + r->length > blockLength) break;
        reader.Line(i + 1, block + r->offset, static_cast<size_t>(r->length));
    }
    out.AddLine("%", 1);
    PostProgress(0.0);
    return true;
}

void CSV2GCodeThread::ConvertText(const char* text, size_t size, ImportLineSink& out)
{
    out.AddLine("%", 1);
    CsvPointReader reader(out);
    size_t start = 0;
    int number = 0;
    while (start < size)
    {
        const void* lf = std::memchr(text + start, '\n', size - start);
        // Lines end at the line feed, so a carriage return before it is passed on with the line. A
        // last line without a line feed is still read, and one at the very end adds no empty line.
        const size_t end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text) : size;
        reader.Line(++number, text + start, end - start);
        start = end + 1;
    }
    out.AddLine("%", 1);
}

bool CSV2GCodeThread::Convert()
{
    Interpreter::LineListCls* store = target != nullptr ? target : Interpreter::ProgramStoreInstance;
    if (store == nullptr) return false;
    // Emptied here as well as by the command: a run that starts after a
    // stopped one must not append to what that one left behind.
    store->Clear();
    store->SetFileName(path.toWideCharPointer());
    ProgramStoreSink sink(*store);
    ImportReport& report = NewReport(&sink);
    std::string why;
    const bool converted = Convert(path, report, &StopRequest(), &why);
    // `why` stays empty when the run was stopped, since only a load failure fills it.
    report.SetFailure(why);
    return converted;
}
