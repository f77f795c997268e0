#pragma once
// The part of an interpreter that every private instance copies whole from the
// program-wide one: subroutine search folders, coordinate systems, tool table
// and the run options.

#include "interpreter/tables/CoordSystemTable.h"
#include "interpreter/text/IStringList.h"
#include "interpreter/tables/ToolTable.h"

struct InterpSetup
{
    IStringList searchPaths;
    CoordSystemTable coordSystems;
    bool coordSystemsChanged = false;
    ToolTable tools;

    bool toolTableChanged = false;
    bool optionalBlock = false;     // "/" first skips itself; off: the rest is a comment
    bool saveOnEnd = false;         // save changed tables and parameters at program end
    bool machineMode = false;       // drives or checks the real machine: strict numbers
    bool dialogsEnabled = false;
    bool messagesEnabled = false;
    bool scriptsEnabled = false;
    bool scriptKinematics = false;
    bool endRequired = false;       // running out of lines without M2/M30 is an error
    int loopLimit = 0;              // most repetitions of one loop, 0 = none
    int firstLine = 0;              // 0-based line at which output starts
    int lastLine = 0;               // 0-based line after which the run stops, 0 = none
    bool runMode = false;           // the motion engine's run
    bool codeTextRun = false;       // a code text runs (an MDI line, a command's script, a jog): single step holds no
                                    // line of it, and the canned cycle in force before it stays in force

    /// Splits wide text at line feeds (empty lines vanish) and pushes each line
    /// at the head of the search folders.
    void AddSearchPaths(const wchar_t* text) { searchPaths.AddLinesWide(text); }
    void CopyFrom(const InterpSetup& other);
    /// The run options of a preview or export run: no machine, no dialogs,
    /// messages or scripts, nothing saved at the end, every line run.
    void SetPreviewOptions(int loopLimitValue);
};
