/*
 * Builds a row of toggle buttons that the widget owns and listens to, and reports their clicks by
 * index. Each row takes its own radio group id at construction, but its buttons carry that id only
 * while the row acts as a group. AddButton decides this anew for the whole row each time.
 */
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/WidgetTheme.h"
#include <atomic>

namespace
{
// A group id no other row of buttons uses, so two rows on one form never
// switch each other off.
int NextGroupId()
{
    static std::atomic<int> next { 7000 };
    return next++;
}
}

MyRadioButton::MyRadioButton() : groupId(NextGroupId())
{
    AttachCaption(*this);
}

MyRadioButton::~MyRadioButton()
{
    for (auto& b : buttons) b->removeListener(this);
}

void MyRadioButton::AddButton(const juce::String& text, bool state, bool radio, int width)
{
    auto button = std::make_unique<juce::ToggleButton>(text);
    button->setColour(juce::ToggleButton::textColourId, WidgetTheme::Role(4));
    const int w = preferredWidth > 0 ? preferredWidth : width;
    button->setBounds((int) buttons.size() * width, 0, w, 22);
    // Set before the listener is added, so the starting state is not reported as a click.
    button->setToggleState(state, juce::dontSendNotification);
    button->addListener(this);
    addAndMakeVisible(*button);
    buttons.push_back(std::move(button));

    // The latest call decides for all buttons: a lone radio button gets id 0, a second one puts
    // both in the group, and a later one added with radio false frees them all.
    const bool group = radio && buttons.size() > 1;
    for (auto& b : buttons) b->setRadioGroupId(group ? groupId : 0, juce::sendNotificationSync);
}

void MyRadioButton::SetButtonState(int index, bool state)
{
    if (index < 0 || index >= (int) buttons.size()) return;
    buttons[(size_t) index]->setToggleState(state, juce::dontSendNotification);
}

bool MyRadioButton::GetButtonState(int index) const
{
    if (index < 0 || index >= (int) buttons.size()) return false;
    return buttons[(size_t) index]->getToggleState();
}

juce::ToggleButton* MyRadioButton::GetButton(int index) const
{
    if (index < 0 || index >= (int) buttons.size()) return nullptr;
    return buttons[(size_t) index].get();
}

void MyRadioButton::buttonClicked(juce::Button* b)
{
    int index = -1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == b) index = (int) i;
    if (listener != nullptr)
        listener->OnRadioChanged(this, index, b->getToggleState(), (int) buttons.size());
}
