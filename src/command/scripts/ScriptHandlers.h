#pragma once
// The script-running commands: machine actions written as G-code scripts that
// run on the motion engine, from the profile's script file or the built-in
// default (written into the profile the first time): tool change and select,
// the "Machine/..." scripts, "Axis To Zero" and "To Value ...". The command
// object gives them its items, their script files, the parameters and its
// refresh. Message thread.
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandHandlerTable.h"

class ScriptHandlers
{
public:
    explicit ScriptHandlers(Command& command) : command(command) {}
    /// The rows of the script-running commands: tool change and select, the
    /// scripts, the "Axis To Zero" parents (an int axis index at `value`) and
    /// the "To Value ..." items (an AxisValue at `value`); not the "To ..."
    /// entries, which open their coordinate dialog first.
    void AddHandlers(CommandHandlerTable& table);

    /// `callback` is the engine's completion.
    using RunCallback = void (*)();
    /// The item's script file, or its built-in default written into the
    /// profile first; refused runs show "Error in G-Code".
    void RunItemScript(int id, RunCallback callback);
    /// RunItemScript with the callback of its id's table row; false when `id`
    /// is not a script-running command of that table.
    bool RunScriptCommand(int id);
    /// True for the ids whose completion also reloads the program preview.
    static bool ScriptCommandReloads(int id);
    void ChangeTool(int n);
    void SelectTool(int n);
    /// `parentId` is a group's "Axis To Zero" item; axis 0..8, else nothing.
    void AxisToZero(int parentId, int axis);
    /// `valueId` is a group's "To Value ..." item; null does nothing.
    void ToValue(int valueId, const Command::AxisValue* record);
    /// The "_coord_*_dlg" parameters for a "To Value ..." script; null does nothing.
    static void SetValueDialogParams(const Command::AxisValue* value);
    /// "Machine/Tools/Edit Tool Table": opens the main form's tool table dialog.
    static void EditToolTable();

private:
    bool RunScriptOf(const CommandItem* item, RunCallback callback, bool unknownErrorText);
    /// Tool change and select: the tool number as "_toolnumber_dlg", then the item's script.
    void RunToolScript(int itemId, int n, bool unknownErrorText);
    Command& command;
};
