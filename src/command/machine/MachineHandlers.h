#pragma once
// The run-control and machine I/O commands: the emergency stop's menu entry,
// start, stop, pause, the partial starts, the run options, coolant, spindle
// and outputs. They act on the motion engine and the controller-state object;
// every one ends with the command object's refresh, so the menus show what
// the machine does now. Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include <string>
#include <vector>

class Command;

class MachineHandlers
{
public:
    explicit MachineHandlers(Command& command) : command(command) {}
    /// The rows of the emergency stop, start, stop, pause, the run options,
    /// coolant, spindle, outputs and the partial starts.
    void AddHandlers(CommandHandlerTable& table);

    /// The menu entry and the toolbar button: engages, or releases a hard
    /// stop already in force, but not within the double-click time of the
    /// last engage.
    void ToggleEmergencyStop();
    /// Starts lines first..last (0: from the beginning, to the end). A start
    /// that cannot run puts its reason on the status line and in the log.
    void Start(int firstLine, int lastLine);
    /// Why a start would not run now; empty when it would.
    static std::string StartRefusal();
    /// The partial starts (ids 256..259) from the line list's selected row and
    /// bookmarks; nothing at all without the line list.
    void StartPartial(int id);
    /// The first and last line (0: from the beginning, to the end) of the
    /// partial start `id`, from the selected row (-1: none) and the bookmarked
    /// rows (ascending). False when the command has no line to start from or
    /// stop at, with `why` set.
    static bool PartialStartLines(int id, int selectedRow, const std::vector<int>& bookmarks, int& first, int& last,
                                  std::string& why);
    void StopProgram();
    void PauseProgram();
    /// The machine's side of StopProgram and PauseProgram, without the
    /// refresh: any thread, so that a stop read from the pipe acts where it
    /// is read. PauseOrResumeRun is false when nothing runs to pause.
    static void StopRun();
    static bool PauseOrResumeRun();
    void ToggleOption(int id);
    void ToggleCoolant(int id);
    void ToggleSpindle();
    void ReverseSpindle();
    void ToggleOutput(int n);

private:
    Command& command;
};
