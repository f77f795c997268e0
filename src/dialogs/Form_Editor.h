#pragma once
// The G-code editor window's content: a code editor on a copy of the loaded
// program's text, "Update" to replace the loaded program by the edited text
// and "Verify" to check the text with the interpreter's syntax check.
//
// The edited text is never lost: the whole program is loaded (a program too
// large for the editor's first blocks is not cut short, so Update cannot
// replace a long program by a part of it); a failed Verify or a refused
// Update leaves the document as it is. Text applied with Update is held by
// no file: the store marks it unsaved (remembering the file it was edited
// from), and every action that would replace it asks first.
//
// Threads: message thread only (the tokeniser shares its line state).
#include "gui/MyDocumentWindow.h"
#include "gui/gcodelist/GCodeTokeniser.h"
#include "settings/widgets/MyButton.h"
#include <juce_gui_extra/juce_gui_extra.h>

class Form_Editor : public juce::Component, public MyBaseComp::Listener, public ClosingGuard
{
public:
    Form_Editor();
    ~Form_Editor() override;

    /// Fills the editor with the program store's text and remembers its file
    /// name; an absent store gives an empty document.
    void LoadProgram();
    /// Hands the text to the program-replacing command; nothing while the
    /// machine is busy. True when the store now holds the text.
    bool Update();
    /// The syntax check's message for the text (empty: correct); shown when
    /// `show`: the error in a warning box, a correct text in an information box.
    juce::String Verify(bool show);
    /// Whether the document holds edits that Update has not taken over.
    bool HasUnappliedEdits() const { return document.hasChangedSinceSavePoint(); }
    /// The close button: with edits not taken over, asks to apply them,
    /// discard them or go on editing, and closes the window after the first
    /// two (Apply only when the program took the text). The application's
    /// quit asks only to discard them or go on editing: a text applied while
    /// quitting would be lost with the program all the same. `closed` runs
    /// after the window closed on the user's answer.
    bool ReadyToClose(Closing why, std::function<void()> closed) override;

    void OnButtonClicked(MyBaseComp* sender) override;
    void resized() override;

    juce::CodeDocument& GetDocument() { return document; }
    const juce::String& GetFileName() const { return fileName; }

private:
    enum Answer
    {
        KeepEditing = 0,
        Apply = 1,
        Discard = 2
    };
    void OnCloseAnswer(Answer answer);
    void CloseWindow();

    MyButton updateButton, verifyButton;
    juce::CodeDocument document;
    GCodeTokeniser tokeniser;
    juce::CodeEditorComponent editor;
    juce::String fileName;
    /// What runs once the window closed on the open question; set while the
    /// question is on screen (one at a time).
    std::function<void()> afterClose;
    bool asking = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Form_Editor)
};
