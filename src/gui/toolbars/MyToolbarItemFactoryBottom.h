#pragma once
// The bottom toolbar: only the buttons of "BtnBottom.txt"; without any it stays hidden.
// Message thread only.
#include "gui/toolbars/MyToolbarItemFactory.h"

class MyToolbarItemFactoryBottom final : public MyToolbarItemFactory
{
public:
    /// Reads "BtnBottom.txt" of the profile folder; `listener` (not owned) gets every button.
    explicit MyToolbarItemFactoryBottom(juce::Button::Listener* listener)
        : MyToolbarItemFactory(listener, {}, false)
    {
        LoadProfileFile("BtnBottom.txt");
    }
};
