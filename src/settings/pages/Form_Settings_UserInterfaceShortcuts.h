#pragma once
// Settings page "024 User interface: Shortcuts": a table over the dialog's
// binding rows with the command, its key (captured by pressing it), its MDI
// text and its input pin. A value another row already has is taken but the
// row is marked (light salmon); a mark goes away as soon as the value no
// longer repeats another row's. The rows are written on the dialog's OK.
// Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/KeyBindingRow.h"
#include "settings/widgets/MyLabel.h"

class Form_Settings_UserInterfaceShortcuts : public Form_SettingsBase,
                                             public MyBaseComp::Listener,
                                             public juce::TableListBoxModel
{
public:
    /// The Code and MDI cell editor: captures a key press in the Code column,
    /// edits text in the MDI column.
    class MyKeyCode : public juce::TextEditor, public juce::KeyListener
    {
    public:
        explicit MyKeyCode(Form_Settings_UserInterfaceShortcuts& page);
        ~MyKeyCode() override;
        void Setup(int row, int column);
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;
        void focusGained(FocusChangeType) override {}
        void focusLost(FocusChangeType cause) override;
        void paintOverChildren(juce::Graphics& g) override;

        Form_Settings_UserInterfaceShortcuts& page;
        int row = -1, column = 0;
        bool capture = false;
    };

    /// The Pin cell editor.
    class MyInputCombo : public juce::ComboBox, public juce::ComboBox::Listener
    {
    public:
        explicit MyInputCombo(Form_Settings_UserInterfaceShortcuts& page);
        void Setup(int row, int column);
        void comboBoxChanged(juce::ComboBox*) override;

        Form_Settings_UserInterfaceShortcuts& page;
        int row = -1, column = 0;
    };

    explicit Form_Settings_UserInterfaceShortcuts(Form_Settings* dialog);
    ~Form_Settings_UserInterfaceShortcuts() override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int column, bool selected, juce::Component* existing) override;
    void resized() override;

    /// What the editors do; public so tests can act as the user does.
    void SetKey(int row, int64_t value);
    void SetMdi(int row, const juce::String& text);
    void SetPin(int row, int pin);
    void ClearRow(int row);
    /// Why the last change was refused (the emergency stop's key); empty
    /// when it was taken. Also shown in a message box.
    const juce::String& LastRefusal() const { return lastRefusal; }

    MyLabel heading;
    juce::TableListBox table;

private:
    KeyBindingRow* Row(int row) const;
    void Changed(int row);
    void RecheckMarks();
    /// The emergency stop's row; null when the table has none.
    KeyBindingRow* EmergencyStopRow();
    /// Why `value` may not be set on `row`, or empty.
    juce::String WhyNotKey(int row, int64_t value);
    void Refuse(const juce::String& why);
    juce::String lastRefusal;
};
