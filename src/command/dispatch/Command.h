#pragma once
// The command object: the table of the 1,203 numbered user actions (ids 0 to
// 1202, index = id), the script files of the machine commands with their
// built-in defaults, the key bindings of the profile, and the handlers of
// every role, among them the named pipe with its command thread, through
// which other programs drive and query the machine (command/pipe).
//
// Threads: created, used and destroyed on the message thread, except
// RefreshASync and the pipe role's lines (command/pipe), which any thread may
// call (the command thread does): they post actions to the message thread,
// read published state, and reach the interpreter only on the motion
// engine's thread.
//
// The handlers of the menu roles are small classes in the sub-folders of
// command/ (file, pipe, program, view, machine, jog, scripts, controller, help);
// the command object (command/dispatch) keeps the items, their state and the
// id -> handler table, and gives the roles that others reach. The enabled and
// ticked rules of every id are in Command_State.cpp.
#include "command/dispatch/CommandInstances.h"
#include "command/dispatch/CommandHandlerTable.h"
#include "core/CommandIds.h"
#include "command/dispatch/CommandItem.h"
#include "command/file/KeysFile.h"
#include "interpreter/InterpreterInstances.h"
#include "core/Point3.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace juce { class PopupMenu; }
struct SettingsData;
class TranslationTable;
class ProgramHandlers;
class ViewHandlers;
class CameraHandlers;
class ScriptHandlers;
class MachineHandlers;
class CoordDialogHandlers;
class UserDefinedHandlers;
class FileHandlers;
class ExportHandlers;
class RecentFiles;
class SettingsHandlers;
class BackupHandlers;
class LanguageHandlers;
class PipeHandlers;
struct ModalState;

class Command final : public CommandScripts
{
public:
    /// Bindings keyed by the full command path, "@" characters included.
    using KeyMap = std::unordered_map<juce::String, KeyBinding>;

    /// Builds every item from the settings record, the recent-file list and
    /// the program's translation table, with the bindings of `keys`. No pipe,
    /// no thread, no files: the table alone.
    explicit Command(const KeyMap& keys);
    ~Command() override;

    /// The names the window and tests have long used; every id is named in
    /// CommandId (core/CommandIds.h).
    enum Ids
    {
        IdFileClose = CommandId::FileClose, IdFileOpen = CommandId::FileOpen, IdFileExit = CommandId::FileExit,
        IdPasteFromClipboard = CommandId::PasteFromClipboard, IdEmergencyStop = CommandId::EmergencyStop,
        IdProgramStart = CommandId::ProgramStart, IdProgramStop = CommandId::ProgramStop,
        IdProgramPause = CommandId::ProgramPause,
    };

    // ---- the table

    /// A new record for `id` with its path, parent and initial tick; texts and
    /// bindings are not filled in. `languages` may be null.
    static std::unique_ptr<CommandItem> CreateItem(int id, const juce::StringArray& recentFiles,
                                                   const TranslationTable* languages);
    /// The item of `id`; null when the id is negative or not below GetCount.
    CommandItem* GetItem(int id) const;
    int GetCount() const { return (int) items.size(); }
    /// Derives depth, display text and shortcut text from the path and the
    /// bindings; nothing for null or a hidden entry.
    static void UpdateItemText(CommandItem* item);
    /// Lists, in id order, the items 1 to 1202 with a key code or MDI text.
    void RebuildShortcutList();
    const std::vector<CommandItem*>& GetShortcutList() const { return shortcuts; }
    /// Appends the item's entry (display text, id, flags, shortcut text).
    /// With `parentId`, the text is that item's display text, "/" and its
    /// own, for an entry shown outside its sub-menu.
    void AddMenuItem(int id, juce::PopupMenu& menu, int parentId = 0) const;
    /// Appends `subMenu` under the item's text; its result id is the item's
    /// id when `withId`, otherwise 0.
    void AddSubMenu(int id, juce::PopupMenu& menu, const juce::PopupMenu& subMenu, bool withId) const;
    /// The "Machine/User Defined" entries (command/scripts).
    UserDefinedHandlers& UserDefined() const { return *userDefined; }
    /// The script-running commands (command/scripts).
    ScriptHandlers& Scripts() const { return *scripts; }
    /// The run-control and machine I/O commands (command/machine).
    MachineHandlers& Machine() const { return *machine; }
    /// The "To ..." dialogs and "Start Loop ..." (command/machine).
    CoordDialogHandlers& CoordDialogs() const { return *coordDialogs; }
    /// The "Program" menu (command/program).
    ProgramHandlers& Program() const { return *program; }
    /// Opening, importing and closing files, "File/Exit" (command/file).
    FileHandlers& Files() const { return *files; }
    /// The recent-files list and its menu entries (command/file).
    RecentFiles& Recent() const { return *recent; }
    /// The settings files and the settings dialog's OK (command/file).
    SettingsHandlers& Settings() const { return *settings; }
    /// "File/Backup Profile ..." (command/file).
    BackupHandlers& Backup() const { return *backup; }
    /// The named pipe, its thread and its lines (command/pipe).
    PipeHandlers& Pipe() const { return *pipe; }
    using ExecuteHook = void (*)(int id);
    /// The function told about every executed command; null for none.
    void SetExecuteHook(ExecuteHook hook) { executeHook = hook; }
    ExecuteHook GetExecuteHook() const { return executeHook; }

