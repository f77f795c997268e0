// The Help menu's boxes through the commands, under a display: the update
// check against a server on 127.0.0.1 and a missing manual.
#include "LocalHttpServer.h"
#include "command/dispatch/Command.h"
#include "command/help/HelpHandlers.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>

namespace
{
void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The text of the next box that opens; the box is closed again.
juce::String NextBox(juce::String* title = nullptr)
{
    for (int i = 0; i < 1500; ++i)
    {
        if (auto* box = dynamic_cast<juce::AlertWindow*>(juce::ModalComponentManager::getInstance()->getModalComponent(0)))
        {
            // The box describes itself as "<title>. <message>".
            const juce::String text = box->getDescription().substring(box->getName().length() + 2);
            if (title != nullptr) *title = box->getName();
            box->exitModalState(0);
            Pump(20);
            return text;
        }
        Pump(10);
    }
    return "(no box)";
}
}

TEST(HelpCommands, TheUpdateCheckTellsWhatTheServerSaid)
{
    Command command(Command::KeyMap {});
    ::setenv("VANTRELLO_DOWNLOAD_PAGE", "", 1);
    struct Case { int status; const char* body; const char* message; };
    const Case cases[] = {
        { 200, "Vantrello Orvex 2030.1.1", "New version is available!" },
        { 200, "Vantrello Orvex 2018.4.24\n", "You have latest version!" },
        { 503, "", "Unable to check for updates!" },
    };
    for (const Case& c : cases)
    {
        LocalHttpServer server(c.status, c.body);
        ASSERT_TRUE(server.Ok());
        ::setenv("VANTRELLO_UPDATE_ADDRESS", server.Address().toRawUTF8(), 1);
        EXPECT_EQ(command.ExecuteCommand(1139), 1);
        EXPECT_EQ(NextBox(), c.message);
        for (int i = 0; i < 100 && HelpHandlers::IsCheckingForUpdates(); ++i) Pump(10);
    }
    juce::String address;
    {
        LocalHttpServer gone(200, "");
        address = gone.Address();
    }
    ::setenv("VANTRELLO_UPDATE_ADDRESS", address.toRawUTF8(), 1);
    command.ExecuteCommand(1139);
    EXPECT_EQ(NextBox(), "Unable to check for updates!");
    for (int i = 0; i < 100 && HelpHandlers::IsCheckingForUpdates(); ++i) Pump(10);
    ::unsetenv("VANTRELLO_UPDATE_ADDRESS");
    ::unsetenv("VANTRELLO_DOWNLOAD_PAGE");
}

TEST(HelpCommands, AMissingManualSaysSo)
{
    Command command(Command::KeyMap {});
    // The test program's folder holds no "Doc" folder.
    for (int id : { 1134, 1135 })
    {
        juce::String title;
        EXPECT_EQ(command.ExecuteCommand(id), 1);
        EXPECT_EQ(NextBox(&title), "Help file does not exist!") << id;
        EXPECT_EQ(title, "Warning");
    }
}
