#pragma once
// The DXF import on its own thread ("Dxf2GCode"): the drawing of the options'
// FilePath becomes a program in the program store.
//
// Threads: StartDxfImport on the message thread; see CadImportThread.
#include "import/CadImportThread.h"
#include "import/Dxf2GCode.h"

class Dxf2GCodeThread final : public CadImportThread<Dxf2GCode>
{
public:
    Dxf2GCodeThread() : CadImportThread("Dxf2GCode") {}
};

/// Starts the DXF import (message thread). False when a running import did
/// not stop in time (state 6 posted), or without the thread.
bool StartDxfImport(const ImportCADOptions& options);
