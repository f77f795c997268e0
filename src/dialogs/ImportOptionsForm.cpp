/*
 * Records two things about each widget a derived form adds: where it sits in its column, and, for
 * bound ones, which caller-owned field it edits. The Add calls create a widget, hand it to the
 * owned list and register its place; Layout later walks the places in the order they were added,
 * so call order decides the rows. Changes are written by looking the sender up in the bindings and
 * storing straight into its field. OK therefore commits nothing itself: both buttons just end the
 * modal state with a result for the host to act on.
 */
#include "dialogs/ImportOptionsForm.h"
#include "settings/widgets/WidgetTheme.h"
#include <cmath>

namespace
{
constexpr int rowGap = 6;
constexpr int columnTop = 45;
constexpr int columnSpacing = 250;
}

// The count is clamped because there are three column lists and two column rules; a count of 5
// gives three columns.
ImportOptionsForm::ImportOptionsForm(const juce::String& titleText, int w, int count, bool* script)
    : width(w), columnCount(juce::jlimit(1, 3, count)), scriptEnabled(script)
{
    title.setText(titleText, juce::dontSendNotification);
    title.setFont(juce::Font(20.0f, juce::Font::bold));
    title.setColour(juce::Label::textColourId, WidgetTheme::LabelText());
    title.setJustificationType(juce::Justification::centredLeft);
    for (juce::Component* c : { (juce::Component*) &title, (juce::Component*) &topRule, (juce::Component*) &bottomRule })
        addAndMakeVisible(c);
    for (int k = 0; k + 1 < columnCount; ++k) addAndMakeVisible(columnRules[k]);

    // The flag is read here, so the pointer must already be valid during construction.
    scripts.AddButton("Enable Scripts", *scriptEnabled, false, 150);
    scripts.SetListener(this);
    addAndMakeVisible(scripts);
    okButton.setButtonText("OK");
    cancelButton.setButtonText("Cancel");
    // The dialog window presses the button of this ID on Escape.
    cancelButton.setComponentID("cancel");
    okButton.addListener(this);
    cancelButton.addListener(this);
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);
}

ImportOptionsForm::~ImportOptionsForm() = default;

void ImportOptionsForm::PlaceIn(int column, juce::Component& c, int x, int w, int height, bool sameRow)
{
    jassert(column >= 0 && column < columnCount);
    columns[column].push_back({ &c, x, w, height, sameRow });
}

// The box starts from the field's current value, so the record has to be filled before the form is
// built. Later changes reach the field through StoreCheck.
MyRadioButton& ImportOptionsForm::AddCheck(int column, int x, const char* caption, const char* text, int w,
                                           bool* field, bool sameRow)
{
    auto* check = new MyRadioButton();
    owned.add(check);
    check->AddButton(text, *field, false, w);
    check->SetCaption(caption);
    check->SetListener(this);
    addAndMakeVisible(*check);
    checks.push_back({ check, field });
    PlaceIn(column, *check, x, w, 22, sameRow);
    return *check;
}

MySlider& ImportOptionsForm::AddSlider(int column, int x, int w, const char* caption, double minimum, double maximum,
                                       double interval, double step, double largeStep, double defaultValue,
                                       bool sameRow)
{
    auto* slider = new MySlider();
    owned.add(slider);
    slider->SetRange(minimum, maximum, interval, step, largeStep, defaultValue);
    slider->SetCaption(caption);
    slider->SetListener(this);
    addAndMakeVisible(*slider);
    PlaceIn(column, *slider, x, w, slider->preferredHeight, sameRow);
    return *slider;
}

// The value is set before the binding is recorded, so a change callback raised by SetValue would
// find no field to write yet.
void ImportOptionsForm::BindSlider(MySlider& slider, double* field)
{
    slider.SetValue(*field);
    doubleSliders.push_back({ &slider, field });
}

void ImportOptionsForm::BindSlider(MySlider& slider, int* field)
{
    slider.SetValue(*field);
    intSliders.push_back({ &slider, field });
}

