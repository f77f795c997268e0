#pragma once
// The program-dialog form: one numeric editor per field of a program dialog
// (its label beside it, its value or default shown with the field's decimals),
// OK and Cancel. OK accepts only when every editor holds a number (an
// arithmetic text is evaluated) within its field's limits; the values then go
// into the interpreter's global named parameters through the session, which
// refuses once the run has stopped waiting, and the window closes. Cancel, the
// close button and Escape only close it.
//
// The form works on the session's copy of the dialog, never on the
// interpreter, so it stays safe when the run ends while it is open.
//
// Threads: message thread only.
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Interpreter { class ProgramDialogSession; }

class Form_DlgGCode : public juce::Component
{
public:
    explicit Form_DlgGCode(std::shared_ptr<Interpreter::ProgramDialogSession> session);
    ~Form_DlgGCode() override;

    /// Checks every editor; when all hold valid values, hands them to the
    /// session and closes the window with result 1. Otherwise shows why,
    /// focuses the first bad editor and stays open. False when nothing was
    /// accepted.
    bool Confirm();
    /// Closes the window with result 0.
    void Cancel();

    int GetEditorCount() const { return editors.size(); }
    juce::TextEditor& GetEditor(int index) { return *editors[index]; }
    juce::String GetProblemText() const { return problem.getText(); }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void CloseWindow(int result);

    std::shared_ptr<Interpreter::ProgramDialogSession> session;
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<juce::TextEditor> editors;
    juce::Label problem;
    juce::TextButton okButton;
    juce::TextButton cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Form_DlgGCode)
};
