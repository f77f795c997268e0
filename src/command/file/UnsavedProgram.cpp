/*
 * Keeps a program that exists only in memory from being replaced before the user has decided about
 * it. AskBeforeReplacing takes the replacing action as a callback: it runs at once when nothing is
 * held, otherwise from the answer to an asynchronous box, so a caller must put all that follows
 * the replacement into the callback. The Save answer goes through a file dialog to SaveTo, whose
 * failure ends the action. Callers that cannot ask use WhyNotReplaced, where an empty text means
 * go ahead.
 */
#include "command/file/UnsavedProgram.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "command/file/FileTypes.h"
#include "command/file/RecentFiles.h"
#include "core/AppServices.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cerrno>
#include <cstring>

using Translation::Tr;

namespace
{
// True while the question is open. A plain bool is enough because it is touched on the message
// thread only.
bool asking = false;

// Returns without waiting for the box to be closed, so SaveChosen has already reported failure
// while the user still reads why.
void Say(const juce::String& title, const juce::String& text)
{
    AppServices::LogAdd(text.toStdString());
    AppServices::SetStatusText(text.toStdString());
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, text, Tr("OK"));
}

// The Save answer: a file chosen and written; false when the dialog was
// cancelled or the write failed (said), and the action must not go on.
bool SaveChosen()
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    const juce::String origin = store != nullptr ? store->GetUnsavedOrigin() : juce::String();
    // Kind 1: the G-code dialog, proposing ".nc" beside the file it was edited from.
    const juce::File file = FileTypes::BrowseFile(1, origin.isNotEmpty() ? juce::File(origin) : juce::File(), true);
    if (file == juce::File()) return false;
    juce::String why;
    if (UnsavedProgram::SaveTo(file, why)) return true;
    Say(Tr("Save"), Tr("The program could not be written; it stays loaded, and nothing else was done.") + "\n"
                        + file.getFullPathName() + ": " + why);
    return false;
}
}

// A missing store or a program without lines counts as not held, so an emptied editor never raises
// the question.
bool UnsavedProgram::IsHeld()
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    return store != nullptr && store->IsUnsaved() && store->GetLineCount() > 0;
}

void UnsavedProgram::AskBeforeReplacing(const juce::String& action, std::function<void()> replace)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!IsHeld())
    {
        if (replace) replace();
        return;
    }
    // A second request is dropped, not queued: its `replace` is never called.
    if (asking) return;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        AppServices::LogAdd((action + ": " + Tr("not done") + ", " + WhyNotReplaced()).toStdString());
        return;
    }
    asking = true;
    juce::AlertWindow::showYesNoCancelBox(
        juce::MessageBoxIconType::QuestionIcon, Tr("Program not saved"),
        Tr("The loaded program was typed or pasted and is saved in no file.") + "\n" + action + " "
            + Tr("replaces it. Save it to a file first, discard it, or cancel?"),
        Tr("Save"), Tr("Discard"), Tr("Cancel"), nullptr,
        // The framework numbers the buttons 1, 2 and 0 (the last one).
        juce::ModalCallbackFunction::create([replace](int button) {
            // Cleared before the answer is looked at, so Cancel and a failed save also leave the
            // next request free to ask.
            asking = false;
            if (button == 0) return;
            if (button == 1 && !SaveChosen()) return;
            if (replace) replace();
        }));
}

juce::String UnsavedProgram::WhyNotReplaced()
{
    if (!IsHeld()) return {};
    return Tr("the loaded program was typed or pasted and is saved in no file; save or discard it in the window first");
}

bool UnsavedProgram::SaveTo(const juce::File& file, juce::String& why)
{
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    if (store == nullptr)
    {
        why = "no program";
        return false;
    }
    const juce::String path = file.getFullPathName();
    // A failed save is reported only as non-zero; without this reset an errno left by an earlier
    // call could be given as its reason.
    errno = 0;
    if (store->SaveToFile(path.toWideCharPointer()) != 0)
    {
        why = errno != 0 ? juce::String(std::strerror(errno)) : juce::String("the file could not be written");
        return false;
    }
    // Reached only after a successful write, so a failed one leaves the store's file name and the
    // recent files as they were.
    store->SetFileName(path.toWideCharPointer());
    if (CommandInstance != nullptr) CommandInstance->Recent().AddRecentFile(path);
    AppServices::LogAdd((Tr("Program saved as") + " " + path).toStdString());
    return true;
}
