// The end of a firmware update as the operator sees it: the box that closes
// the update says what happened. The update object that carried the result
// is gone by the time the box is on screen (run this under ASan too).
#include "command/controller/ControllerHandlers.h"
#include "controller/FirmwareUpdate.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

juce::AlertWindow* OpenBox()
{
    if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0))
        return dynamic_cast<juce::AlertWindow*>(modal);
    return nullptr;
}
}

TEST(FirmwareUpdateEnd, TheEndBoxSaysWhyNothingWasSent)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    // The program carries no images: the update ends at once with its reason.
    ControllerHandlers::FirmwareUpdateStart();
    juce::AlertWindow* box = nullptr;
    for (int i = 0; i < 500 && box == nullptr; ++i)
    {
        Pump(10);
        box = OpenBox();
    }
    ASSERT_NE(box, nullptr) << "no box at the end of the update";
    EXPECT_EQ(box->getName(), "Firmware");
    // The box describes itself as its title, ". " and its message.
    EXPECT_EQ(box->getDescription(), "Firmware. No firmware images are available for the update.");
    EXPECT_FALSE(FirmwareUpdate::IsInProgress()) << "a new update can start";
    box->exitModalState(0);
    Pump(50);
}
