#pragma once
// The drill-file import on its own thread, within the converter frame: the
// run empties the target program store, converts the options' file into it
// and posts end state 5, or 6 when the file cannot be loaded or a stop was
// asked.
//
// Threads: StartNCDrillImport on the message thread; the run on "NCDrill2GCode".
#include "import/ConverterThread.h"
#include "import/drill/ImportNCDrillOptions.h"

namespace Interpreter { class LineListCls; }

class NCDrill2GCodeThread final : public ConverterThread
{
public:
    NCDrill2GCodeThread() : ConverterThread("NCDrill2GCode", true) {}
    ~NCDrill2GCodeThread() override { StopBeforeDestruction(); }

    /// The program store the next run writes into; null: the loaded program's.
    /// Changed only while no run is active.
    void SetTarget(Interpreter::LineListCls* store) { target = store; }
    void SetOptions(const ImportNCDrillOptions& o) { options = o; }

private:
    bool Convert() override;

    ImportNCDrillOptions options;
    Interpreter::LineListCls* target = nullptr;
};

/// Starts the drill import (message thread); the options are copied. False
/// when a running import did not stop in time (state 6 posted), or without the thread.
bool StartNCDrillImport(const ImportNCDrillOptions& options);
