#pragma once
// The "File" menu's opening, closing and importing: a file opens by its type
// (a program loads, a drawing or board file shows its import options, a CSV
// file imports at once, a settings file loads as opened), and the accepted
// import options start their importer. Also "File/Exit" and the development
// entry "Debug/Test". Nothing replaces the program while the machine is
// busy. Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include "command/file/SettingsHandlers.h"
#include <juce_core/juce_core.h>
#include <memory>

class Command;
namespace Interpreter { class LineListCls; }
struct ImportCADOptions;
struct ImportGerberOptions;
struct ImportNCDrillOptions;

class FileHandlers
{
public:
    explicit FileHandlers(Command& command);
    ~FileHandlers();
    /// The rows of "File/Close", "File/Open ...", the imports (106..111),
    /// "File/Exit" and "Debug/Test".
    void AddHandlers(CommandHandlerTable& table);

    /// Opens a file by its type (FileTypes::GetFileType), once the user let
    /// an unsaved program go (UnsavedProgram); settings keep the program. Nothing while busy, nor for
    /// anything but a regular file.
    void OpenFile(const juce::File& file);
    /// What became of a file to open: `done` when a program was loaded, an
    /// import's options shown or started, or settings loaded; otherwise
    /// `why` not (empty when nothing was tried: the machine is busy). A
    /// refused file leaves the loaded program as it was.
    struct Opening
    {
        bool done = false;
        juce::String why;
        /// Settings files say for themselves in the log what became of them.
        bool settings = false;
        /// A settings file that could not be read: the whole line the log
        /// and the status line had, for an alert where someone reads it.
        juce::String error;
    };
    /// OpenFile without the question: for callers that made sure no unsaved
    /// program is loaded, or that the user let it go. `password`: whether
    /// the settings password can be asked for, should the file be settings.
    /// Tells nothing of a refusal but what a settings load logs: the caller
    /// says it to whoever asked (OpenRefusal).
    Opening OpenFileNow(const juce::File& file,
                        SettingsHandlers::Password password = SettingsHandlers::Password::Ask);
    /// "File/Close", after the question about an unsaved program.
    void FileClose();
    /// "File/Open ...": asks for a file and opens it.
    void OpenFileDialog();
    /// Commands 106..111: asks for a file of the import's kind and imports it.
    void Import(int kind);
    /// The import of an existing file of `type` (the command's part after
    /// its dialog): G-code loads, CSV imports at once, the others show their
    /// options. False when nothing was started or shown, with `why` when
    /// the file was refused.
    bool ImportFile(int type, const juce::File& file, juce::String& why);
    /// The accepted options of an import: clears the program store and starts
    /// the importer, unless the machine became busy. False when nothing started.
    bool StartImport(const ImportCADOptions& options);
    bool StartImport(const ImportGerberOptions& options);
    bool StartImport(const ImportNCDrillOptions& options);
    /// The end of an import (state 5: `succeeded`, state 6: not), from the
    /// importer's message. When the last import in flight failed, the program
    /// loaded before the first of them is loaded again, file name and all,
    /// and the answer is true.
    bool ImportEnded(bool succeeded, bool fromImporter = true);
    /// What holds the program now, so that nothing else may replace or close
    /// it: a run or a machine command, an import writing it, or a dialog or
    /// an alert open in the window (an import's options among them). Empty
    /// when nothing does.
    juce::String ProgramOwner() const;
    /// An importer is writing the program store.
    bool IsImporting() const { return importsInFlight > 0; }
    /// Quits the application: not while the machine runs or a dialog is
    /// open; edits the G-code editor holds are asked about first.
    static void FileExit();
    /// Starts a program block on the engine's interpreter and marks the
    /// engine running; a development aid, refused in release builds.
    static void DebugTest();

    /// A file the window's command did not open, and why, told in the
    /// window: log, status line and an alert (nothing when `why` is empty).
    /// `after`: what became of it beyond that, a sentence for the alert.
    static void TellRefused(const juce::File& file, const juce::String& why, const juce::String& after = {});

private:
    /// Opens the file as the window's own commands do, a refusal told in
    /// the window (log, status line and an alert).
    void OpenFromWindow(const juce::File& file);
    /// The alert of TellRefused alone.
    static void ShowRefusal(const juce::File& file, const juce::String& why, const juce::String& after);
    /// Saves the parameters, tables and settings, says which could not be
    /// written, and quits.
    static void SaveAndQuit();
    /// Empties the store for an importer, keeping the program aside first.
    bool ClearProgramForImport();
    /// Counts an import that started; one that did not gives its program back.
    bool Started(bool started);

    Command& command;
    std::unique_ptr<Interpreter::LineListCls> programBeforeImport;
    int importsInFlight = 0;
};
