// The toolbars' item factories: the built-in buttons, the profile's button
// files (labels, separators, comments, and the lines that cannot be used,
// which are reported with their numbers while the rest of the file counts),
// and the buttons they create. The layout's toolbars: which are shown, a
// click runs the button's command, and the buttons follow the command state.
#include "FifoInPlace.h"
#include "LogCapture.h"
#include "TempFolderTest.h"
#include "command/dispatch/Command.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include "gui/layout/Layout_Main.h"
#include "gui/toolbars/MyToolbarItemFactoryBottom.h"
#include "gui/toolbars/MyToolbarItemFactoryLeft.h"
#include "gui/toolbars/MyToolbarItemFactoryRight.h"
#include "gui/toolbars/MyToolbarItemFactoryTop.h"
#include <cwchar>

namespace
{
// Follows the toolbars from the button files to the painted faces. The fixture points the settings
// at a temporary profile and creates the global Command, where button names are looked up. A test
// writes its Btn files first, because the factories read them on construction. A factory turns
// lines into entries and item ids, a toolbar creates the components from those, and clicks and
// UpdateToolbarButtons tie them to the commands. F marks an id that comes from a file: 228 | F and
// 228 are different buttons for one command.
constexpr int F = MyToolbarItemFactory::fileButtonBit;

struct Toolbars : TempFolderTest
{
    SettingsData saved = SettingsDataInstance;
    // Owns the object that the global CommandInstance points to during a test.
    std::unique_ptr<Command> command;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        TempFolderTest::SetUp();
        // The folder setting ends in a slash and the profile name is stored apart from it; joined,
        // they give the Profile folder created below.
        const juce::String parent = dir.getFullPathName() + "/";
        // wcsncpy fills the rest of the 4096 characters with zeros, so nothing of a longer earlier
        // path is left behind.
        std::wcsncpy(SettingsDataInstance.profilesFolder, parent.toWideCharPointer(), 4096);
        std::wcsncpy(SettingsDataInstance.profileName, L"Profile", 4096);
        ASSERT_TRUE(Profile().createDirectory());
        command = std::make_unique<Command>(Command::KeyMap {});
        CommandInstance = command.get();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the object goes, so that nothing reaches a
        // destroyed Command through it.
        CommandInstance = nullptr;
        command.reset();
        SettingsDataInstance = saved;
        TempFolderTest::TearDown();
    }
    juce::File Profile() const { return dir.getChildFile("Profile"); }
    // A failed ASSERT_TRUE returns from this helper only; the test itself records the failure and
    // goes on.
    void Write(const char* name, const char* text) { ASSERT_TRUE(Profile().getChildFile(name).replaceWithText(text)); }

    static std::vector<int> Defaults(MyToolbarItemFactory& f)
    {
        juce::Array<int> ids;
        f.getDefaultItemSet(ids);
        return { ids.begin(), ids.end() };
    }
    static std::vector<int> All(MyToolbarItemFactory& f)
    {
        juce::Array<int> ids;
        f.getAllToolbarItemIds(ids);
        return { ids.begin(), ids.end() };
    }
    // Counts exact matches only, so the blended pixels at the edge of a letter or icon are left
    // out and callers ask for a minimum, not a fixed number.
    static int Pixels(const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getARGB() == colour.getARGB()) ++n;
        return n;
    }
};
}

TEST_F(Toolbars, WithoutButtonFilesOnlyTheBuiltInButtonsShow)
{
    MyToolbarItemFactoryTop top(nullptr);
    MyToolbarItemFactoryLeft left(nullptr);
    MyToolbarItemFactoryBottom bottom(nullptr);
    MyToolbarItemFactoryRight right(nullptr);
    // In JUCE -1 is the separator bar, -2 the spacer and -3 the flexible spacer; the positive
    // numbers are command ids.
    EXPECT_EQ(Defaults(top), (std::vector<int> { 227, -1, 3, -1, 228, 229, 230, -1, 155, 156, 157, 158, -1, 159, 160,
                                                 161, 162, -1, 260, 261, 262 }));
    EXPECT_EQ(Defaults(left), (std::vector<int> { 880, 893, 895, 896, -1, 944, 937, 930, 939, 976, -1, 1004 }));
    EXPECT_TRUE(Defaults(bottom).empty());
    EXPECT_EQ(bottom.GetItemCount(), 0);
    // The right toolbar has no buttons of its own, so only the three special ids can be offered.
    EXPECT_EQ(All(right), (std::vector<int> { -1, -2, -3 }));
    EXPECT_EQ(All(left), (std::vector<int> { 880, 893, 895, 896, 944, 937, 930, 939, 976, 1004, -1, -2, -3 }));
}

