#include "import/HPGL2GCodeThread.h"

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
