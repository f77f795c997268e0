// "File/Backup Profile ...": the profile and the loaded program in one zip
// file, for diagnosis and for moving a profile to another computer.
#include "command/file/BackupHandlers.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/dispatch/CommandInstances.h"
#include "command/file/BackupDataFiles.h"
#include "command/file/ProfileBackup.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "preview/PreviewInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The interpreter's tables and the log window's reports, as the backup's
// "Data" entries. A missing part still gets its entry, saying why it is
// empty, so a reader of the archive never wonders whether it was forgotten.
void AddGeneratedEntries(juce::StringPairArray& entries)
{
    Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    const juce::String noInterpreter("; no interpreter\n");
    entries.set("Data/paramsn.txt", interp != nullptr ? BackupDataFiles::NumberedParameters(interp->GetState())
                                                       : noInterpreter);
    entries.set("Data/params.txt", interp != nullptr ? BackupDataFiles::NamedParameters(interp->GetState())
                                                      : noInterpreter);
    const ProgramTransform* transform = ProgramTransformInstance;
    entries.set("Data/trans.txt", transform != nullptr ? BackupDataFiles::Transformation(*transform) : noInterpreter);
    entries.set("Data/warp.txt", transform != nullptr ? BackupDataFiles::WarpPoints(*transform) : noInterpreter);
    SystemReportSource* reports = SystemReportSourceInstance;
    const juce::String noReport("No report: the program runs without its log window.\n");
    entries.set("Data/log_computer.txt", reports != nullptr ? reports->ComputerReport() : noReport);
    entries.set("Data/log_device.txt", reports != nullptr ? reports->DeviceReport() : noReport);
    entries.set("Data/log_usb.txt", reports != nullptr ? reports->USBReport() : noReport);
}
}

bool BackupHandlers::BackupProfileTo(const juce::File& chosen, juce::String& error)
{
    const juce::File target = chosen.getFileName().containsChar('.') ? chosen : chosen.withFileExtension("zip");
    ProfileBackup::Contents contents;
    contents.profileFolder = Command::GetProfileFolder();
    if (GCode_LoaderInstance != nullptr)
    {
        // The loaded program's own file; the last opened one may be another
        // (a settings file) or an older program, and pasted text has none.
        const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
        const wchar_t* name = store != nullptr ? store->GetFileName() : nullptr;
        if (name != nullptr && juce::File::isAbsolutePath(juce::String(name))) contents.programFile = juce::File(juce::String(name));
    }
    if (const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance)
        contents.programText = store->GetText(store->GetBlockCount());
    AddGeneratedEntries(contents.generated);

    MainWindowControl* window = MainWindowControlInstance;
    if (window != nullptr) window->SetBusy(true);
    double fraction = 0.0;
    const bool written = ProfileBackup::Write(contents, target, error, &fraction);
    if (window != nullptr)
    {
        window->SetBusy(false);
        window->SetProgress(0.0);
    }
    return written;
}

void BackupHandlers::BackupProfile()
{
    juce::FileChooser chooser("Save", juce::File::getCurrentWorkingDirectory(),
                              SettingsDataInstance.displayDialogNative != 0 ? "*.zip" : "*",
                              SettingsDataInstance.displayDialogNative != 0);
    if (!chooser.browseForFileToSave(true)) return;
    juce::String error;
    if (!BackupProfileTo(chooser.getResult(), error))
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Translation::Tr("Backup Profile"), error,
                                               Translation::Tr("OK"));
}

void BackupHandlers::AddHandlers(CommandHandlerTable& t)
{
    t.Add(CommandId::BackupProfile, [this](const CommandCall&) { BackupProfile(); });
}