TEST_F(Toolbars, ButtonNamesAndLabelsFollowTheMenuPaths)
{
    // Slashes become dots and blanks become underscores, and a leading @ is dropped. This is the
    // form in which a button file has to name a command.
    EXPECT_EQ(MyToolbarItemFactory::ButtonNameOf("Machine/Emergency Stop"), "Machine.Emergency_Stop");
    EXPECT_EQ(MyToolbarItemFactory::ButtonNameOf("File/Open ..."), "File.Open_...");
    EXPECT_EQ(MyToolbarItemFactory::ButtonNameOf("@Machine/Override/Feed"), "Machine.Override.Feed");
    // The label is the last part of the path, without the trailing dots and with underscores
    // turned back into blanks.
    EXPECT_EQ(MyToolbarItemFactory::LabelOf("File/Open ..."), "Open");
    EXPECT_EQ(MyToolbarItemFactory::LabelOf("Machine/Move/To_G28"), "To G28");
    // As in the panel files, each single blank separates, so a double one yields an empty token.
    EXPECT_EQ(MyToolbarItemFactory::Tokenise("A  \"two words\" c"),
              (juce::StringArray { "A", "", "\"two words\"", "c" }));
}

TEST_F(Toolbars, AButtonFileAddsItsButtonsAndReportsWhatItCannotUse)
{
    Write("BtnTop.txt",
          "; my buttons\n"                      // 1 comment
          "Machine.Start Go\n"                  // 2
          "Machine.Start  Go\n"                 // 3 two blanks: the command's own label
          "---\n"                               // 4 separator
          "Machine.Stop \"Stop now\"\n"         // 5 quoted label keeps its quotes
          "machine.start\n"                     // 6 names are case-sensitive
          "  Machine.Pause\n"                   // 7 begins with a blank
          "Machine.Pause \"unclosed\n"          // 8
          "\n"                                  // 9 empty
          "Machine.Pause\n");                   // 10
    LogCapture log;
    MyToolbarItemFactoryTop top(nullptr);
    const std::vector<ToolbarButtonEntry>& e = top.GetEntries();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].id, 228 | F);
    EXPECT_EQ(e[0].text, "Go");
    EXPECT_EQ(e[1].id, 228 | F);
    // The double blank makes the label token empty, and an empty text means the command's own
    // label is used.
    EXPECT_EQ(e[1].text, "");
    // Inside the entries a separator has id 0; it becomes JUCE's -1 only when the item set is
    // built.
    EXPECT_EQ(e[2].id, 0);
    EXPECT_EQ(e[3].text, "\"Stop now\"");
    EXPECT_EQ(e[4].id, 230 | F);
    const std::vector<std::string> expected {
        "BtnTop.txt line 6: no command is named \"machine.start\" (line skipped)",
        "BtnTop.txt line 7: the line begins with a blank (line skipped)",
        "BtnTop.txt line 8: a double quote is not closed (line skipped)",
    };
    // Compares the whole log, so an extra message about the comment or the empty line would fail
    // as well.
    EXPECT_EQ(log.lines, expected);
    std::vector<int> ids = Defaults(top);
    // 21 built-in items, then one separator to divide the groups and the five entries of the file.
    ASSERT_EQ(ids.size(), 21u + 6u);
    EXPECT_EQ(std::vector<int>(ids.begin() + 21, ids.end()),
              (std::vector<int> { -1, 228 | F, 228 | F, -1, 229 | F, 230 | F }))
        << "a separator between the built-in buttons and the file's";
}

TEST_F(Toolbars, AFifoInTheButtonFilesPlaceIsNamedAndNotRead)
{
    const juce::File fifo = Profile().getChildFile("BtnTop.txt");
    ASSERT_TRUE(MakeFifo(fifo));
    LogCapture log;
    std::unique_ptr<MyToolbarItemFactoryTop> top;
    // The constructor does the reading, so it is what runs under the time limit; a blocking open
    // of the fifo would otherwise hang the whole test run.
    EXPECT_TRUE(ReturnsWithin(fifo, std::chrono::seconds(5), [&] { top = std::make_unique<MyToolbarItemFactoryTop>(nullptr); }));
    EXPECT_TRUE(top->GetEntries().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("BtnTop.txt is not a regular file"), std::string::npos) << log.lines[0];
}

