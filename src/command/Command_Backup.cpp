// "File/Backup Profile ...": the profile and the loaded program in one zip
// file, for diagnosis and for moving a profile to another computer.
#include "command/Command.h"
#include "command/CommandInstances.h"
#include "command/ProfileBackup.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "preview/PreviewInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Falls back to the untranslated text while no translation table exists.
juce::String Tr(const char* text)
{
    return TranslationTableInstance != nullptr ? TranslationTableInstance->Translate(text) : juce::String(text);
}
}

// Does the whole backup without asking anything. It drives the busy overlay, so it belongs on the
// message thread.
bool Command::BackupProfileTo(const juce::File& chosen, juce::String& error)
{
    // Any dot in the name counts as an extension: "mill" becomes "mill.zip", but "mill.v2" stays
    // as it is.
    const juce::File target = chosen.getFileName().containsChar('.') ? chosen : chosen.withFileExtension("zip");
    ProfileBackup::Contents contents;
    contents.profileFolder = GetProfileFolder();
    if (GCode_LoaderInstance != nullptr)
    {
        const juce::String last(SettingsDataInstance.fileLastOpen);
        // juce::File expects an absolute path; for anything else programFile stays unset.
        if (juce::File::isAbsolutePath(last)) contents.programFile = juce::File(last);
    }
    // Taken from the program store, independently of the file above, so the text is included even
    // when no path is known.
    if (const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance)
        contents.programText = store->GetText(store->GetBlockCount());

    MainWindowControl* window = MainWindowControlInstance;
    if (window != nullptr) window->SetBusy(true);
    double fraction = 0.0;
    const bool written = ProfileBackup::Write(contents, target, error, &fraction);
    // The overlay comes down whether or not the write succeeded; the result is returned only
    // afterwards.
    if (window != nullptr)
    {
        window->SetBusy(false);
        window->SetProgress(0.0);
    }
    return written;
}

void Command::BackupProfile()
{
    juce::FileChooser chooser("Save", juce::File::getCurrentWorkingDirectory(),
                              SettingsDataInstance.displayDialogNative != 0 ? "*.zip" : "*",
                              SettingsDataInstance.displayDialogNative != 0);
    // Cancelling ends here without a message. The argument makes JUCE ask before an existing file
    // is chosen.
    if (!chooser.browseForFileToSave(true)) return;
    juce::String error;
    // Only a failure is reported, with the error text untranslated.
    if (!BackupProfileTo(chooser.getResult(), error))
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr("Backup Profile"), error,
                                               Tr("OK"));
}
