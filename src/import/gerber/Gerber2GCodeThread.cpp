#include "import/gerber/Gerber2GCodeThread.h"
#include "import/gerber/Gerber2GCode.h"
#include "import/ImportInstances.h"
#include "import/ImportLineSink.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"

bool StartGerberImport(const ImportGerberOptions& options)
{
    Gerber2GCodeThread* t = Gerber2GCodeThreadInstance;
    return t != nullptr && t->StartImport([t, options] { t->SetOptions(options); });
}

bool Gerber2GCodeThread::Convert()
{
    Interpreter::LineListCls* store = target != nullptr ? target : Interpreter::ProgramStoreInstance;
    if (store == nullptr) return false;
    // Emptied on the worker: a run that starts after a stopped one must not
    // append to what that one left behind.
    store->Clear();
    store->SetFileName(options.FileName.toWideCharPointer());
    ProgramStoreSink sink(*store);
    Gerber2GCode converter;
    converter.SetOutput(&NewReport(&sink));
    converter.externalStop = &StopRequest();
    return converter.Convert(options);
}