    /// The profile folder the "Scripts" folder and "Keys.txt" lie in, from
    /// the settings record (Command_Keys.cpp); a default File without one.
    static juce::File GetProfileFolder();
    /// The profile folder that the settings record `s` names.
    static juce::File GetProfileFolder(const SettingsData& s);
    /// The interpreter's view: the text of command `commandId`'s script file
    /// (command/scripts/ItemScripts), UTF-8; empty when it has none.
    std::string GetCommandScript(int commandId) const override;

    /// Posts one RefreshAll to the message thread. Any thread.
    void RefreshASync();

    // ---- dispatcher, command state and machine control
    //      (Command_Dispatch.cpp, Command_State.cpp, Command_Run.cpp)
    //      Message thread unless said otherwise.

    /// Runs the handler of `id` from the table: 1 when the id has one, 0 otherwise. `value`
    /// is read only by the commands that take one; `state` is 1 when a held
    /// key or an active input fires the command. The execute hook is told
    /// the id afterwards, also when nothing ran.
    int ExecuteCommand(int id, const void* value = nullptr, int state = 0);
    /// The dispatcher's table, id -> handler.
    const CommandHandlerTable& GetHandlers() const { return *handlers; }
    /// One reading of the machine and user-interface state the rules use.
    struct StateSnapshot
    {
        bool uiBlocked = false, programLoaded = false, connected = false, firmwareAccepted = false;
        bool busy = false;
        int ctrl = 0;
        int kind = 0;
        int32_t outputs = 0;
        /// The interpreter's modal values the ticks show (0: not known).
        int coordSystem = 0, transformEnabled = 0, warpEnabled = 0;
        /// Spindle and coolant of the line the machine executes, as the
        /// code displays show them (0: off, or not known).
        int spindle = 0, mist = 0, flood = 0;
    };
    StateSnapshot TakeSnapshot() const;
    /// Whether the mist, the flood or the spindle (`id`) is on: the bit of
    /// its output pin in the controller's output word where a pin is set for
    /// it, else (the controller reports no such output) the state of the
    /// line the machine executes. The tick shows it; the toggle switches it.
    static bool OutputIsOn(int id, const StateSnapshot& s);
    /// The ticks of the spindle and coolant entries, and their toolbar
    /// buttons, follow a change the machine made itself (a program's M8):
    /// recomputed, and shown only when one differs; the enabled flags are
    /// left alone. Message thread.
    void FollowOutputs();
    /// The interpreter's modal values as other threads may read them: the
    /// engine's copy (the engine thread changes the interpreter while it
    /// runs), the interpreter's own without an engine. False when neither
    /// is there yet.
    static bool ReadModalState(ModalState& out);
    /// The modal state of the line the machine executes (what the code
    /// displays show): during a run the state its record was made under,
    /// otherwise as ReadModalState.
    static bool ReadExecutingModalState(ModalState& out);
    /// Recomputes ids from..to (0: 1 and 1202) from one snapshot.
    void RefreshStates(int from, int to);
    /// The rule of one id: 1 when it has one.
    int RefreshItemState(int id, const StateSnapshot& s);
    /// RefreshStates over every id, then UpdateToolbarButtons.
    void RefreshAll();
    /// The direction "Machine/Spindle" starts the spindle in: 1 CW, 2 CCW,
    /// 0 none chosen yet. The last direction the spindle turned in or was
    /// switched to; the CW and CCW ticks show only a turning spindle.
    /// Message thread.
    int GetSpindleChoice() const { return spindleChoice; }
    void SetSpindleChoice(int direction) { spindleChoice = direction; }
    /// The main window's toolbar buttons follow the items' flags; nothing
    /// without a main window.
    static void UpdateToolbarButtons();
    /// True while the controller (connected, firmware accepted) runs or holds moves.
    static bool IsMachineBusy();
    /// Why the machine is busy when a run (a program, an MDI line, a
    /// command's script) stands at a pause, for a refusal: it says so and
    /// how to go on. Null when none does. Any thread.
    static const char* HeldRunReason();
    /// The controller is connected and its firmware accepted.
    static bool IsControllerReady();
    /// The emergency stop as the window and the pipe report it
    /// (ControllerState::IsEStopEngaged): also the one engaged while no
    /// controller is connected, or one is being connected. Any thread.
    static bool IsEmergencyStopEngaged();
    /// Replaces the item's display text; the caller passes an id that has an item.
    CommandItem* SetItemText(int id, const juce::String& text);
    /// The display texts of the item's ancestors and itself, joined by `separator`.
    juce::String GetItemFullText(int id, const juce::String& separator) const;
    int64_t GetKeyForCommand(int id) const;
    /// 0 when no item with a key carries `key`.
    int FindByKey(int64_t key) const;
    int FindByMDIText(const juce::String& text) const;

