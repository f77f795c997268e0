/*
 * Wraps one push button and passes its clicks to the widget's listener, if one is set.
 */
#include "settings/widgets/MyButton.h"

MyButton::MyButton()
{
    AttachCaption(*this);
    button.setBounds(0, 0, 80, 25);
    button.addListener(this);
    addAndMakeVisible(button);
}

MyButton::~MyButton()
{
    button.removeListener(this);
}

void MyButton::buttonClicked(juce::Button*)
{
    if (listener != nullptr) listener->OnButtonClicked(this);
}
