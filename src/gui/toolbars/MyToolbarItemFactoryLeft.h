#pragma once
// The left toolbar: machine and work zeros, measuring and homing, then the
// buttons of "BtnLeft.txt".
// Message thread only.
#include "gui/toolbars/MyToolbarItemFactory.h"

class MyToolbarItemFactoryLeft final : public MyToolbarItemFactory
{
public:
    /// Reads "BtnLeft.txt" of the profile folder; `listener` (not owned) gets every button.
    explicit MyToolbarItemFactoryLeft(juce::Button::Listener* listener)
        : MyToolbarItemFactory(listener, { 880, 893, 895, 896, -1, 944, 937, 930, 939, 976, -1, 1004 }, true)
    {
        LoadProfileFile("BtnLeft.txt");
    }
};
