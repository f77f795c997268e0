#pragma once
// The numeric input of every form: the value as text with a fixed number of
// decimals and "-" / "+" buttons at its right end. Typing (optionally an
// arithmetic expression), clicking the buttons, dragging on them vertically
// and the mouse wheel over them change the value; every value is snapped to
// the interval and kept inside the range. A right click on the buttons shows
// the default value.
//
// Contract: SetValue notifies only as asked; user changes notify the
// listeners synchronously, last registered first. Typed text that cannot be
// read as a number keeps the old value; GetLastInputError says why (and a
// short bubble shows it while the slider is on screen).
//
// Threads: message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class MySliderBase : public juce::Component,
                     public juce::SettableTooltipClient,
                     public juce::AsyncUpdater,
                     public juce::Button::Listener,
                     public juce::Label::Listener,
                     public juce::Value::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ValueChanged(MySliderBase* slider) = 0;
        virtual void DragStarted(MySliderBase*) {}
        virtual void DragEnded(MySliderBase*) {}
    };

    /// The value's text box; it ignores the wheel so the wheel over the text
    /// neither changes the value nor scrolls a parent.
    class MySliderBaseLabelComp : public juce::Label
    {
    public:
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    };

    MySliderBase();
    ~MySliderBase() override;

    void AddListener(Listener* l);
    void RemoveListener(Listener* l);

    /// Step 0 means the interval, large step 0 means maximum - minimum; a
    /// default that is not finite means none.
    void SetRange(double minimum, double maximum, double interval, double step, double largeStep,
                  double defaultValue);
    void SetValue(double value, juce::NotificationType notification);
    double GetValue() const;

    double GetMinimum() const { return minimum; }
    double GetMaximum() const { return maximum; }
    double GetInterval() const { return interval; }
    double GetStep() const { return step; }
    double GetLargeStep() const { return largeStep; }
    double GetDefault() const { return defaultValue; }
    int GetDecimals() const { return decimals; }
    /// The text shown for `v` in this slider's format.
    juce::String FormatValue(double v) const;
    /// Snapped to the interval and clamped to the range.
    double Constrain(double v) const;
    /// The text the user typed last and why it was refused; empty after an
    /// accepted entry.
    const juce::String& GetLastInputError() const { return lastInputError; }
    /// An entry its owner refuses after the slider took it (a value that
    /// contradicts another field): shown and kept as the last input error, as
    /// a text the slider cannot read is. The owner puts the old value back.
    void RefuseEntry(const juce::String& why)
    {
        lastInputError = why;
        ReportInputError(why);
    }
    void SetEvaluateExpressions(bool on) { evaluateExpressions = on; }
    void SetDefaultMenuEnabled(bool on) { defaultMenuEnabled = on; }
    /// The default menu's single item text, empty when there is no default.
    juce::String GetDefaultMenuText() const;

    juce::Label* GetTextBox() { return textBox.get(); }
    juce::TextButton* GetPlusButton() { return plusButton.get(); }
    juce::TextButton* GetMinusButton() { return minusButton.get(); }

    /// The value of a typed text; NaN when the text cannot be read, with the
    /// reason in GetLastInputError.
    virtual double GetValueFromText(const juce::String& text);

    void handleAsyncUpdate() override;
    void buttonClicked(juce::Button* b) override;
    void valueChanged(juce::Value& v) override;
    void labelTextChanged(juce::Label* l) override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent&) override {}
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void paint(juce::Graphics&) override {}
    void focusOfChildComponentChanged(FocusChangeType) override { repaint(); }
    void resized() override;
    void colourChanged() override { lookAndFeelChanged(); }
    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }

protected:
    void RebuildChildren();
    void RefreshText();
    void NotifyListeners();
    void ShowDefaultMenu();
    void ReportInputError(const juce::String& why);

    juce::Array<Listener*> listeners;
    juce::Value currentValue;
    double lastValue = 0;
    double minimum = 0, maximum = 10, interval = 0, step = 1, largeStep = 0;
    int decimals = 7;
    double defaultValue;
    std::unique_ptr<MySliderBaseLabelComp> textBox;
    std::unique_ptr<juce::TextButton> plusButton, minusButton;
    bool evaluateExpressions = true;
    bool buttonsSideBySide = false;
    int dragExtent = 250;
    bool defaultMenuEnabled = false;
    bool pressArmed = false, dragging = false;
    bool menuPress = false;  // the press opened the default menu: its release is no step
    double valueOnPress = 0, valueWhileDragging = 0;
    juce::Point<float> dragStart, lastDragPos;
    juce::String lastInputError;
};
