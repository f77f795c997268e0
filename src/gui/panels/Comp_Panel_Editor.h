#pragma once
// The small call-out editor for typing one value: a caption naming the axis
// and the command, and a large text field that accepts only the characters
// of a number (or of an arithmetic expression, when the settings evaluate
// expressions). Return broadcasts a change; the listener reads the text,
// applies it and closes the editor, or shows why it refused it with
// ShowRefusal and leaves the editor open. Message thread only.
#include "settings/widgets/MyLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>

class Comp_Panel_Editor : public juce::Component,
                          public juce::ChangeBroadcaster,
                          public juce::TextEditor::Listener,
                          public juce::KeyListener
{
public:
    /// `axis` -1 for none; `commandId` the command the value is for.
    Comp_Panel_Editor(int axis, int commandId, const juce::String& initialText);
    ~Comp_Panel_Editor() override;
    juce::String GetText() const { return editor.getText(); }
    int GetCommandId() const { return commandId; }
    int GetAxis() const { return axis; }
    juce::String GetCaptionText() const { return caption.getText(); }
    juce::TextEditor& GetEditor() { return editor; }
    /// Dismisses the call-out box holding the editor, when it is in one.
    void Close();
    /// Shows `why` in place of the caption until the text changes.
    void ShowRefusal(const juce::String& why);

    /// The caption for `axis` and `commandId`: axis letter, " - ", command title.
    static juce::String CaptionFor(int axis, int commandId);
    /// `text` as a number: plain (sign, digits, one point) or, with
    /// `evaluate`, an arithmetic expression. False for anything else and for
    /// a result that is not finite.
    static bool ReadNumber(const juce::String& text, bool evaluate, double& value);

    void textEditorTextChanged(juce::TextEditor&) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override;
    void resized() override;

    class PanelTextEditor : public juce::TextEditor {};

private:
    void FitWidth();
    int axis, commandId;
    MyLabel caption;
    PanelTextEditor editor;
    juce::Rectangle<int> initialBounds;
    juce::String captionText;
    bool firstChange = true, refusing = false;
    juce::String lastAccepted;
};
