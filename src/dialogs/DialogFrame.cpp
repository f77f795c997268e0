/*
 * Builds a dialog from top to bottom and handles its accept and cancel buttons. The constructor
 * places the heading and its rule; each added row or separator is then placed at the running
 * position y and moves it down, so the order of the calls is the layout. AddButtonRow comes last,
 * because it takes the final height from y. From then on buttonClicked runs the derived dialog's
 * Accept, keeps its answer in lastMessage and ends through CloseWithResult.
 */
#include "dialogs/DialogFrame.h"
#include "core/Units.h"
#include "gui/MyDocumentWindow.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MySlider.h"
#include "settings/widgets/WidgetTheme.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include <limits>

DialogFrame::DialogFrame(const juce::String& componentName, const juce::String& headingText, int width, int x)
    : valueX(x)
{
    JUCE_ASSERT_MESSAGE_THREAD
    setName(componentName);
    heading.setText(headingText, juce::dontSendNotification);
    heading.setFont(juce::Font(20.0f, juce::Font::bold));
    heading.setJustificationType(juce::Justification::centredLeft);
    heading.setColour(juce::Label::textColourId, WidgetTheme::LabelText());
    heading.setBounds(valueX, 0, 180, 22);
    addAndMakeVisible(heading);
    topRule = new MySeparatorH();
    owned.add(topRule);
    // The rule covers 33 to 39, and y starts at 39, so the first row begins right at its lower
    // edge.
    topRule->setBounds(valueX, 33, 150, 6);
    addAndMakeVisible(topRule);
    // The height of 100 is provisional; AddButtonRow sets the real one.
    setSize(width, 100);
}

DialogFrame::~DialogFrame() = default;

juce::String DialogFrame::Tr(const char* key)
{
    return Translation::Tr(key);
}

bool DialogFrame::InchMode()
{
    return Units::IsInch(SettingsDataInstance.units);
}

void DialogFrame::ReloadPreview()
{
    if (SettingsDataInstance.displayAutoReload1 != 0 && GCode_LoaderInstance != nullptr) GCode_LoaderInstance->Reload();
}

// A `record` without a preferred width gets 150, but its height has no such fallback: it must be
// set before the call, or y moves by the wrong amount. A 22 px row at y = 39 leaves y at 39 + 22 +
// 11 = 72.
void DialogFrame::AddRow(juce::Component& widget, MyBaseComp& record, int x, int gapBelow)
{
    const int left = x < 0 ? valueX : x;
    const int width = record.preferredWidth > 0 ? record.preferredWidth : 150;
    widget.setBounds(left, y, width, record.preferredHeight);
    record.SetListener(this);
    addAndMakeVisible(widget);
    y += record.preferredHeight + gapBelow;
}

MySlider* DialogFrame::AddSlider(const juce::String& caption, const juce::String& unit, double minimum, double maximum,
                                 double interval, double step, double largeStep)
{
    auto* slider = new MySlider();
    owned.add(slider);
    slider->SetRange(minimum, maximum, interval, step, largeStep, std::numeric_limits<double>::quiet_NaN());
    slider->SetCaption(caption);
    slider->preferredWidth = 150;
    slider->preferredHeight = 22;
    const int top = y;
    AddRow(*slider, *slider, -1);
    if (unit.isNotEmpty())
    {
        slider->SetUnit(unit);
        auto* unitLabel = slider->GetUnitLabel();
        unitLabel->setBounds(valueX + 150 + 4, top, 100, 22);
        addAndMakeVisible(unitLabel);
    }
    return slider;
}

void DialogFrame::AddSeparator(int width, int x, int gapBelow)
{
    auto* rule = new MySeparatorH();
    owned.add(rule);
    rule->setBounds(x < 0 ? valueX : x, y, width, 6);
    addAndMakeVisible(rule);
    y += 6 + gapBelow;
}

// Since y stays put, several buttons can share a line by differing in x; the next row added would
// start at the same height.
juce::TextButton* DialogFrame::AddButton(const juce::String& caption, int x, int width, int height)
{
    auto* button = new juce::TextButton(caption);
    owned.add(button);
    button->setBounds(x, y, width, height);
    button->addListener(this);
    addAndMakeVisible(button);
    return button;
}

// The apply setting is read once here, so changing it later does not affect a dialog already
// built. With one slider row y is 72; the separator takes 6 + 6 and puts the buttons at 84, and
// the dialog becomes 84 + 26 + 11 = 121 high.
void DialogFrame::AddButtonRow(int acceptX, int cancelX, bool applyOption, int separatorWidth)
{
    if (separatorWidth > 0) AddSeparator(separatorWidth);
    keepOpenOnAccept = applyOption && SettingsDataInstance.displayDialogOptionApply != 0;
    acceptButton.setButtonText(keepOpenOnAccept ? Tr("Apply") : Tr("OK"));
    cancelButton.setButtonText(keepOpenOnAccept ? Tr("Close") : Tr("Cancel"));
    // The dialog window presses the button of this ID on Escape.
    cancelButton.setComponentID("cancel");
    acceptButton.setBounds(acceptX, y, 70, 26);
    cancelButton.setBounds(cancelX, y, 70, 26);
    acceptButton.addListener(this);
    cancelButton.addListener(this);
    addAndMakeVisible(acceptButton);
    addAndMakeVisible(cancelButton);
    setSize(getWidth(), y + 26 + rowGap);
}

void DialogFrame::buttonClicked(juce::Button* button)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (button == &cancelButton)
    {
        CloseWithResult(resultCancelled);
        return;
    }
    if (button != &acceptButton)
    {
        OtherButtonClicked(button);
        return;
    }
    // Stored before anything is shown, so GetLastMessage gives the reason even when the frame is
    // not on screen and no box appears. A successful accept clears the earlier reason.
    lastMessage = Accept();
    if (lastMessage.isNotEmpty())
    {
        // A refused change keeps the dialog open so the values can be mended.
        if (isShowing())
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, getName(), lastMessage);
        return;
    }
    // With the apply option closeResult stays 0 here, and the dialog later ends through the other
    // button with resultCancelled.
    if (!keepOpenOnAccept) CloseWithResult(resultAccepted);
}

// The result is recorded first, so GetCloseResult answers even when the frame sits in no window.
void DialogFrame::CloseWithResult(int result)
{
    closeResult = result;
    // The dialog host also closes a window that is not modal, and remembers
    // where the dialog stood.
    if (auto* host = findParentComponentOfClass<MyDocumentWindow>()) host->CloseWithResult(result);
    else if (auto* window = findParentComponentOfClass<juce::DocumentWindow>()) window->exitModalState(result);
}