void ImportOptionsForm::AddLabel(int column, int x, const char* text)
{
    auto* label = new MyLabel();
    owned.add(label);
    label->SetText(text);
    label->setFont(juce::Font(16.0f, juce::Font::bold));
    addAndMakeVisible(*label);
    PlaceIn(column, *label, x, 220, 20);
}

void ImportOptionsForm::AddRule(int column, int x)
{
    auto* rule = new MySeparatorH();
    owned.add(rule);
    addAndMakeVisible(*rule);
    PlaceIn(column, *rule, x, 220, 4);
}

// A false result lets the caller go on to senders that have no bound field.
bool ImportOptionsForm::StoreCheck(MyBaseComp* sender, bool state)
{
    for (const Check& c : checks)
        if (c.widget == sender)
        {
            *c.field = state;
            return true;
        }
    return false;
}

// Returns true for the scripts box whatever the index, but only index 0, its single button,
// changes the flag.
bool ImportOptionsForm::StoreScripts(MyBaseComp* sender, int index, bool state)
{
    if (sender != &scripts) return false;
    if (index == 0) *scriptEnabled = state;
    return true;
}

MyRadioButton* ImportOptionsForm::FindCheck(const bool* field) const
{
    for (const Check& c : checks)
        if (c.field == field) return c.widget;
    return nullptr;
}

MySlider* ImportOptionsForm::FindSlider(const double* field) const
{
    for (const DoubleSlider& s : doubleSliders)
        if (s.field == field) return s.widget;
    return nullptr;
}

MySlider* ImportOptionsForm::FindSlider(const int* field) const
{
    for (const IntSlider& s : intSliders)
        if (s.field == field) return s.widget;
    return nullptr;
}

// Both lists are searched because a sender does not tell which kind of field it edits; an unbound
// slider matches nothing and is ignored. Integer fields drop the fraction toward zero: 2.9 stores
// 2 and -2.9 stores -2.
void ImportOptionsForm::OnDoubleChanged(MyBaseComp* sender, double value)
{
    for (const DoubleSlider& s : doubleSliders)
        if (s.widget == sender) *s.field = value;
    for (const IntSlider& s : intSliders)
        if (s.widget == sender) *s.field = int(std::trunc(value));
}

void ImportOptionsForm::buttonClicked(juce::Button* button)
{
    if (button == &okButton) CloseWindow(2);
    else if (button == &cancelButton) CloseWindow(1);
}

// Does nothing while the form is not inside a document window.
void ImportOptionsForm::CloseWindow(int result)
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>()) window->exitModalState(result);
}

// With apply false nothing moves and only the needed height is computed, so a form can size its
// window first. Both modes share the arithmetic and cannot disagree.
int ImportOptionsForm::Layout(bool apply)
{
    int bottom = columnTop;
    for (int k = 0; k < columnCount; ++k)
    {
        int y = columnTop, rowHeight = 0;
        for (const Place& p : columns[k])
        {
            if (!p.sameRow)
            {
                // A new row starts below the tallest widget of the previous one. After a 22 pixel
                // row at 45 the next begins at 45 + 22 + 6 = 73; the first row adds nothing
                // because no height has been seen.
                y += rowHeight > 0 ? rowHeight + rowGap : 0;
                rowHeight = 0;
            }
            if (apply) p.component->setBounds(p.x, y, p.width, p.height);
            rowHeight = juce::jmax(rowHeight, p.height);
        }
        bottom = juce::jmax(bottom, y + rowHeight + rowGap);
    }
    bottom += columnFoot;
    if (apply)
    {
        title.setBounds(100, 0, width - 100, 22);
        topRule.setBounds(15, 33, width - 30, 4);
        for (int k = 0; k + 1 < columnCount; ++k)
            columnRules[k].setBounds(columnSpacing * (k + 1), 40, 4, bottom - 40);
        bottomRule.setBounds(15, bottom + 2, width - 30, 4);
        scripts.setBounds(30, bottom + 12, 150, 26);
        okButton.setBounds(width - 180, bottom + 12, 70, 26);
        cancelButton.setBounds(width - 100, bottom + 12, 70, 26);
    }
    // The buttons end at bottom + 38, which leaves 10 pixels below them.
    return bottom + 48;
}

void ImportOptionsForm::resized()
{
    Layout(true);
}
