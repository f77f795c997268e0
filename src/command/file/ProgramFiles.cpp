// Loading G-code programs into the program store (from the file dialog, a
// dropped file, the command line or the pipe) and starting their preview.
// The preview builder reads the store on its own thread: every change to the
// store stops a running build first.
#include "command/file/ProgramFiles.h"
#include "command/dispatch/Command.h"
#include "core/AppServices.h"
#include "core/SettingsData.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"

namespace
{
// Stops a build that reads the store; false when it would not stop, and the
// store must then be left alone.
bool ReleaseStore()
{
    return GCode_LoaderInstance == nullptr || GCode_LoaderInstance->CancelForNewProgram();
}

void StartPreview()
{
    if (GCode_LoaderInstance != nullptr) GCode_LoaderInstance->Start();
}

void ClearPreview()
{
    if (GCode_LoaderInstance != nullptr) GCode_LoaderInstance->Clear();
}
}

bool ProgramFiles::LoadProgramFile(const juce::File& file)
{
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (Command::IsMachineBusy() || store == nullptr || !ReleaseStore()) return false;
    store->Clear();
    if (!file.existsAsFile())
    {
        ClearPreview();
        return false;
    }
    const juce::String path = file.getFullPathName();
    if (store->LoadFromWidePath(path.toWideCharPointer()) <= 0 || store->BuildIndex() <= 0)
    {
        AppServices::LogAdd(("Cannot open " + path + ": " + store->GetLoadError()).toStdString(), false);
        store->Clear();
        ClearPreview();
        return false;
    }
    path.copyToUTF32(reinterpret_cast<juce::juce_wchar*>(SettingsDataInstance.fileLastOpen),
                     sizeof(SettingsDataInstance.fileLastOpen) - sizeof(wchar_t));
    StartPreview();
    return true;
}

void ProgramFiles::LoadProgramText(const juce::String& text)
{
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (Command::IsMachineBusy() || store == nullptr || !ReleaseStore()) return;
    store->Clear();
    if (text.isEmpty())
    {
        ClearPreview();
        return;
    }
    juce::StringArray lines;
    lines.addTokens(text, "\n", "");
    for (int i = 0; i < lines.size(); ++i)
        if (store->AddLineString(lines[i]) <= 0)
        {
            // Half a program must not run: the store is left empty.
            store->Clear();
            ClearPreview();
            AppServices::LogAdd(("Program text refused at line " + juce::String(i + 1)).toStdString(), false);
            return;
        }
    store->BuildIndex();
    StartPreview();
}

void ProgramFiles::FileClose()
{
    if (Command::IsMachineBusy() || Interpreter::ProgramStoreInstance == nullptr || !ReleaseStore()) return;
    Interpreter::ProgramStoreInstance->Clear();
    ClearPreview();
}

bool ProgramFiles::StopPreview()
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    return ReleaseStore() && store != nullptr && store->GetLineCount() > 0;
}

void ProgramFiles::RebuildPreview()
{
    if (Command::IsMachineBusy()) return;
    StartPreview();
}
