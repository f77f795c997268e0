#pragma once
// The dialog a running program declares with its dialog comments: one slider
// per field (its label as caption, the field's decimals, limits and value or
// default), in one column up to ten fields and two columns beyond. OK hands
// the values to the session, which writes them into the interpreter's global
// named parameters as shown (and refuses once the run has stopped waiting);
// the window closes either way. Cancel, the close button and Escape only
// close it.
//
// The form works on the session's copy of the dialog, never on the
// interpreter, so it stays safe when the run ends while it is open.
//
// Threads: message thread only.
#include "dialogs/DialogFrame.h"
#include <memory>

namespace Interpreter { class ProgramDialogSession; }

class Form_DlgGCode : public DialogFrame
{
public:
    explicit Form_DlgGCode(std::shared_ptr<Interpreter::ProgramDialogSession> session);
    ~Form_DlgGCode() override;

    /// Presses OK: true when the values were taken.
    bool Confirm();
    /// Presses Cancel.
    void Cancel();

    int GetSliderCount() const { return sliders.size(); }
    MySlider& GetSlider(int index) { return *sliders[index]; }
    /// Left x of field `index`'s slider, to check the columns.
    int GetColumnX(int index) const;

    bool keyPressed(const juce::KeyPress& key) override;

protected:
    juce::String Accept() override;

private:
    std::shared_ptr<Interpreter::ProgramDialogSession> session;
    juce::Array<MySlider*> sliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Form_DlgGCode)
};
