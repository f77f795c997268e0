#pragma once
// The frame every small machine dialog shares: a heading in the label colour,
// a rule under it, rows of widgets in one value column from y = 39 down with
// an 11 px gap, a closing rule and a row of buttons. Bounds are set once while
// the dialog builds itself; nothing is laid out again on resize.
//
// A dialog derives from this frame, adds its rows in order, then calls
// AddButtonRow. The accept button runs Accept(): on success the window
// closes with result 2 (unless the apply option keeps it open); on failure
// the reason is shown and the window stays open, so a refused change never
// looks like an accepted one. Cancel (or Close) changes nothing and closes
// with result 1. A frame that is not inside a window closes nothing.
//
// Threads: message thread only.
#include "settings/widgets/MyBaseComp.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MySlider;
class MySeparatorH;

class DialogFrame : public juce::Component, public MyBaseComp::Listener, public juce::Button::Listener
{
public:
    static constexpr int resultAccepted = 2;
    static constexpr int resultCancelled = 1;

    ~DialogFrame() override;

    juce::TextButton& GetAcceptButton() { return acceptButton; }
    juce::TextButton& GetCancelButton() { return cancelButton; }
    /// Why the last accept was refused; empty after a successful one.
    const juce::String& GetLastMessage() const { return lastMessage; }
    /// The result the dialog closed with; 0 while it has not closed.
    int GetCloseResult() const { return closeResult; }
    /// The heading text as shown.
    juce::String GetHeadingText() const { return heading.getText(); }

    void buttonClicked(juce::Button* button) override;

    /// The translated text of `key` (the key itself without a table).
    static juce::String Tr(const char* key);
    /// Inch display mode of the settings.
    static bool InchMode();
    /// The preview follows a change when the settings ask for it.
    static void ReloadPreview();

protected:
    /// `headingText` is shown as given (translate before passing).
    DialogFrame(const juce::String& componentName, const juce::String& headingText, int width, int valueX);

    /// Applies the dialog's values. Empty: done. Otherwise the reason, shown
    /// to the user, with nothing changed.
    virtual juce::String Accept() = 0;
    /// A button of the dialog's own (not accept or cancel).
    virtual void OtherButtonClicked(juce::Button*) {}

    /// Places `widget` at (x, y) with its preferred size (x < 0: the value
    /// column), makes this frame its listener and moves y below it plus the gap.
    void AddRow(juce::Component& widget, MyBaseComp& record, int x = -1, int gapBelow = rowGap);
    /// A slider row owned by the frame, with caption and optional unit.
    MySlider* AddSlider(const juce::String& caption, const juce::String& unit, double minimum, double maximum,
                        double interval, double step, double largeStep);
    /// A rule at (x, y, width, 6) (x < 0: the value column); y moves below it
    /// by `gapBelow`.
    void AddSeparator(int width = 150, int x = -1, int gapBelow = 6);
    /// A button owned by the frame at (x, y), listened to by the frame; y is
    /// not moved.
    juce::TextButton* AddButton(const juce::String& caption, int x, int width = 70, int height = 26);
    /// The closing rule and the accept / cancel row; fixes the dialog's size.
    /// `applyOption`: the captions follow the apply setting (Apply / Close,
    /// and Apply keeps the window open); otherwise always OK / Cancel.
    void AddButtonRow(int acceptX, int cancelX, bool applyOption, int separatorWidth = 150);
    /// Makes the frame the owner of `component` (deleted with the frame).
    template <typename T> T* Own(T* component)
    {
        owned.add(component);
        return component;
    }
    /// Ends the modal state of the host window with `result`.
    void CloseWithResult(int result);

    static constexpr int rowGap = 11;
    const int valueX;
    int y = 39;
    juce::Label heading;

private:
    juce::OwnedArray<juce::Component> owned;
    juce::TextButton acceptButton;
    juce::TextButton cancelButton;
    bool keepOpenOnAccept = false;
    juce::String lastMessage;
    int closeResult = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DialogFrame)
};
