#include "import/Dxf2GCodeThread.h"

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
