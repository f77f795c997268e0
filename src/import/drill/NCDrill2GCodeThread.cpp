/*
 * Hands the import options to the converter thread, where each run builds a fresh converter that
 * writes through a sink into the program store.
 */
#include "import/drill/NCDrill2GCodeThread.h"
#include "import/drill/NCDrill2GCode.h"
#include "import/ImportInstances.h"
#include "import/ImportLineSink.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"

bool StartNCDrillImport(const ImportNCDrillOptions& options)
{
    NCDrill2GCodeThread* t = NCDrill2GCodeThreadInstance;
    // Setting the options before this call could change them under a run still reading them.
    return t != nullptr && t->StartImport([t, options] { t->SetOptions(options); });
}

bool NCDrill2GCodeThread::Convert()
{
    Interpreter::LineListCls* store = target != nullptr ? target : Interpreter::ProgramStoreInstance;
    if (store == nullptr) return false;
    // Emptied before the conversion, so the earlier program is gone even if that fails.
    store->Clear();
    store->SetFileName(options.FileName.toWideCharPointer());
    ProgramStoreSink sink(*store);
    NCDrill2GCode converter(options);
    converter.externalStop = &StopRequest();
    ImportReport& report = NewReport(&sink);
    const bool converted = converter.Convert(options, &report);
    report.SetFailure(converter.Failure());
    return converted;
}
