#pragma once
// The top toolbar: emergency stop, open, run control, views, zoom and
// coolant, then the buttons of "BtnTop.txt".
// Message thread only.
#include "gui/toolbars/MyToolbarItemFactory.h"
#include "core/CommandIds.h"

class MyToolbarItemFactoryTop final : public MyToolbarItemFactory
{
public:
    /// Reads "BtnTop.txt" of the profile folder; `listener` (not owned) gets every button.
    explicit MyToolbarItemFactoryTop(juce::Button::Listener* listener)
        : MyToolbarItemFactory(listener,
                               { CommandId::EmergencyStop, separatorBarId, CommandId::FileOpen, separatorBarId,
                                 CommandId::ProgramStart, CommandId::ProgramStop, CommandId::ProgramPause,
                                 separatorBarId, CommandId::ViewTop, CommandId::ViewSide, CommandId::ViewFront,
                                 CommandId::ViewPerspective, separatorBarId, CommandId::ViewZoomIn,
                                 CommandId::ViewZoomOut, CommandId::ViewZoomPosition, CommandId::ViewZoomPart,
                                 separatorBarId, CommandId::Mist, CommandId::Flood, CommandId::Spindle },
                               true)
    {
        LoadProfileFile("BtnTop.txt");
    }
};