TEST_F(Toolbars, FileButtonsAreTextButtonsAndEachLineKeepsItsLabel)
{
    // Both lines name the same command and so share the id 228 | F. The label therefore has to be
    // found by line and not by id.
    Write("BtnBottom.txt", "Machine.Start Go\nMachine.Start Again\n");
    MyToolbarItemFactoryBottom bottom(nullptr);
    MyToolbarItemFactoryTop top(nullptr);
    juce::Toolbar bottomBar, topBar;
    for (juce::Toolbar* bar : { &bottomBar, &topBar })
    {
        bar->setStyle(juce::Toolbar::iconsOnly);
        // Both bars get the same height, since the faces compared below must be equal in size.
        bar->setBounds(0, 0, 1200, 50);
    }
    bottomBar.addDefaultItems(bottom);
    topBar.addDefaultItems(top);
    ASSERT_EQ(bottomBar.getNumItems(), 2);
    auto* first = dynamic_cast<juce::ToolbarButton*>(bottomBar.getItemComponent(0));
    ASSERT_NE(first, nullptr);
    // Button text and tooltip hold the full menu path; the label from the file appears only in the
    // drawn face, which is why the rest of this test compares images.
    EXPECT_EQ(first->getButtonText(), command->GetItemFullText(228, "/"));
    EXPECT_EQ(first->getTooltip(), command->GetItemFullText(228, "/"));

    // Faces of the same size: text "Go", text "Again", and the built-in icon.
    auto face = [](juce::Toolbar& bar, int index) {
        juce::Component* c = bar.getItemComponent(index);
        return c->createComponentSnapshot(c->getLocalBounds());
    };
    const juce::Image go = face(bottomBar, 0), again = face(bottomBar, 1), icon = face(topBar, 4);
    // Toolbar indexes count separators too: 227, -1, 3, -1 come first, so the built-in start
    // button is at 4.
    ASSERT_EQ(topBar.getItemId(4), 228);
    // The comparison walks the first image and reads the second at the same places, so unequal
    // sizes would make it meaningless.
    ASSERT_EQ(go.getBounds(), icon.getBounds());
    auto same = [](const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y).getARGB() != b.getPixelAt(x, y).getARGB()) return false;
        return true;
    };
    EXPECT_GT(Pixels(go, ThemeColourTable::Current(4)), 0) << "the label is drawn";
    EXPECT_FALSE(same(go, again)) << "the second line's label, not the first's";
    // Guards against the marker bit being lost, in which case the factory would take the id for
    // the built-in button.
    EXPECT_FALSE(same(go, icon)) << "a file button is a text button, never the built-in icon";
    ASSERT_EQ(topBar.getItemId(0), 227);
    EXPECT_GT(Pixels(face(topBar, 0), juce::Colour(0xFFFF0000)), 50) << "the emergency stop icon is red";
}

