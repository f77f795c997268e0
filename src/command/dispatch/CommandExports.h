#pragma once
// The exported functions of the command object (C names in the library's
// symbol table). Both do nothing while the command object does not exist.
//
// Threads: cmd_Refresh from any thread (it posts to the message thread);
// cmd_RegisterCallback on the message thread, before or between commands.

#define VT_CMD_EXPORT extern "C" __attribute__((visibility("default")))

/// Sets the function told the id of every executed command (null removes it).
VT_CMD_EXPORT void cmd_RegisterCallback(void (*hook)(int));
/// Posts one recomputation of every command's enabled and ticked state.
VT_CMD_EXPORT void cmd_Refresh();
