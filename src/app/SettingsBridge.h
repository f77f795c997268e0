#pragma once
// The settings dialog's ways into the subsystems above it: the command
// table's bindings, the controller list with the controller state, and the
// built-in scripts with the desktop's opener. The application's start-up
// publishes them (Publish) and its shut-down withdraws them (Withdraw).
// Threads: message thread.
namespace SettingsBridge
{
void Publish();
void Withdraw();
}
