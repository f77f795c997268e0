/*
 * Copies one run setup onto another, the two tables through their own CopyFrom, and switches a
 * setup to preview options. A private interpreter must copy first and set the preview options
 * after: the other order would bring the source's run options back.
 */
#include "interpreter/state/InterpSetup.h"

void InterpSetup::CopyFrom(const InterpSetup& other)
{
    if (&other == this) return;
    searchPaths = other.searchPaths;
    coordSystems.CopyFrom(other.coordSystems);
    coordSystemsChanged = other.coordSystemsChanged;
    tools.CopyFrom(other.tools);
    toolTableChanged = other.toolTableChanged;
    optionalBlock = other.optionalBlock;
    saveOnEnd = other.saveOnEnd;
    machineMode = other.machineMode;
    dialogsEnabled = other.dialogsEnabled;
    messagesEnabled = other.messagesEnabled;
    scriptsEnabled = other.scriptsEnabled;
    scriptKinematics = other.scriptKinematics;
    endRequired = other.endRequired;
    loopLimit = other.loopLimit;
    firstLine = other.firstLine;
    lastLine = other.lastLine;
    runMode = other.runMode;
    codeTextRun = other.codeTextRun;
}

// Leaves optionalBlock, the search folders, the tables and their changed flags as copied, so a
// preview keeps the source's choice about "/" lines.
void InterpSetup::SetPreviewOptions(int loopLimitValue)
{
    // The machine's runs switch these on (saving tables and parameters at the
    // end among them); a preview must leave no trace.
    saveOnEnd = false;
    machineMode = false;
    dialogsEnabled = false;
    messagesEnabled = false;
    scriptsEnabled = false;
    scriptKinematics = false;
    endRequired = false;
    loopLimit = loopLimitValue;
    firstLine = 0;
    lastLine = 0;
    runMode = false;
    codeTextRun = false;
}
