/*
 * Shows diagnostic lines in a read-only text area, appends new ones at the end, and lets a menu
 * empty the text or replace it with a report built by SystemReports.
 */
#include "dialogs/Form_Log.h"
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include "dialogs/MonospaceFont.h"
#include "dialogs/SystemReports.h"

namespace
{
// Without a language table a dialog key shows its last part, as with one.
constexpr auto& Tr = Translation::TrShort;
}

Form_Log::Form_Log(const juce::StringArray& lines)
{
    menu.setTextWhenNothingSelected("---");
    menu.addItem(Tr("DlgLog/Clear"), Clear);
    menu.addItem(Tr("DlgLog/Computer"), Computer);
    menu.addItem(Tr("DlgLog/Device"), Device);
    menu.addItem(Tr("DlgLog/USB"), USB);
    menu.SetSelectedId(0);
    menu.SetListener(this);
    addAndMakeVisible(menu);

    text.setMultiLine(true, false);
    text.setReadOnly(true);
    text.setScrollbarsShown(true);
    text.setCaretVisible(false);
    text.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xfff5f5f5));
    text.setColour(juce::TextEditor::textColourId, juce::Colours::black);
    text.setFont(MonospaceFont::Get(16.0f));
    // The closing line feed makes the first line added later start on a line of its own.
    if (!lines.isEmpty()) text.setText(lines.joinIntoString("\n") + "\n", false);
    addAndMakeVisible(text);
    setSize(700, 500);
}

Form_Log::~Form_Log() = default;

void Form_Log::AddLine(const juce::String& line)
{
    // Text goes in at the caret and replaces a selection, and the user can move both by clicking
    // in the text; going to the end first keeps the shown lines whole.
    text.moveCaretToEnd();
    text.insertTextAtCaret(line + "\n");
}

void Form_Log::ClearText()
{
    text.clear();
}

juce::String Form_Log::ComputerReport() { return SystemReports::ComputerReport(); }
juce::String Form_Log::DeviceReport() { return SystemReports::DeviceReport(); }
juce::String Form_Log::USBReport() { return SystemReports::USBReport(); }

void Form_Log::OnIntChanged(MyBaseComp* sender, int id)
{
    if (sender != &menu) return;
    switch (id)
    {
        case Clear: ClearText(); break;
        case Computer: text.setText(ComputerReport(), false); break;
        case Device: text.setText(DeviceReport(), false); break;
        case USB: text.setText(USBReport(), false); break;
        // An id without an entry, such as 0 for no choice, leaves the text alone.
        default: break;
    }
    // Back to no choice, so the same entry can be chosen again.
    menu.SetSelectedId(0);
}

void Form_Log::resized()
{
    const int comboHeight = menu.preferredHeight;
    menu.setBounds(5, 2, 200, comboHeight);
    const int top = 2 + comboHeight + 11;
    // The sizes stop at 0, since a window narrower than 10 pixels would otherwise give a negative
    // width.
    text.setBounds(5, top, juce::jmax(0, getWidth() - 10), juce::jmax(0, getHeight() - top - 5));
}
