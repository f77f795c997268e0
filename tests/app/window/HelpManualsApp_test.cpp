// Help › User Manual and Help › G-Code Manual through the window: each opens
// its manual, laid beside the program, in the desktop's viewer. The viewer is
// a stand-in on the PATH that notes what it was asked to open.
#include "AppWindowTest.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace
{
class HelpManualsApp : public AppWindowTest
{
protected:
    juce::File opened;
    juce::String oldPath;
    /// What the stand-in opener answers: 0 opened, 3 (as the desktop's
    /// opener says it) no program for the file.
    int viewerExit = 0;

    void PrepareProfile() override
    {
        const juce::File bin = dir.getChildFile("viewer");
        ASSERT_TRUE(bin.createDirectory());
        opened = dir.getChildFile("opened.txt");
        const juce::File viewer = bin.getChildFile("xdg-open");
        ASSERT_TRUE(viewer.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + opened.getFullPathName().quoted('\'')
                                           + "\nexit " + juce::String(viewerExit) + "\n",
                                           false, false, "\n"));
        ASSERT_TRUE(viewer.setExecutePermission(true));
        oldPath = juce::SystemStats::getEnvironmentVariable("PATH", {});
        ::setenv("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        // The manuals lie beside the running program, as an installation has them.
        const juce::File doc = Beside();
        doc.deleteRecursively();
        ASSERT_TRUE(juce::File(VT_APP_DIR).getChildFile("Doc").copyDirectoryTo(doc));
    }

    void TearDown() override
    {
        AppWindowTest::TearDown();
        if (oldPath.isNotEmpty()) ::setenv("PATH", oldPath.toRawUTF8(), 1);
    }

    static juce::File Beside()
    {
        return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory().getChildFile("Doc");
    }
};

TEST_F(HelpManualsApp, EachManualOpensFromTheHelpMenu)
{
    struct Case { const char* item; const char* file; };
    const Case cases[] = { { "User Manual ...", "Vantrello_Orvex.pdf" },
                           { "G-Code Manual ...", "Vantrello_Orvex_GCode.pdf" } };
    int asked = 0;
    for (const Case& c : cases)
    {
        const juce::File manual = Beside().getChildFile(c.file);
        // A typeset document of several pages, not an empty file.
        juce::MemoryBlock bytes;
        ASSERT_TRUE(manual.loadFileAsData(bytes)) << c.file;
        const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
        EXPECT_EQ(text.rfind("%PDF-", 0), 0u) << c.file;
        int pages = 0;
        for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
            if (text.compare(at, 12, "/Type /Pages") != 0) ++pages;
        EXPECT_GE(pages, 3) << c.file;

        juce::Component* item = OpenMenu("Help", c.item);
        ASSERT_NE(item, nullptr) << "the Help menu shows no " << c.item;
        Shot("help-menu.png");
        ClickMenuItem(*item);
        ++asked;
        ASSERT_TRUE(PumpUntil([&] { return juce::StringArray::fromLines(opened.loadFileAsString().trim()).size() >= asked; },
                              5000))
            << c.item << " opened nothing";
        EXPECT_EQ(juce::StringArray::fromLines(opened.loadFileAsString().trim())[asked - 1], manual.getFullPathName());
        EXPECT_EQ(OpenAlert(), nullptr) << "a box came up: " << (OpenAlert() ? OpenAlert()->getName() : "");
    }
}

class HelpManualsWithoutViewerApp : public HelpManualsApp
{
protected:
    void PrepareProfile() override
    {
        viewerExit = 3;
        HelpManualsApp::PrepareProfile();
    }
};

// Before, nothing showed and nothing was said when no program could open the
// manual.
TEST_F(HelpManualsWithoutViewerApp, AManualNoProgramOpensSaysSoAndWhereItLies)
{
    struct Case { const char* item; const char* file; };
    const Case cases[] = { { "User Manual ...", "Vantrello_Orvex.pdf" },
                           { "G-Code Manual ...", "Vantrello_Orvex_GCode.pdf" } };
    for (const Case& c : cases)
    {
        juce::Component* item = OpenMenu("Help", c.item);
        ASSERT_NE(item, nullptr) << "the Help menu shows no " << c.item;
        ClickMenuItem(*item);
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << c.item << ": nothing was said";
        Pump(100);
        const juce::String text = OpenAlert()->getDescription();
        EXPECT_TRUE(text.contains("No program could open the file.")) << text;
        EXPECT_TRUE(text.contains(Beside().getChildFile(c.file).getFullPathName())) << text;
        Shot("manual-without-viewer.png");
        ClickAlertButton("OK");
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
        EXPECT_TRUE(MainFormInstance->GetLogLines().joinIntoString("\n").contains("No program could open the file."));
    }
}
}
