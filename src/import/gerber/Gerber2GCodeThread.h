#pragma once
// The Gerber import on its own thread, within the converter frame: the run
// empties the target program store, converts the options' file into it and
// posts end state 5, or 6 when the file cannot be loaded or a stop was asked.
//
// Threads: StartGerberImport on the message thread; the run on "Gerber2GCode".
#include "import/ConverterThread.h"
#include "import/gerber/ImportGerberOptions.h"

namespace Interpreter { class LineListCls; }

class Gerber2GCodeThread final : public ConverterThread
{
public:
    Gerber2GCodeThread() : ConverterThread("Gerber2GCode", true) {}
    ~Gerber2GCodeThread() override { StopBeforeDestruction(); }

    /// The program store the next run writes into; null: the loaded program's.
    /// Changed only while no run is active.
    void SetTarget(Interpreter::LineListCls* store) { target = store; }
    void SetOptions(const ImportGerberOptions& o) { options = o; }

private:
    bool Convert() override;

    ImportGerberOptions options;
    Interpreter::LineListCls* target = nullptr;
};

/// Starts the Gerber import (message thread); the options are copied. False
/// when a running import did not stop in time (state 6 posted), or without the thread.
bool StartGerberImport(const ImportGerberOptions& options);
