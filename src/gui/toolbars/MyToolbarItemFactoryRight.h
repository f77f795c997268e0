#pragma once
// The right toolbar: only the buttons of "BtnRight.txt"; without any it stays hidden.
// Message thread only.
#include "gui/toolbars/MyToolbarItemFactory.h"

class MyToolbarItemFactoryRight final : public MyToolbarItemFactory
{
public:
    /// Reads "BtnRight.txt" of the profile folder; `listener` (not owned) gets every button.
    explicit MyToolbarItemFactoryRight(juce::Button::Listener* listener)
        : MyToolbarItemFactory(listener, {}, false)
    {
        LoadProfileFile("BtnRight.txt");
    }
};
