// Loading G-code programs into the program store (from the file dialog, a
// dropped file, the command line or the pipe) and starting their preview.
// The preview builder reads the store on its own thread: every change to the
// store stops a running build first.
#include "command/file/ProgramFiles.h"
#include "command/dispatch/Command.h"
#include "command/file/OpenRefusal.h"
#include "core/AppServices.h"
#include "core/TranslationTable.h"
#include "core/SettingsData.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <cerrno>
#include <cstring>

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

// A refusal the user acted for: the log keeps it, the status line shows it.
void Tell(const juce::String& text)
{
    AppServices::LogAdd(text.toStdString(), false);
    AppServices::SetStatusText(text.toStdString());
}
}

bool ProgramFiles::LoadProgramFile(const juce::File& file, juce::String& why)
{
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    why.clear();
    if (store == nullptr) return false;
    if (Command::IsMachineBusy())
    {
        why = Translation::Tr("a program or a machine command is running");
        return false;
    }
    why = OpenRefusal::WhyNot(file);
    if (why.isNotEmpty()) return false;
    const juce::String path = file.getFullPathName();
    // Read into a store of its own: the loaded program goes only for a whole one.
    Interpreter::LineListCls loaded(store->GetBlockSize());
    errno = 0;
    const int bytes = loaded.LoadFromWidePath(path.toWideCharPointer());
    const int error = errno;
    if (bytes < 0) why = Translation::Tr("it cannot be read") + ": " + juce::String(std::strerror(error));
    else if (bytes == 0 && loaded.GetLoadError().isEmpty()) why = Translation::Tr("it is empty");
    else if (bytes == 0) why = loaded.GetLoadError();
    else if (loaded.BuildIndex() <= 0) why = loaded.GetLoadError().isNotEmpty() ? loaded.GetLoadError() : juce::String("Out of memory");
    if (why.isNotEmpty()) return false;
    if (!ReleaseStore() || !store->SwapContents(loaded))
    {
        why = Translation::Tr("the preview of the loaded program would not stop");
        return false;
    }
    path.copyToUTF32(reinterpret_cast<juce::juce_wchar*>(SettingsDataInstance.fileLastOpen),
                     sizeof(SettingsDataInstance.fileLastOpen) - sizeof(wchar_t));
    StartPreview();
    return true;
}

bool ProgramFiles::LoadProgramFile(const juce::File& file)
{
    juce::String why;
    if (LoadProgramFile(file, why)) return true;
    if (why.isNotEmpty()) Tell(OpenRefusal::Text(file.getFullPathName(), {}, why));
    return false;
}

bool ProgramFiles::LoadProgramText(const juce::String& text)
{
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (Command::IsMachineBusy() || store == nullptr) return false;
    if (text.isEmpty())
    {
        if (!ReleaseStore()) return false;
        store->Clear();
        ClearPreview();
        return true;
    }
    juce::StringArray lines;
    lines.addTokens(text, "\n", "");
    // Built aside: half a program must not run, and a refused text must not
    // cost the program loaded before it.
    Interpreter::LineListCls taken(store->GetBlockSize());
    for (int i = 0; i < lines.size(); ++i)
        if (taken.AddLineString(lines[i]) <= 0)
        {
            const juce::String why = taken.GetLoadError().isNotEmpty() ? taken.GetLoadError() : juce::String("Out of memory");
            Tell(Translation::Tr("The program text was not loaded, the program loaded before stays") + ": "
                 + Translation::Tr("line") + " " + juce::String(i + 1) + ": " + why + ".");
            return false;
        }
    if (taken.BuildIndex() <= 0)
    {
        Tell(Translation::Tr("The program text was not loaded, the program loaded before stays") + ": "
             + (taken.GetLoadError().isNotEmpty() ? taken.GetLoadError() : juce::String("Out of memory")) + ".");
        return false;
    }
    if (!ReleaseStore() || !store->SwapContents(taken)) return false;
    StartPreview();
    return true;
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
