// MainForm: the dialog host for the program dialogs and the G-code editor,
// and the View/Panel switches of the main layout.
#include "gui/MainForm.h"
#include "gui/MyDocumentWindow.h"
#include "gui/layout/Layout_Main.h"
#include "command/dispatch/Command.h"
#include "core/SettingsData.h"

MainFormDialogs* MainFormDialogsInstance = nullptr;

void MainForm::ShowDialog(int which)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (dialogWindow != nullptr || which < DlgTrans || which > DlgToolTable || MainFormDialogsInstance == nullptr)
        return;
    juce::Component* form = MainFormDialogsInstance->CreateDialog(which);
    if (form == nullptr) return;
    const juce::String title = "Vantrello " + form->getName();
    // On top, not resizable, close button only, its size from the form and
    // its place remembered.
    auto* window = new MyDocumentWindow(this, form, MyDocumentWindow::None);
    window->addComponentListener(this);
    dialogWindow = window;
    // The warp grid and the tool table always hold the window; the point
    // pairs are taken while the machine is moved, so that dialog never does.
    const bool modal = which == DlgWarp || which == DlgToolTable
                       || (which <= DlgMirror && SettingsDataInstance.displayDialogOptionModal != 0);
    if (!modal) window->ShowNonModal(title);
    if (CommandInstance != nullptr) CommandInstance->RefreshAll();
    if (modal) window->Show(title, {});
}

void MainForm::ShowEditor()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (MainFormDialogsInstance == nullptr) return;
    if (editorWindow != nullptr)
    {
        MainFormDialogsInstance->LoadProgram(*editorForm);
        editorWindow->toFront(true);
        return;
    }
    const SettingsData& s = SettingsDataInstance;
    editorForm = MainFormDialogsInstance->CreateEditor();
    // The editor remembers its own place and size, not the dialogs' one.
    auto* window = new MyDocumentWindow(this, editorForm, true, true, false, false, juce::jmax(0, s.displayEditW),
                                        juce::jmax(0, s.displayEditH), false);
    // The size kept is the window's, title bar included: the window, not its
    // content, takes it again, or it would grow by a title bar every time.
    if (s.displayEditW > 0 && s.displayEditH > 0) window->setSize(s.displayEditW, s.displayEditH);
    if (s.displayEditX >= 0 && s.displayEditY >= 0) window->setCentrePosition(s.displayEditX, s.displayEditY);
    window->addComponentListener(this);
    editorWindow = window;
    window->ShowNonModal("Vantrello G-Code Editor");
    MainFormDialogsInstance->LoadProgram(*editorForm);
}

bool MainForm::CloseEditorForQuit(std::function<void()> closed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* window = dynamic_cast<MyDocumentWindow*>(editorWindow);
    return window == nullptr || window->RequestClose(ClosingGuard::Closing::Quit, std::move(closed));
}

void MainForm::ShowLog()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (MainFormDialogsInstance == nullptr) return;
    if (logWindow != nullptr)
    {
        LogAdd(juce::String(), false);
        logWindow->toFront(true);
        return;
    }
    const SettingsData& s = SettingsDataInstance;
    logForm = MainFormDialogsInstance->CreateLog(GetShownLogLines());
    // Not modal: the log is read while the machine runs. It remembers its own
    // place and size, not the dialogs' one.
    auto* window = new MyDocumentWindow(this, logForm, true, true, false, false, juce::jmax(0, s.displayLogW),
                                        juce::jmax(0, s.displayLogH), false);
    if (s.displayLogW > 0 && s.displayLogH > 0) window->setSize(s.displayLogW, s.displayLogH);
    if (s.displayLogX >= 0 && s.displayLogY >= 0) window->setCentrePosition(s.displayLogX, s.displayLogY);
    window->addComponentListener(this);
    logWindow = window;
    window->ShowNonModal("Vantrello Log");
}

void MainForm::componentBeingDeleted(juce::Component& component)
{
    if (&component == dialogWindow)
    {
        dialogWindow = nullptr;
        if (CommandInstance != nullptr) CommandInstance->RefreshAll();
    }
    else if (&component == editorWindow)
    {
        SettingsData& s = SettingsDataInstance;
        const juce::Rectangle<int> b = editorWindow->getBounds();
        s.displayEditX = b.getCentreX();
        s.displayEditY = b.getCentreY();
        s.displayEditW = b.getWidth();
        s.displayEditH = b.getHeight();
        editorWindow = nullptr;
        editorForm = nullptr;
    }
    else if (&component == logWindow)
    {
        SettingsData& s = SettingsDataInstance;
        const juce::Rectangle<int> b = logWindow->getBounds();
        s.displayLogX = b.getCentreX();
        s.displayLogY = b.getCentreY();
        s.displayLogW = b.getWidth();
        s.displayLogH = b.getHeight();
        logWindow = nullptr;
        logForm = nullptr;
    }
}

void MainForm::SetPositionPanelVisible(bool visible)
{
    layoutMain->GetMainSplit().SetFirstVisible(visible);
    layoutMain->resized();
}

void MainForm::Set3DPanelVisible(bool visible)
{
    Layout_MainRight& right = layoutMain->GetLayoutMainRight();
    right.GetSplit().SetFirstVisible(visible);
    right.resized();
    layoutMain->GetMainSplit().SetSecondVisible(right.GetSplit().IsFirstVisible() || right.GetSplit().IsSecondVisible());
    layoutMain->resized();
}

void MainForm::SetGCodePanelVisible(bool visible)
{
    Layout_MainRight& right = layoutMain->GetLayoutMainRight();
    right.GetSplit().SetSecondVisible(visible);
    right.resized();
    layoutMain->GetMainSplit().SetSecondVisible(right.GetSplit().IsFirstVisible() || right.GetSplit().IsSecondVisible());
    layoutMain->resized();
}