TEST_F(Toolbars, OnlyToolbarsWithButtonsShowAndClicksRunTheirCommands)
{
    // A separator counts as an entry and shows its toolbar, while a file with only a comment gives
    // no entries and leaves its toolbar hidden.
    Write("BtnBottom.txt", "---\n");
    Write("BtnRight.txt", "; nothing\n");
    std::vector<int> ran;
    // The hook lambda captures nothing, so it reaches the local vector through this static
    // pointer.
    static std::vector<int>* seen = nullptr;
    seen = &ran;
    command->SetExecuteHook([](int id) { seen->push_back(id); });
    SettingsDataInstance.displayToolbarSize = 40;
    {
        Layout_Main layout(nullptr, nullptr);
        layout.setBounds(0, 0, 800, 600);
        EXPECT_TRUE(layout.GetToolbar(0)->isVisible());
        EXPECT_TRUE(layout.GetToolbar(1)->isVisible());
        EXPECT_TRUE(layout.GetToolbar(2)->isVisible()) << "a separator line alone shows the bottom toolbar";
        EXPECT_FALSE(layout.GetToolbar(3)->isVisible());
        EXPECT_EQ(layout.GetToolbar(4), nullptr);
        EXPECT_EQ(layout.GetToolbar(0)->getBounds(), juce::Rectangle<int>(0, 0, 800, 40));
        EXPECT_EQ(layout.GetToolbar(2)->getBounds(), juce::Rectangle<int>(0, 561, 800, 40));
        // The left bar starts below the top one at 40 and ends where the bottom one begins, so it
        // is 561 - 40 = 521 high; the panes share that height.
        EXPECT_EQ(layout.GetToolbar(1)->getBounds(), juce::Rectangle<int>(0, 40, 40, 521));
        // With the left bar taking 40 of the 800 pixels and nothing on the right, 760 remain for
        // the panes.
        EXPECT_EQ(layout.GetMainSplit().GetArea(), juce::Rectangle<int>(40, 40, 760, 521))
            << "the hidden right toolbar gives its space to the panes";

        juce::Toolbar* top = layout.GetToolbar(0);
        auto* stop = dynamic_cast<juce::Button*>(top->getItemComponent(5));
        ASSERT_NE(stop, nullptr);
        ASSERT_EQ(top->getItemId(5), 229);
        // A JUCE button ignores a triggered click while it is disabled, and the command state may
        // have turned this one off.
        stop->setEnabled(true);
        stop->triggerClick();
        // triggerClick only posts a message, so the message loop has to run before the hook is
        // called. The loop stops at the first command, or after 50 rounds of 10 ms.
        for (int i = 0; i < 50 && ran.empty(); ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_EQ(ran, (std::vector<int> { 229 }));
    }
    // The command object outlives this test's local vector, so the hook that writes to it is taken
    // off here.
    command->SetExecuteHook(nullptr);
}

TEST_F(Toolbars, ButtonsFollowTheCommandState)
{
    Write("BtnRight.txt", "Machine.Options.Single_Step\n");
    Layout_Main layout(nullptr, nullptr);
    juce::Toolbar* right = layout.GetToolbar(3);
    ASSERT_TRUE(right->isVisible());
    ASSERT_EQ(right->getNumItems(), 1);
    auto* single = dynamic_cast<juce::ToolbarButton*>(right->getItemComponent(0));
    auto* start = dynamic_cast<juce::ToolbarButton*>(layout.GetToolbar(0)->getItemComponent(4));
    ASSERT_NE(single, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->getItemId(), 228);
    // On comes first and off second, so each button has to follow a change in both directions and
    // cannot pass by keeping its initial state.
    for (bool on : { true, false })
    {
        // Writing to the command item does not touch the buttons; they take over the ticked and
        // enabled state in UpdateToolbarButtons.
        command->GetItem(232)->ticked = on;
        command->GetItem(232)->enabled = on;
        command->GetItem(228)->enabled = on;
        layout.UpdateToolbarButtons();
        EXPECT_EQ(single->getToggleState(), on);
        EXPECT_EQ(single->isEnabled(), on);
        EXPECT_EQ(start->isEnabled(), on);
    }
    // The plain command id is enough to find a button that came from a file, although its item id
    // carries the marker bit. The result is false when no toolbar has a button for the command.
    EXPECT_TRUE(layout.SetToolbarTooltip(232, "Options/Step"));
    EXPECT_EQ(single->getTooltip(), "Options/Step");
    EXPECT_FALSE(layout.SetToolbarTooltip(1100, "none"));
}

TEST_F(Toolbars, AColourSetChangeRedrawsTheButtonFacesAtTheNextPaint)
{
    // Chosen before the layout is built, so the faces are first drawn in set 0 and the step to set
    // 2 needs a real redraw.
    SettingsDataInstance.displayColorSet = 0;
    SettingsDataInstance.displayToolbarSize = 42;
    command->GetItem(3)->enabled = true;  // a disabled face is drawn faded
    Layout_Main layout(nullptr, nullptr);
    layout.setBounds(0, 0, 900, 500);
    juce::Toolbar* top = layout.GetToolbar(0);
    ASSERT_EQ(top->getItemId(2), 3);
    auto openFace = [&] {
        juce::Component* c = top->getItemComponent(2);
        return c->createComponentSnapshot(c->getLocalBounds());
    };
    // The first pass confirms the face in the set it was built with; the second changes only the
    // setting and relies on the next paint to renew it.
    for (int set : { 0, 2 })
    {
        SettingsDataInstance.displayColorSet = set;
        // The layout's paint notices the new window colour.
        (void) layout.createComponentSnapshot(layout.getLocalBounds());
        // Looks for the text colour of the set in force, so a face still drawn in the previous
        // set's colour would not reach the count.
        EXPECT_GT(Pixels(openFace(), ThemeColourTable::Get(4, set)), 20) << "set " << set;
    }
}