    /// Engages the emergency stop; never releases it. Any source that is not
    /// a deliberate menu choice uses this one.
    void EmergencyStop();
    /// The part of the emergency stop that stops the machine: the
    /// controller's e-stop, while the engine runs its hard stop, and the end
    /// of any jog. Any
    /// thread: the pipe's reader calls it the moment it reads "estop", before
    /// the whole stop runs on the message thread behind what was posted
    /// there earlier.
    static void StopMachine();
    /// When EmergencyStop last ran, on the millisecond counter; 0 never.
    /// Message thread.
    juce::uint32 EmergencyStopEngagedAt() const { return emergencyStopAt; }
    /// The end of a run, on the message thread; `reload` for the script
    /// commands that reload the program afterwards.
    void OnRunFinished(bool reload);
    /// An axis and its value, for a "To Value ..." script.
    struct AxisValue { int axis; double value; };
    /// Completion callbacks for the engine (engine thread: they only post).
    static void MotionEngineDone();
    static void MotionEngineDoneReload();

    // ---- the application's command object: its files and its named pipe
    // (Command_Keys.cpp)

    /// Where the application's command object finds its files.
    struct Setup
    {
        /// Holds "Keys.txt" and the "Scripts" folder; a default File: none.
        juce::File profileFolder;
        /// Holds the FIFOs; a default File: no pipe.
        juce::File pipeFolder;
    };
    /// The application's command object: Setup from the settings record's
    /// profile and CommandPipe::DefaultFolder().
    Command();
    /// Reads (or creates with the defaults) the profile's "Keys.txt", builds
    /// the items with those bindings, writes the missing default M-code
    /// scripts and opens the named pipe (PipeHandlers::Open). A pipe that
    /// cannot be made leaves only the pipe out (logged). Message thread.
    explicit Command(const Setup& setup);
    static Setup ApplicationSetup();
    /// Reads "Keys.txt" of `profileFolder` into `map` (defaults written when
    /// it is missing); logs what it could not do. A default File reads nothing.
    static void LoadKeys(const juce::File& profileFolder, KeyMap& map);
    /// Writes every item's binding into the profile's "Keys.txt" (the
    /// shortcuts page's save); false when it could not be written.
    bool SaveKeys(const juce::File& profileFolder) const;
    /// Writes the built-in text of M-code n into "Scripts/M<n>.gcode" of the
    /// profile; unless `force`, only when that file does not exist. False when
    /// nothing was written.
    static bool WriteDefaultMCodeScript(const juce::File& profileFolder, int n, bool force);
    bool WriteDefaultMCodeScript(int n, bool force) const;
    /// The built-in text of M-code n; empty for other numbers.
    static const char* DefaultMCodeScript(int n);

private:
    /// Fills the table, role by role (Command_Dispatch.cpp).
    void BuildHandlers();
    juce::File profile;

    std::vector<std::unique_ptr<CommandItem>> items;
    std::unique_ptr<CommandHandlerTable> handlers;
    // The roles whose handlers keep a reference to the command object.
    std::unique_ptr<ProgramHandlers> program;
    std::unique_ptr<ViewHandlers> view;
    std::unique_ptr<CameraHandlers> camera;
    std::unique_ptr<ScriptHandlers> scripts;
    std::unique_ptr<MachineHandlers> machine;
    std::unique_ptr<CoordDialogHandlers> coordDialogs;
    std::unique_ptr<UserDefinedHandlers> userDefined;
    std::unique_ptr<FileHandlers> files;
    std::unique_ptr<ExportHandlers> exports;
    std::unique_ptr<RecentFiles> recent;
    std::unique_ptr<LanguageHandlers> languages;
    std::unique_ptr<SettingsHandlers> settings;
    std::unique_ptr<BackupHandlers> backup;
    std::unique_ptr<PipeHandlers> pipe;
    std::vector<CommandItem*> shortcuts;
    ExecuteHook executeHook = nullptr;
    // Posted actions check it before they run: the object may be gone by then.
    std::shared_ptr<Command*> alive;
    juce::uint32 emergencyStopAt = 0;
    int spindleChoice = 0;
};
