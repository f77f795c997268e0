#pragma once
// The HPGL import on its own thread ("HPGL2GCode"): the plot of the options'
// FilePath becomes a program in the program store.
//
// Threads: StartHPGLImport on the message thread; the run on the thread;
// ConvertText and ConvertFile on the caller's thread.
#include "import/ConverterThread.h"
#include "import/ImportCADOptions.h"

namespace Interpreter { class LineListCls; }

class HPGL2GCodeThread final : public ConverterThread
{
public:
    HPGL2GCodeThread() : ConverterThread("HPGL2GCode", true) {}
    ~HPGL2GCodeThread() override { StopBeforeDestruction(); }

    /// The program store the next run writes into; null: the loaded program's.
    /// Changed only while no run is active.
    void SetTarget(Interpreter::LineListCls* store) { target = store; }
    void SetOptions(const ImportCADOptions& o) { options = o; }

    /// The program of the plot in `data` (any bytes) into `out`.
    static void ConvertText(const char* data, size_t size, const ImportCADOptions& o, ImportLineSink& out);
    /// The same for the file o.FilePath; false when it cannot be read or the
    /// import script failed. `stop` (may be null) ends a script at once.
    static bool ConvertFile(const ImportCADOptions& o, ImportLineSink& out, const std::atomic<bool>* stop);

    static HPGL2GCodeThread& Instance();

private:
    bool Convert() override;

    ImportCADOptions options;
    Interpreter::LineListCls* target = nullptr;
};

/// Starts the HPGL import (message thread). False when a running import did
/// not stop in time (state 6 posted).
bool StartHPGLImport(const ImportCADOptions& options);
