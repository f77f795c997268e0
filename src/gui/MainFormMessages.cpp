/*
 * Hands each worker message, on the message thread, to the main form that exists at that moment,
 * or drops it if there is none.
 */
#include "gui/MainFormMessages.h"
#include "gui/MainForm.h"

void MainForm_Progress_CB::messageCallback()
{
    if (MainForm* form = MainFormInstance)
    {
        form->SetProgress(value);
        form->SetProgressText(text);
        form->SetBusy(busy);
    }
}

void MainForm_State_CB::messageCallback()
{
    if (MainForm* form = MainFormInstance) form->OnWorkerState(code, text);
}
