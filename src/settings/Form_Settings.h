#pragma once
// The settings dialog's content: the registered pages listed on the left, the
// selected page on the right in a scrolling area, "OK" and "Cancel" at the
// bottom right. The pages edit a copy of the settings record that the opener
// owns; the dialog never touches the live record except to remember the page
// shown last ("settingsPageNumber").
//
// OK writes the key bindings ("Keys.txt" and the command table) and applies
// the edited kinematics parameters, then closes the hosting window with 2, on
// which the opener copies the record over the live one and saves it. Cancel
// closes with 1 and the opener discards the copy; nothing was written.
// Without a hosting window OK only writes and applies, and Cancel does
// nothing.
//
// Threads: message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/KeyBindingRows.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

struct SettingsData;

class Form_Settings : public juce::Component, public juce::ListBoxModel, public juce::Button::Listener
{
public:
    /// `copy` stays the opener's; it must outlive the dialog.
    explicit Form_Settings(SettingsData* copy);
    ~Form_Settings() override;

    SettingsData* GetSettingsCopy() const { return settingsCopy; }
    int GetResult() const { return result; }

    int GetBindingCount() const { return bindingRows.GetCount(); }
    KeyBindingRow* GetBinding(int index) { return bindingRows.Get(index); }

    /// Empties `out`, then copies the stored values of kinematics `id` (none when unknown).
    void GetKinematicsParams(int id, std::vector<double>& out) const;
    /// Replaces the stored values of kinematics `id`; ignored when unknown.
    void SetKinematicsParams(int id, const std::vector<double>& values);
    /// Gives every stored kinematics that the registry still knows its values.
    void ApplyKinematicsParams();

    /// The page shown now, or null.
    Form_SettingsBase* GetCurrentPage() const { return currentPage.get(); }
    /// Selects page `index` of the registry as a click in the list would.
    void SelectPage(int index);
    juce::Button& GetOkButton() { return okButton; }
    juce::Button& GetCancelButton() { return cancelButton; }
    /// The message of the last failed "Keys.txt" write; empty when it succeeded.
    const juce::String& GetLastWriteError() const { return lastWriteError; }

    /// The window height the dialog gets on a display `displayHeight` pixels
    /// high (0: no display information); the width is always 780.
    static int WindowHeightFor(int displayHeight);

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    juce::MouseCursor getMouseCursorForRow(int) override { return juce::MouseCursor::PointingHandCursor; }
    void buttonClicked(juce::Button* b) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    void OnOk();
    void CloseWindow(int code);
    void DetachPage();
    void PaintPanel(juce::Graphics& g, juce::Rectangle<int> r);

    int result = 0;
    juce::Viewport pageArea;
    juce::ListBox pageList;
    std::unique_ptr<Form_SettingsBase> currentPage;
    juce::TextButton okButton, cancelButton;
    SettingsData* settingsCopy;
    KeyBindingRows bindingRows;
    std::vector<std::pair<int, std::vector<double>>> kinematicsParams;
    juce::String lastWriteError;
};
