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
}
