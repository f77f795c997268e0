#pragma once
// The HPGL import on its own thread ("HPGL2GCode"): the plot of the options'
// FilePath becomes a program in the program store.
//
// Threads: StartHPGLImport on the message thread; see CadImportThread.
#include "import/CadImportThread.h"
#include "import/HPGL2GCode.h"

class HPGL2GCodeThread final : public CadImportThread<HPGL2GCode>
{
public:
    HPGL2GCodeThread() : CadImportThread("HPGL2GCode") {}
};

/// Starts the HPGL import (message thread). False when a running import did
/// not stop in time (state 6 posted), or without the thread.
bool StartHPGLImport(const ImportCADOptions& options);
