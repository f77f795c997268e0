#pragma once
// The "File" menu's opening, closing and importing: a file opens by its type
// (a program loads, a drawing or board file shows its import options, a CSV
// file imports at once, a settings file loads as opened), and the accepted
// import options start their importer. Also "File/Exit" and the development
// entry "Debug/Test". Nothing replaces the program while the machine is
// busy. Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include <juce_core/juce_core.h>

class Command;
struct ImportCADOptions;
struct ImportGerberOptions;
struct ImportNCDrillOptions;

class FileHandlers
{
public:
    explicit FileHandlers(Command& command) : command(command) {}
    /// The rows of "File/Close", "File/Open ...", the imports (106..111),
    /// "File/Exit" and "Debug/Test".
    void AddHandlers(CommandHandlerTable& table);

    /// Opens a file by its type (FileTypes::GetFileType). Nothing while busy,
    /// nor for anything but a regular file.
    void OpenFile(const juce::File& file);
    /// "File/Open ...": asks for a file and opens it.
    void OpenFileDialog();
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
    /// Quits the application: not while the machine runs or a dialog is
    /// open; edits the G-code editor holds are asked about first.
    static void FileExit();
    /// Starts a program block on the engine's interpreter and marks the
    /// engine running; a development aid, refused in release builds.
    static void DebugTest();

private:
    /// Saves the parameters, tables and settings, says which could not be
    /// written, and quits.
    static void SaveAndQuit();

    Command& command;
};
