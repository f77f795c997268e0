/*
 * Carries a program dialog from the waiting interpreter to the message thread and back. Post
 * queues Show, Show opens the window and leaves a closing function in the session, and Cancel
 * queues a call to that function. Each path ends in the session's Closed, since the waiter depends
 * on it.
 */
#include "dialogs/ProgramDialogPresenter.h"
#include "dialogs/Form_DlgGCode.h"
#include "gui/MainForm.h"
#include "gui/MyDocumentWindow.h"
#include "command/dispatch/Command.h"
#include "interpreter/ports/ProgramDialogHooks.h"
#include "interpreter/ports/ProgramDialogSession.h"
#include <juce_events/juce_events.h>

namespace
{
using SessionPtr = std::shared_ptr<Interpreter::ProgramDialogSession>;

void Closed(const SessionPtr& session)
{
    if (MainFormInstance != nullptr) MainFormInstance->SetBusy(false);
    if (CommandInstance != nullptr) CommandInstance->RefreshAll();
    session->closeWindow = nullptr;
    session->Closed();
}
}

void ProgramDialogPresenter::Post(const SessionPtr& session)
{
    // A message loop that is gone can show nothing: wake the waiter.
    if (!juce::MessageManager::callAsync([session] { Show(session); })) session->Closed();
}

void ProgramDialogPresenter::Cancel(const SessionPtr& session)
{
    // Does nothing when no window is open for the session.
    juce::MessageManager::callAsync([session] {
        if (session->closeWindow) session->closeWindow();
    });
}

void ProgramDialogPresenter::Show(const SessionPtr& session)
{
    JUCE_ASSERT_MESSAGE_THREAD
    MainForm* mainForm = MainFormInstance;
    // The session may have finished while the posted call was still queued.
    if (session->IsFinished() || mainForm == nullptr)
    {
        session->Closed();
        return;
    }
    mainForm->SetBusy(true);
    auto* form = new Form_DlgGCode(session);
    auto* window = new MyDocumentWindow(mainForm, form, MyDocumentWindow::None);
    // The safe pointer turns null once the window is deleted, so a late cancel has no effect.
    juce::Component::SafePointer<MyDocumentWindow> safe(window);
    session->closeWindow = [safe] {
        if (safe != nullptr) safe->exitModalState(0);
    };
    window->Show("Vantrello " + form->getName(), [session](int) { Closed(session); });
}
