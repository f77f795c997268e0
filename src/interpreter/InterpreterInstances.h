#pragma once
// The interpreter's program-wide objects, and the pointers through which it
// reads what lives above it (machine state, motion buffer, preview, G-code
// panel, program dialogs, command scripts). The rule is the program's (see
// core/CoreInstances.h): declared here, defined in this subsystem, set and
// cleared only by the start-up and shut-down sequence; null means "not there",
// and every reader then answers the documented default.
//
// Threads: set before any interpreter runs on a worker and cleared after the
// workers have stopped; reads need no lock.
#include <string>

class ControllerStateView;
class GCodePanelView;
class MotionBufferView;
class PreviewTotalsView;
class ProgramTransform;
class ScriptContext;

namespace Interpreter
{
class InterpCls;
class LineListCls;
class ProgramDialogHooks;

/// The program-wide interpreter that the motion engine runs.
extern InterpCls* InterpreterInstance;
/// The program store of the loaded program.
extern LineListCls* ProgramStoreInstance;
/// The user interface that shows program dialogs; null: a program dialog
/// cannot be shown and the run stops at it.
extern ProgramDialogHooks* ProgramDialogHooksInstance;
}

/// The machine's transformation: the global interpreter's own.
extern ProgramTransform* ProgramTransformInstance;
/// The kinematics script's context (MakeKinematicsScript).
extern ScriptContext* KinematicsScriptInstance;

/// The numbered commands' G-code scripts, as the command object keeps them.
class CommandScripts
{
public:
    virtual ~CommandScripts() = default;
    /// The script (UTF-8) of command `commandId`; empty when it has none.
    virtual std::string GetCommandScript(int commandId) const = 0;
};

/// The controller-state object; null reads as "no controller".
extern const ControllerStateView* ControllerStateViewInstance;
/// The motion engine's ring buffer; null: every slot answers line -1.
extern MotionBufferView* MotionBufferViewInstance;
/// The preview builder's totals; null: nothing previewed.
extern const PreviewTotalsView* PreviewTotalsViewInstance;
/// The main window's G-code panel; null: nothing selected.
extern const GCodePanelView* GCodePanelViewInstance;
/// The command object's scripts; null: no command has a script.
extern const CommandScripts* CommandScriptsInstance;
