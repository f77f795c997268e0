/*
 * Makes the concrete forms and passes them out as plain juce::Component pointers, so callers need
 * none of the form headers; later calls on an editor or a log cast the component back to its form.
 * The modal windows take another path: they go through ShowModalBehindBusy, which raises the busy
 * overlay and lowers it from the window's close callback.
 */
#include "app/DialogHost.h"
#include "command/dispatch/Command.h"
#include "dialogs/Form_ControllerParams.h"
#include "dialogs/Form_DlgMirror.h"
#include "dialogs/Form_DlgPoints.h"
#include "dialogs/Form_DlgRotate.h"
#include "dialogs/Form_DlgScale.h"
#include "dialogs/Form_DlgShift.h"
#include "dialogs/Form_DlgTrans.h"
#include "dialogs/Form_DlgWarp.h"
#include "dialogs/Form_Log.h"
#include "dialogs/Form_DlgWebCamOffset.h"
#include "dialogs/Form_Editor.h"
#include "dialogs/Form_ToolTable.h"
#include "gui/MainForm.h"
#include "gui/MyDocumentWindow.h"

// The caller gets a new object on each call, or nullptr for a number without a case, so the result
// needs a check before use.
juce::Component* DialogHost::CreateDialog(int which)
{
    switch (which)
    {
        case MainForm::DlgTrans: return new Form_DlgTrans();
        case MainForm::DlgShift: return new Form_DlgShift();
        case MainForm::DlgScale: return new Form_DlgScale();
        case MainForm::DlgRotate: return new Form_DlgRotate();
        case MainForm::DlgMirror: return new Form_DlgMirror();
        case MainForm::DlgPoints: return new Form_DlgPoints();
        case MainForm::DlgWarp: return new Form_DlgWarp();
        case MainForm::DlgToolTable: return new Form_ToolTable();
        default: return nullptr;
    }
}

juce::Component* DialogHost::CreateEditor()
{
    return new Form_Editor();
}

// A component of another type makes the cast null and the call does nothing; the log methods below
// treat theirs the same way.
void DialogHost::LoadProgram(juce::Component& editor)
{
    if (auto* form = dynamic_cast<Form_Editor*>(&editor)) form->LoadProgram();
}

juce::Component* DialogHost::CreateLog(const juce::StringArray& lines)
{
    return new Form_Log(lines);
}

void DialogHost::AddLogLine(juce::Component& log, const juce::String& line)
{
    if (auto* form = dynamic_cast<Form_Log*>(&log)) form->AddLine(line);
}

void DialogHost::ClearLog(juce::Component& log)
{
    if (auto* form = dynamic_cast<Form_Log*>(&log)) form->ClearText();
}

void DialogHost::ShowModalBehindBusy(juce::Component* form, const juce::String& name, bool refresh)
{
    if (MainFormInstance != nullptr) MainFormInstance->SetBusy(true);
    auto* window = new MyDocumentWindow(MainFormInstance, form, MyDocumentWindow::None);
    // Runs at closing time, so it captures just the flag and looks both globals up again, since
    // either may be gone by then.
    window->Show("Vantrello " + name, [refresh](int) {
        if (MainFormInstance != nullptr) MainFormInstance->SetBusy(false);
        if (refresh && CommandInstance != nullptr) CommandInstance->RefreshAll();
    });
}

void DialogHost::ShowControllerParams()
{
    ShowModalBehindBusy(new Form_ControllerParams(), "Controller Parameters", false);
}

void DialogHost::ShowCameraOffset()
{
    auto* form = new Form_DlgWebCamOffset();
    ShowModalBehindBusy(form, form->getName(), true);
}
