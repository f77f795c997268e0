// File > Open as a person meets it: the program's own file dialog offers the
// program and import types first and every file as a choice.
#include "AppWindowTest.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/file/SettingsText.h"
#include "core/SettingsData.h"
#include "gui/MainWindow.h"
#include <gtest/gtest.h>
#include <functional>

namespace
{
class FileMenuApp : public AppWindowTest
{
protected:
    /// Runs `step` on the message thread once `ready` holds: the open dialog
    /// runs a modal loop of its own, and what the person does in it happens
    /// inside that loop.
    static void WhenReady(std::function<bool()> ready, std::function<void()> step)
    {
        juce::Timer::callAfterDelay(50, [ready, step] {
            if (ready()) step();
            else WhenReady(ready, step);
        });
    }
};
}

TEST_F(FileMenuApp, OpenOffersTheProgramTypesFirstAndEveryFileAsAChoice)
{
    SettingsDataInstance.displayDialogNative = 0;
    const juce::File folder = dir.getChildFile("programs");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(folder.getChildFile("square.nc").replaceWithText("G0 X1\nM2\n"));
    ASSERT_TRUE(folder.getChildFile("notes.xyz").replaceWithText("G0 X7 Y3\nM2\n"));
    SettingsText::CopyText(SettingsDataInstance.fileLastOpen, folder.getChildFile("square.nc").getFullPathName());

    bool done = false;
    juce::StringArray typeTexts;
    int rowsFirst = -1, rowsAll = -1;
    WhenReady([] { return OnScreen<juce::FileChooserDialogBox>() != nullptr; }, [&] {
        auto* box = OnScreen<juce::FileChooserDialogBox>();
        auto* browser = FindIn<juce::FileBrowserComponent>(*box);
        auto* types = dynamic_cast<juce::ComboBox*>(browser->findChildWithID("fileTypes"));
        auto* list = FindIn<juce::ListBox>(*browser);
        if (types == nullptr || list == nullptr)
        {
            box->exitModalState(0);
            done = true;
            return;
        }
        for (int i = 0; i < types->getNumItems(); ++i) typeTexts.add(types->getItemText(i));
        auto rows = [list] { return list->getModel()->getNumRows(); };
        PumpUntil([&] { return rows() == 1; }, 3000);
        rowsFirst = rows();
        Shot("open-types.png");
        // The person picks "All Files" in the box, with a click and the keyboard.
        ClickCentre(*types);
        Pump(300);
        if (juce::Component* item = Find("All Files")) ClickMenuItem(*item);
        PumpUntil([&] { return rows() == 2; }, 3000);
        rowsAll = rows();
        Shot("open-all-files.png");
        browser->setFileName("notes.xyz");
        if (juce::Button* open = ButtonOf(*box, "Open")) ClickCentre(*open);
        else box->exitModalState(0);
        done = true;
    });
    // The toolbar's Open button, which runs File > Open.
    ClickToolbar(CommandId::FileOpen);
    ASSERT_TRUE(PumpUntil([&done] { return done; }, 20000)) << "no open dialog";

    ASSERT_FALSE(typeTexts.isEmpty()) << "the dialog offers no file types";
    EXPECT_EQ(typeTexts[0], "G-Code Files");
    EXPECT_EQ(typeTexts[typeTexts.size() - 1], "All Files");
    EXPECT_TRUE(typeTexts.contains("DXF Files") && typeTexts.contains("Gerber Files")) << typeTexts.joinIntoString("|");
    EXPECT_EQ(rowsFirst, 1) << "the G-code files only, at first";
    EXPECT_EQ(rowsAll, 2) << "every file once All Files is chosen";
    // The file chosen among all files opens as a program.
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    EXPECT_TRUE(StoreText().contains("X7 Y3")) << StoreText();
}
