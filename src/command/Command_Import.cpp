// Opening a file by its type, the imports with their option dialogs, and the
// exports of the loaded program. Every path that replaces the program tests
// the machine's busy state where it acts, since a dialog may have been open
// for a long time in between.
#include "command/Command.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/FileUtil.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "import/CSV2GCodeThread.h"
#include "import/Dxf2GCodeThread.h"
#include "import/GCode2CSV.h"
#include "import/GCode2Dxf.h"
#include "import/HPGL2GCodeThread.h"
#include "import/drill/NCDrill2GCodeThread.h"
#include "import/gerber/Gerber2GCodeThread.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::String Tr(const char* text)
{
    return TranslationTableInstance != nullptr ? TranslationTableInstance->Translate(text) : juce::String(text);
}

// An importer writes into the program store: a preview build still reading
// it stops first, and the old toolpath goes with the old program.
bool ClearProgramForImport()
{
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr) return false;
    if (GCode_LoaderInstance != nullptr)
    {
        if (!GCode_LoaderInstance->Cancel()) return false;
        GCode_LoaderInstance->Clear();
    }
    store->Clear();
    return true;
}

// Called on the exporter's thread; the user hears of a failure on the
// message thread (the exporter has logged why).
void ExportDone(bool ok)
{
    if (ok) return;
    juce::MessageManager::callAsync([] {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr("Export"),
                                               Tr("The export could not be written; the log says why."), Tr("OK"));
    });
}

void ShowWarning(const juce::String& title, const juce::String& text)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr) return;
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr(title.toRawUTF8()), text,
                                           Tr("OK"));
}
}

void Command::OpenFile(const juce::File& file)
{
    if (IsMachineBusy()) return;
    // Reading a FIFO or a device would wait for a writer, and this is the
    // message thread: only regular files are opened.
    const std::string kind = FileUtil::NonRegularKind(file.getFullPathName().toStdString());
    if (!kind.empty())
    {
        AppServices::LogAdd(("Cannot open " + file.getFullPathName() + ": it is " + juce::String(kind)
                             + ", not a regular file").toStdString(), false);
        RefreshAll();
        return;
    }
    const int type = GetFileType(file);
    if (type == FileSettings)
    {
        LoadProfileSettings(file, true);
        return;
    }
    ImportFile(type, file);
    RefreshAll();
}

void Command::Import(int kind)
{
    if (IsMachineBusy()) return;
    const juce::File file = BrowseFile(kind, juce::File(), false);
    if (file.existsAsFile()) ImportFile(kind == 1 ? FileGCode : kind, file);
    RefreshAll();
}

bool Command::ImportFile(int type, const juce::File& file)
{
    if (IsMachineBusy() || !FileUtil::IsRegularFile(file.getFullPathName().toStdString())) return false;
    const juce::String path = file.getFullPathName();
    switch (type)
    {
        case FileGCode: return LoadProgramFile(file);
        case FileCSV: return ClearProgramForImport() && !IsMachineBusy() && StartCSVImport(path);
        case FileDXF: case FileHPGL: case FileGerber: case FileNCDrill:
            if (MainWindowControlInstance != nullptr && MainWindowControlInstance->ShowImportOptions(type, path))
                return true;
            AppServices::LogAdd(("No import options can be shown for " + path).toStdString(), false);
            return false;
        default: return false;
    }
}

bool Command::StartImport(const ImportCADOptions& options)
{
    if (IsMachineBusy() || !ClearProgramForImport()) return false;
    return options.FileType == "DXF" ? StartDxfImport(options) : StartHPGLImport(options);
}

bool Command::StartImport(const ImportGerberOptions& options)
{
    return !IsMachineBusy() && ClearProgramForImport() && StartGerberImport(options);
}

bool Command::StartImport(const ImportNCDrillOptions& options)
{
    return !IsMachineBusy() && ClearProgramForImport() && StartNCDrillImport(options);
}

void Command::Export(int kind)
{
    if (IsMachineBusy()) return;
    if (GCode_LoaderInstance == nullptr || !GCode_LoaderInstance->IsLoaded())
    {
        RefreshAll();
        return;
    }
    const juce::File file = BrowseFile(kind, juce::File(), true);
    if (file == juce::File() || IsMachineBusy()) return;
    juce::String error;
    if (!ExportTo(kind, file, error)) ShowWarning("Export", error);
}

bool Command::ExportTo(int kind, const juce::File& chosen, juce::String& error)
{
    const juce::File target = WithDefaultExtension(chosen, kind);
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr)
    {
        error = "There is no program to export.";
        return false;
    }
    switch (kind)
    {
        case 1:
            // Written beside the target and renamed over it: a failed write
            // never costs the user an older file of that name.
            if (store->SaveToFile(target.getFullPathName().toWideCharPointer()) != 0)
            {
                error = "The program could not be written to " + target.getFullPathName() + ".";
                return false;
            }
            return true;
        case 2: StartGCode2DxfExport(target, &ExportDone); return true;
        case 6: StartGCode2CSVExport(target, &ExportDone); return true;
        default: error = "Unknown export kind."; return false;
    }
}
