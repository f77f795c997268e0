// Opening G-code programs into the program store: from the file dialog, a
// dropped file, the command line or the pipe.
#include "command/Command.h"
#include "core/AppServices.h"
#include "core/SettingsData.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <juce_gui_basics/juce_gui_basics.h>

void Command::OpenFile(const juce::File& file)
{
    if (IsMachineBusy()) return;
    // Only G-code programs open here so far; the other types (settings,
    // drawings, board files) come with their importers.
    LoadProgramFile(file);
    RefreshAll();
}

bool Command::LoadProgramFile(const juce::File& file)
{
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (IsMachineBusy() || store == nullptr) return false;
    store->Clear();
    // The preview builder takes the program from here once it exists.
    if (!file.existsAsFile()) return false;
    const juce::String path = file.getFullPathName();
    if (store->LoadFromWidePath(path.toWideCharPointer()) <= 0 || store->BuildIndex() <= 0)
    {
        AppServices::LogAdd(("Cannot open " + path + ": " + store->GetLoadError()).toStdString(), false);
        store->Clear();
        return false;
    }
    path.copyToUTF32(reinterpret_cast<juce::juce_wchar*>(SettingsDataInstance.fileLastOpen),
                     sizeof(SettingsDataInstance.fileLastOpen) - sizeof(wchar_t));
    return true;
}

void Command::OpenFileDialog()
{
    if (IsMachineBusy()) return;
    juce::File start(juce::String(SettingsDataInstance.fileLastOpen));
    if (!start.getParentDirectory().isDirectory()) start = juce::File::getCurrentWorkingDirectory();
    juce::FileChooser chooser("Open", start, "*", SettingsDataInstance.displayDialogNative != 0);
    if (chooser.browseForFileToOpen() && chooser.getResult().existsAsFile()) OpenFile(chooser.getResult());
    else RefreshAll();
}
