#pragma once
// The left toolbar: machine and work zeros, measuring and homing, then the
// buttons of "BtnLeft.txt".
// Message thread only.
#include "gui/toolbars/MyToolbarItemFactory.h"
#include "core/CommandIds.h"

class MyToolbarItemFactoryLeft final : public MyToolbarItemFactory
{
public:
    /// Reads "BtnLeft.txt" of the profile folder; `listener` (not owned) gets every button.
    explicit MyToolbarItemFactoryLeft(juce::Button::Listener* listener)
        : MyToolbarItemFactory(listener,
                               { CommandId::MoveToZero, CommandId::MoveAxisXYToZero, CommandId::MoveToG28,
                                 CommandId::MoveToG30, separatorBarId, CommandId::OffsetToZero,
                                 CommandId::WorkAxisXYToZero, CommandId::WorkAxisZToZero, CommandId::WorkMeasure,
                                 CommandId::ToolOffsetMeasure, separatorBarId, CommandId::Home },
                               true)
    {
        LoadProfileFile("BtnLeft.txt");
    }
};
