#pragma once
// The command object: the table of the 1,203 numbered user actions (ids 0 to
// 1202, index = id), the script files of the machine commands with their
// built-in defaults, the key bindings of the profile, and the named pipe with
// its command thread, through which other programs drive and query the
// machine.
//
// Threads: created, used and destroyed on the message thread, except
// ProcessCommandLine, AnswerQuery, Write/ReadParameter and RefreshASync, which
// any thread may call (the command thread does): they post actions to the
// message thread, read published state, and reach the interpreter only on the
// motion engine's thread.
#include "command/CommandInstances.h"
#include "command/CommandHandlerTable.h"
#include "command/CommandIds.h"
#include "command/CommandItem.h"
#include "command/PipeLine.h"
#include "command/CommandPipe.h"
#include "command/PipeAnswerWriter.h"
#include "command/CommandThread.h"
#include "command/KeysFile.h"
#include "command/scripts/UserDefinedHandlers.h"
#include "interpreter/InterpreterInstances.h"
#include "core/Point3.h"
#include <juce_core/juce_core.h>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace juce { class PopupMenu; class Timer; }
class TranslationTable;
class ProgramHandlers;
class ViewHandlers;
class CameraHandlers;
class ScriptHandlers;
class MachineHandlers;
class CoordDialogHandlers;
struct SettingsData;
struct ImportCADOptions;
struct ImportGerberOptions;
struct ImportNCDrillOptions;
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
    /// CommandId (command/CommandIds.h).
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
    void AddMenuItem(int id, juce::PopupMenu& menu) const;
    /// Appends `subMenu` under the item's text; its result id is the item's
    /// id when `withId`, otherwise 0.
    void AddSubMenu(int id, juce::PopupMenu& menu, const juce::PopupMenu& subMenu, bool withId) const;
    /// The "Machine/User Defined" entries (command/scripts).
    UserDefinedHandlers& UserDefined() const { return *userDefined; }
    int GetUserDefinedCount() const { return userDefined->Count(); }
    /// Null when `index` is outside the list.
    UserDefinedScript* GetUserDefinedScript(int index) const { return userDefined->Get(index); }
    void ReloadUserDefined() { userDefined->Reload(); }
    /// The script-running commands (command/scripts).
    ScriptHandlers& Scripts() const { return *scripts; }
    /// The run-control and machine I/O commands (command/machine).
    MachineHandlers& Machine() const { return *machine; }
    /// The "To ..." dialogs and "Start Loop ..." (command/machine).
    CoordDialogHandlers& CoordDialogs() const { return *coordDialogs; }
    using ExecuteHook = void (*)(int id);
    /// The function told about every executed command; null for none.
    void SetExecuteHook(ExecuteHook hook) { executeHook = hook; }
    ExecuteHook GetExecuteHook() const { return executeHook; }

    // ---- script files (Command_Scripts.cpp)

    /// The profile folder the "Scripts" folder lies in, from the settings record.
    static juce::File GetProfileFolder();
    /// The item's script file; a default File for null.
    juce::File GetScriptFile(const CommandItem* item) const;
    /// The file's text; empty when it is missing, a folder or unreadable.
    static juce::String ReadScriptFile(const juce::File& file);
    juce::String GetScriptText(const CommandItem* item) const;
    /// See ScriptFiles::Write; a failure is logged.
    static bool WriteScriptFile(const juce::File& file, const juce::String& text, bool overwrite);
    bool SaveScriptText(const CommandItem* item, const juce::String& text, bool overwrite) const;
    /// The built-in script of the item; a non-empty one is saved first (into a
    /// missing file, or always with `overwrite`). Empty for null.
    juce::String GetDefaultScript(const CommandItem* item, bool overwrite) const;
    /// Finds the text a script command runs: the user's file when it holds
    /// text, otherwise the built-in default, written into the file. False with
    /// `error` set when the user's file exists but cannot be read: it is then
    /// neither run nor replaced.
    bool FindScript(const CommandItem* item, juce::String& text, juce::String& error) const;
    /// With Ctrl and Alt held and the file present, hands "file:" + its path to
    /// the desktop and answers true; otherwise false.
    static bool OpenScriptFileIfRequested(const juce::File& file);
    bool OpenItemScriptIfRequested(const CommandItem* item) const;
    /// The interpreter's view: the text of command `commandId`'s script file,
    /// UTF-8; empty when it has none.
    std::string GetCommandScript(int commandId) const override;

    // ---- external text commands and their posted actions (Command_Pipe.cpp)

    /// One line of the pipe (answers written to it when `replyThroughPipe`)
    /// or of a forwarded start: actions are posted, queries and "param "
    /// lines answered at once; other lines are ignored. Any thread.
    void ProcessCommandLine(const juce::String& line, bool replyThroughPipe);
    /// Posts the action of an already matched line ("open ": only for an
    /// existing file); where it runs, it runs only when the command it needs
    /// is enabled by the state of that moment. True when posted. Any thread.
    bool PostPipeAction(const PipeLine::Match& match);
    /// Runs a matched action now. Message thread.
    void RunPipeAction(const PipeLine::Match& match);
    /// A posted action where it arrives (message thread): run when its
    /// command is on; held while a dialog or alert of the window is what
    /// keeps it off, and run in order once that closed (actions behind a held
    /// one wait behind it; "estop" never waits and drops what is held);
    /// otherwise dropped.
    void RunOrHoldPipeAction(const PipeLine::Match& match);
    /// Pipe actions waiting for a dialog to close.
    size_t HeldPipeActions() const { return heldActions.size(); }
    /// At most this many actions wait; more are dropped (logged).
    static constexpr size_t heldActionLimit = 100;
    /// Posts one RefreshAll to the message thread. Any thread.
    void RefreshASync();

    /// Replaces the loaded program by `text` (lines at line feeds).
    void LoadProgramText(const juce::String& text);
    void FileClose();
    void FileExit();

    // ---- dispatcher, command state and machine control
    //      (Command_Dispatch.cpp, Command_State.cpp, Command_Run.cpp, Command_File.cpp)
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
        int coordSystem = 0, spindle = 0, transformEnabled = 0, warpEnabled = 0;
    };
    StateSnapshot TakeSnapshot() const;
    /// The interpreter's modal values as other threads may read them: the
    /// engine's copy (the engine thread changes the interpreter while it
    /// runs), the interpreter's own without an engine. False when neither
    /// is there yet.
    static bool ReadModalState(ModalState& out);
    /// Recomputes ids from..to (0: 1 and 1202) from one snapshot.
    void RefreshStates(int from, int to);
    /// The rule of one id: 1 when it has one.
    int RefreshItemState(int id, const StateSnapshot& s);
    /// RefreshStates over every id, then UpdateToolbarButtons.
    void RefreshAll();
    /// The main window's toolbar buttons follow the items' flags; nothing
    /// without a main window.
    static void UpdateToolbarButtons();
    /// True while the controller (connected, firmware accepted) runs or holds moves.
    static bool IsMachineBusy();
    /// The controller is connected and its firmware accepted.
    static bool IsControllerReady();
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
    /// The end of a run, on the message thread; `reload` for the script
    /// commands that reload the program afterwards.
    void OnRunFinished(bool reload);
    /// An axis and its value, for a "To Value ..." script.
    struct AxisValue { int axis; double value; };
    /// Completion callbacks for the engine (engine thread: they only post).
    static void MotionEngineDone();
    static void MotionEngineDoneReload();

    /// Opens a file by its type (GetFileType): a program loads, a drawing or
    /// board file shows its import options, a CSV file imports at once, a
    /// settings file loads as opened. Nothing while busy.
    void OpenFile(const juce::File& file);
    /// Clears the store and loads the file into it; false when it could not.
    bool LoadProgramFile(const juce::File& file);
    /// "File/Open ...": asks for a file and opens it.
    void OpenFileDialog();

    // ---- file types, file dialog, recent files, imports, exports, settings
    //      files and languages (Command_FileTypes.cpp, Command_Recent.cpp,
    //      Command_Import.cpp, Command_Settings.cpp). Message thread.

    /// File types and file dialog kinds share their numbers.
    enum FileType
    {
        FileGCode = 0, FileDXF = 2, FileHPGL = 3, FileGerber = 4, FileNCDrill = 5, FileCSV = 6,
        FileSettings = 1001,
    };
    /// The type of a file from its extension, letter case ignored; 0 (G-code)
    /// for an unknown extension or none.
    static int GetFileType(const juce::File& file);
    /// The dialog filter of a kind ("description|patterns|..."), and its
    /// default extension ("" for kind 0). Unknown kinds give kind 0's.
    static juce::String GetBrowseFilter(int kind);
    static juce::String GetDefaultExtension(int kind);
    /// `chosen` with the kind's default extension appended when its name has
    /// no ".", else unchanged.
    static juce::File WithDefaultExtension(const juce::File& chosen, int kind);
    /// The file dialog of a kind; a default File when cancelled. Shows the
    /// busy overlay while open and restores it to what it was.
    juce::File BrowseFile(int kind, const juce::File& initial, bool save);

    /// Puts `path` first in the recent files (no duplicate, at most
    /// "fileRecentSize" entries), makes it "fileLastOpen" and renames the
    /// menu entries.
    void AddRecentFile(const juce::String& path);
    /// "File/Open Last File": the first recent file, unless it is a settings file.
    void OpenLastFile();
    /// Recent entry n (command 6 + n); an entry whose file vanished is dropped.
    void OpenRecentFile(int n);
    /// Language n of the translation table; an index without one does nothing.
    void SelectLanguage(int n);
    /// Starts a program block on the engine's interpreter and marks the
    /// engine running; a development aid, refused in release builds.
    void DebugTest();

    /// Commands 106..111: asks for a file of the import's kind and imports it.
    void Import(int kind);
    /// The import of an existing file of `type` (the command's part after
    /// its dialog): G-code loads, CSV imports at once, the others show their
    /// options. False when nothing was started or shown.
    bool ImportFile(int type, const juce::File& file);
    /// The accepted options of an import: clears the program store and starts
    /// the importer, unless the machine became busy. False when nothing started.
    bool StartImport(const ImportCADOptions& options);
    bool StartImport(const ImportGerberOptions& options);
    bool StartImport(const ImportNCDrillOptions& options);
    /// Commands 112..114 (kind 1 G-code, 2 DXF, 6 CSV): asks for a file and exports.
    void Export(int kind);
    /// Writes the loaded program in the kind's format to `target` (default
    /// extension appended to a name without "."), always through a temporary
    /// file, so a failed export keeps an older file. G-code is written at
    /// once; DXF and CSV start their exporter, which reports its own failure.
    /// False with `error` set when it could not be written or started.
    bool ExportTo(int kind, const juce::File& target, juce::String& error);
    /// "File/Import Settings ..." and "File/Export Settings ...".
    void ImportSettings();
    void ExportSettings();
    /// Writes the settings record into the store and the store to `file`.
    bool ExportSettingsTo(const juce::File& file, juce::String& error);
    /// Replaces the settings by those of a profile settings file and
    /// reapplies them (controller, kinematics, interpreter environment,
    /// window). `opened`: loaded for use without ever writing the profile's
    /// own file. A file that cannot be read leaves the settings in force and
    /// sets `error`; false then, and false while busy.
    bool LoadProfileSettings(const juce::File& file, bool opened, juce::String& error);
    /// LoadProfileSettings with a failure shown to the user.
    void LoadProfileSettings(const juce::File& file, bool opened);
    /// Runs `change` of the settings record between two turns of the
    /// engine's loop, which reads the record on its own thread; at once when
    /// no loop runs. False when the loop did not take it within its wait;
    /// the change is then taken back and never made.
    static bool ChangeSettings(const std::function<void()>& change);
    /// The settings dialog's OK: closes the loaded program, makes `edited`
    /// the settings in force, saves them and applies them to the machine and
    /// the window (ApplyReplacedSettings). When the engine does not take them
    /// nothing is changed or saved, the user is told, and false is returned.
    bool AcceptSettings(const SettingsData& edited);
    /// Everything that follows a replaced settings record (`before` is the
    /// old one): the saved controller opened again (after the dialog only
    /// when the connection changed or the machine is not busy, so an OK
    /// never cuts a run that goes on), the kinematics replaced when it
    /// changed and given its parameters, the interpreter's files and options
    /// loaded again, the controller's buffer awaited (500 ms at most), and the
    /// window's part: the 3D scene, view rotation and scale, refresh timers,
    /// theme, title and layout.
    void ApplyReplacedSettings(const SettingsData& before, bool fromDialog);


    // ---- profile backup (Command_Backup.cpp). Message thread.

    /// "File/Backup Profile ...": asks for a zip file and writes the backup
    /// behind the busy overlay; a failure is shown and leaves no partial file.
    void BackupProfile();
    /// Writes the backup of the current profile, program file and program
    /// text to `target` (".zip" appended to a name without "."). False with
    /// `error` set when it could not be written.
    bool BackupProfileTo(const juce::File& target, juce::String& error);

    // ---- help commands (Command_Help.cpp). Message thread.

    /// Opens "Doc/<name>" beside the executable in the desktop's viewer, or
    /// warns "Help file does not exist!".
    static void ShowManual(const juce::String& name);
    void ShowUserManual() { ShowManual("Vantrello_Orvex.pdf"); }
    void ShowGCodeManual() { ShowManual("Vantrello_Orvex_GCode.pdf"); }
    /// Asks the update address on a worker thread, so the machine's controls
    /// stay live; the outcome is shown when the exchange ends. A check asked
    /// for while one is under way is ignored.
    void CheckForUpdates();
    static bool IsCheckingForUpdates();
    void ShowAbout();
    void ShowLog();

    /// How long a pipe answer may wait for a reader, counted from its query.
    static constexpr int answerWaitMs = 250;

    // ---- the application's command object: key bindings, named pipe, the
    // command thread and the query protocol (Command_Thread.cpp,
    // Command_Keys.cpp, Command_Pipe*.cpp)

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
    /// scripts, creates the named pipe "Vantrello" and starts the "Command"
    /// thread that reads it. A pipe that cannot be made leaves only the pipe
    /// out (logged). Message thread.
    explicit Command(const Setup& setup);
    static Setup ApplicationSetup();
    /// Stops the command thread (it ends within its read and answer
    /// time-outs) and removes the FIFOs. Safe to call more than once; the
    /// destructor calls it first.
    void StopPipe();
    /// The pipe, or null when it is off.
    CommandPipe* GetPipe() const { return pipe.get(); }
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

    /// Where the pipe's actions and answers go. The command object's own way
    /// posts actions to the message thread and writes answers to standard
    /// output and the pipe; tests and fuzz targets capture them instead.
    class PipeSink
    {
    public:
        virtual ~PipeSink() = default;
        virtual void PostAction(const PipeLine::Match& action) = 0;
        /// `text` ends with "\n"; `throughPipe` is the caller's reply flag.
        virtual void Answer(const std::string& text, bool throughPipe) = 0;
    };
    /// Null restores the command object's own way. Set before lines arrive.
    void SetPipeSink(PipeSink* s) { sink = s; }
    /// Answers a query line; false when the line is no query. Any thread.
    bool AnswerQuery(const juce::String& line, bool replyThroughPipe);
    /// Writes a parameter ("param " with one "="); on the motion engine's
    /// thread when it runs, so the interpreter never sees it mid-line.
    void WriteParameter(const juce::String& name, double value);
    /// Reads a parameter as "param " with a name alone answers it.
    double ReadParameter(const juce::String& name);


    // ---- the "To ..." coordinate dialogs and "Start Loop ..." (command/machine)

    /// See CoordDialogHandlers; kept here for the window's prompts and tools.
    static int CoordDialogCommand(int kind);
    void OnCoordDialogClosed(int result, int kind);
    void OnLoopCountChosen(int passes);

private:
    /// Fills the table, role by role (Command_Dispatch.cpp).
    void BuildHandlers();
    void AnswerText(const std::string& text, bool replyThroughPipe);
    /// Refreshes and tests the command the keyword needs. Message thread.
    bool IsActionAllowed(PipeLine::Keyword keyword);
    void AnswerParameterLine(const juce::String& rest, bool replyThroughPipe);
    /// Runs the held actions whose dialog has closed; message thread.
    void RunHeldPipeActions();
    void DropHeldPipeActions(const char* why);
    std::deque<PipeLine::Match> heldActions;
    std::unique_ptr<juce::Timer> heldTimer;
    std::unique_ptr<CommandPipe> pipe;
    std::unique_ptr<PipeAnswerWriter> answers;
    std::unique_ptr<CommandThread> thread;
    PipeSink* sink = nullptr;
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
    std::vector<CommandItem*> shortcuts;
    ExecuteHook executeHook = nullptr;
    // Posted actions check it before they run: the object may be gone by then.
    std::shared_ptr<Command*> alive;
};
