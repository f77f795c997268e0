#pragma once
// The top toolbar: emergency stop, open, run control, views, zoom and
// coolant, then the buttons of "BtnTop.txt".
// Message thread only.
#include "gui/toolbars/MyToolbarItemFactory.h"

class MyToolbarItemFactoryTop final : public MyToolbarItemFactory
{
public:
    /// Reads "BtnTop.txt" of the profile folder; `listener` (not owned) gets every button.
    explicit MyToolbarItemFactoryTop(juce::Button::Listener* listener)
        : MyToolbarItemFactory(listener, { 227, -1, 3, -1, 228, 229, 230, -1, 155, 156, 157, 158, -1, 159, 160, 161, 162, -1, 260, 261, 262 },
                               true)
    {
        LoadProfileFile("BtnTop.txt");
    }
};
