#include "app/CommandPrompts.h"
#include "command/dispatch/Command.h"
#include "command/machine/CoordDialogHandlers.h"
#include "dialogs/Form_DlgCoord.h"
#include "gui/MainForm.h"
#include "gui/MyDocumentWindow.h"
#include "settings/widgets/MySlider.h"
#include <cmath>

namespace CommandPrompts
{
const char* const loopPromptTitle = "Please enter number of loops!";

namespace
{
// Held in a base that is destroyed after the alert window, so the window
// never points at a slider that is already gone.
struct LoopSliderHolder
{
    MySlider slider;
};

class LoopPrompt final : private LoopSliderHolder, public juce::AlertWindow
{
public:
    LoopPrompt() : juce::AlertWindow(loopPromptTitle, {}, juce::MessageBoxIconType::QuestionIcon)
    {
        slider.SetCaption({});
        slider.SetRange(1, 100000, 1, 1, 10, 1);
        slider.SetValue(1);
        slider.setSize(150, 26);
        addCustomComponent(&slider);
        addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
        addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    }
    int Passes() const { return (int) std::lround(slider.GetValue()); }
};
}

bool ShowCoordDialog(const juce::String& title, const AxisVec& shown, int kind)
{
    if (MainFormInstance == nullptr) return false;
    auto* dialog = new Form_DlgCoord(title);
    for (int axis = 0; axis < 9; ++axis) dialog->GetAxisSlider(axis)->SetValue(shown.Get(axis));
    auto* window = new MyDocumentWindow(MainFormInstance, dialog, MyDocumentWindow::None);
    window->Show("Vantrello " + dialog->getName(), [kind](int result) {
        if (CommandInstance != nullptr) CommandInstance->CoordDialogs().OnCoordDialogClosed(result, kind);
    });
    return true;
}

bool AskLoopCount()
{
    auto* prompt = new LoopPrompt();
    // Modal without a nested loop: an action that arrives meanwhile (a pipe
    // "exit", a run's end) must never run under a handler that is still on
    // the stack.
    prompt->enterModalState(true, juce::ModalCallbackFunction::create([prompt](int result) {
        const int passes = result != 0 ? prompt->Passes() : 0;
        if (CommandInstance != nullptr) CommandInstance->CoordDialogs().OnLoopCountChosen(passes);
    }), true);
    return true;
}
}
