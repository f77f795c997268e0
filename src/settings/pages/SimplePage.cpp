/*
 * Builds the rows of a bound settings page. A row is created through Row, which shows the widget,
 * makes the page its listener if it is a MyBaseComp and keeps it in `owned`; field rows are then
 * tied to their field through `bindings`, which also receives the user's changes.
 */
#include "settings/pages/SimplePage.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MySeparatorH.h"

MyRadioButton& SimplePage::GroupRow(const juce::String& caption, std::initializer_list<const char*> texts, int width,
                                    const char* key, int& field)
{
    auto& r = Row(std::make_unique<MyRadioButton>());
    r.SetCaption(caption);
    for (const char* t : texts) r.AddButton(t, false, true, width);
    bindings.Group(r, key, field);
    return r;
}

MyRadioButton& SimplePage::ToggleRow(const juce::String& caption, std::initializer_list<const char*> texts, int width,
                                     std::vector<int*> fields, bool onWhenNonZero)
{
    auto& r = Row(std::make_unique<MyRadioButton>());
    r.SetCaption(caption);
    // The third argument is false here, unlike in GroupRow, so the buttons switch independently.
    for (const char* t : texts) r.AddButton(t, false, false, width);
    bindings.Toggles(r, std::move(fields), onWhenNonZero);
    return r;
}

void SimplePage::SeparatorRow()
{
    Row(std::make_unique<MySeparatorH>());
}

void SimplePage::HeadingRow(const juce::String& text)
{
    Row(std::make_unique<MyLabel>()).SetText(text);
}

MyComboBox& SimplePage::PinRow(const juce::String& caption, std::initializer_list<int> pinNumbers, const char* key,
                               int& field)
{
    auto& c = Row(std::make_unique<MyComboBox>());
    c.SetCaption(caption);
    c.preferredWidth = 80;
    c.addItem("---", 10);
    for (int p : pinNumbers) c.addItem(juce::String(p), p + 10);
    c.SetSelectedId(field + 10);
    // The offset of 10 is undone here: pin 17 has id 27 and stores 17, while "---" and lower ids,
    // such as 0 for no selection, store 0.
    bindings.Combo(c, key, field, [](int id) { return id <= 10 ? 0 : id - 10; });
    return c;
}
