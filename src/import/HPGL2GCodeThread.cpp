/*
 * Hands plot import options to the shared thread object.
 */
#include "import/HPGL2GCodeThread.h"
#include "import/ImportInstances.h"

bool StartHPGLImport(const ImportCADOptions& options)
{
    HPGL2GCodeThread* t = HPGL2GCodeThreadInstance;
    // Captures a copy, independent of the caller's options.
    return t != nullptr && t->StartImport([t, options] { t->SetOptions(options); });
}
