/*
 * Hands StartImport a callback that sets the thread's options from its own copy.
 */
#include "import/Dxf2GCodeThread.h"
#include "import/ImportInstances.h"

bool StartDxfImport(const ImportCADOptions& options)
{
    Dxf2GCodeThread* t = Dxf2GCodeThreadInstance;
    return t != nullptr && t->StartImport([t, options] { t->SetOptions(options); });
}
