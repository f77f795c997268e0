// The profile's files as a user meets them in the running application: what
// went wrong reading them at start-up is shown in the window, the language
// chosen in the menu is the language of the next start, and a save that fails
// names its files in the window.
#include "AppWindowTest.h"
#include "BytesRead.h"
#include "core/CommandIds.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "settings/Form_Settings.h"
#include <cwchar>

namespace
{
class ProfileFilesApp : public AppWindowTest
{
protected:
    static juce::File ProfileFolder() { return Command::GetProfileFolder(); }

    // Prepares the profile once more, as a start does, over the files the
    // test has written.
    void PrepareAgain() { Profile::Prepare(dir.getChildFile("vantrello"), {}); }

    template <typename T> static T* FindInside(juce::Component& root)
    {
        for (juce::Component* child : root.getChildren())
        {
            if (auto* found = dynamic_cast<T*>(child)) return found;
            if (T* found = FindInside<T>(*child)) return found;
        }
        return nullptr;
    }

    static Form_Settings* FindSettings()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (desktop.getComponent(i)->isShowing())
                if (auto* form = FindInside<Form_Settings>(*desktop.getComponent(i))) return form;
        return nullptr;
    }

    static juce::Button* AlertButton(juce::AlertWindow& alert)
    {
        return FindInside<juce::TextButton>(alert);
    }

    static juce::StringArray MenuBarTitles()
    {
        juce::StringArray titles;
        // The titles the bar draws, as it tells them to a screen reader.
        if (auto* bar = FindInside<juce::MenuBarComponent>(*MainWindowInstance))
            for (juce::Component* item : bar->getChildren())
                if (juce::AccessibilityHandler* handler = item->getAccessibilityHandler())
                    titles.add(handler->getTitle());
        return titles;
    }

    static void TypeInMdi(const juce::String& text)
    {
        Comp_MDI& mdi = CompGCodeInstance->GetMDI();
        ClickCentre(mdi);
        for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
            MainWindowInstance->getPeer()->handleKeyPress(juce::KeyPress((int) *p, {}, *p));
        MainWindowInstance->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    }
};

class StartupProblemsApp : public ProfileFilesApp
{
protected:
    void PrepareProfile() override
    {
        ASSERT_TRUE(ProfileFolder().createDirectory());
        // Bytes of no text encoding in a tool line, and a settings file cut off.
        const char bytes[] = "\x12\xa3\xe0\xd2%\xa0\x12\x85\x97\xfc\xecj\n";
        ASSERT_TRUE(ProfileFolder().getChildFile("ToolTable.txt").replaceWithData(bytes, sizeof bytes - 1));
        ASSERT_TRUE(ProfileFolder().getChildFile("Settings.settings").replaceWithText("<?xml version=\"1.0\"?><Settings><cnt>9"));
        // A key binding whose "=" was lost: the start said nothing of it.
        ASSERT_TRUE(ProfileFolder().getChildFile("Keys.txt").replaceWithText("Machine/Emergency Stop=27\nMachine/Pause 8\n"));
        PrepareAgain();
    }
};

TEST_F(StartupProblemsApp, WhatWentWrongAtStartIsShownInTheWindow)
{
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 5000)) << "no alert at start";
    const juce::String text = alert->getDescription();
    const juce::String backup = ProfileFolder().getChildFile("Settings.settings.unreadable").getFullPathName();
    EXPECT_TRUE(text.contains("could not be read (it is not a well-formed settings document); it was kept as " + backup))
        << text;
    EXPECT_TRUE(text.contains(juce::String::fromUTF8("ToolTable.txt: line 1 can not be read and is kept as it is: "
                                                     "?\xc2\xa3\xc3\xa0\xc3\x92%"))) << text;
    const juce::String keys = "Key binding skipped in " + ProfileFolder().getChildFile("Keys.txt").getFullPathName()
                              + ", line 2: it has no \"=\" between a command and its key.";
    EXPECT_TRUE(text.contains(keys)) << text;
    EXPECT_EQ(CommandInstance->GetItem(CommandId::EmergencyStop)->keyCode, 27) << "the lines read are bound";
    Shot("startup-problems.png");
    EXPECT_TRUE(MainFormInstance->GetStatusText().contains(backup)) << MainFormInstance->GetStatusText();
    const juce::StringArray& log = MainFormInstance->GetLogLines();
    EXPECT_TRUE(log.joinIntoString("\n").contains(backup)) << log.joinIntoString("\n");
    EXPECT_TRUE(log.joinIntoString("\n").contains("ToolTable.txt: line 1")) << log.joinIntoString("\n");
    EXPECT_TRUE(log.contains(keys)) << log.joinIntoString("\n");
    juce::Button* ok = AlertButton(*alert);
    ASSERT_NE(ok, nullptr);
    ClickCentre(*ok);
    EXPECT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000)) << "OK did not close the alert";
}

class LanguageApp : public ProfileFilesApp
{
protected:
    void PrepareProfile() override
    {
        const juce::File lang = dir.getChildFile("Lang");
        ASSERT_TRUE(lang.createDirectory());
        ASSERT_TRUE(lang.getChildFile("test.txt").replaceWithText("(name, Testsprache)\nFile=Datei\nCancel=Abbrechen\n"));
        PrepareAgain();
    }

    // The n-th item of the menu window on screen (separators count), clicked
    // with the display server's mouse.
    static bool ClickMenuItem(int index)
    {
        juce::Component* menu = nullptr;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (desktop.getComponent(i)->isShowing() && desktop.getComponent(i) != MainWindowInstance
                && dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)) == nullptr)
            {
                menu = desktop.getComponent(i);
                break;
            }
        if (menu == nullptr) return false;
        juce::Array<juce::Component*> items;
        for (juce::Component* child : menu->getChildren())
            if (child->isVisible() && child->getHeight() > 0) items.add(child);
        std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->getY() < b->getY(); });
        if (!juce::isPositiveAndBelow(index, items.size())) return false;
        const juce::Point<int> at = items[index]->localPointToGlobal(items[index]->getLocalBounds().getCentre());
        return std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " click 1").toRawUTF8()) == 0;
    }

    // The texts of the ticked items of `menu`.
    static juce::StringArray TickedIn(const juce::PopupMenu& menu)
    {
        juce::StringArray ticked;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().isTicked) ticked.add(it.getItem().text);
        return ticked;
    }

    // The language menu as the menu bar builds it now.
    static juce::PopupMenu LanguageMenu()
    {
        const juce::PopupMenu file = MainWindowInstance->getMenuForIndex(0, "File");
        for (juce::PopupMenu::MenuItemIterator it(file); it.next();)
            if (it.getItem().subMenu != nullptr)
                if (IndexOf(*it.getItem().subMenu, "English") >= 0) return *it.getItem().subMenu;
        return {};
    }

    // The place of `text` among the items of `menu`, or -1.
    static int IndexOf(const juce::PopupMenu& menu, const juce::String& text)
    {
        int index = 0;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next(); ++index)
            if (it.getItem().text == text) return index;
        return -1;
    }
};

TEST_F(LanguageApp, TheLanguageChosenInTheMenuIsTheLanguageOfTheNextStart)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    ASSERT_EQ(MenuBarTitles()[0], "File");
    // File › Language › Testsprache, with the display server's mouse.
    const juce::PopupMenu file = MainWindowInstance->getMenuForIndex(0, "File");
    const int language = IndexOf(file, "Language");
    ASSERT_GE(language, 0);
    auto* bar = FindInside<juce::MenuBarComponent>(*MainWindowInstance);
    ASSERT_NE(bar, nullptr);
    MainWindowInstance->toFront(true);
    Pump(300);
    const juce::Rectangle<int> first = bar->getChildren()[0]->getBounds();
    const juce::Point<int> at = bar->localPointToGlobal(first.getCentre());
    ASSERT_EQ(std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " click 1").toRawUTF8()), 0);
    ASSERT_TRUE(PumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 3000));
    Pump(300);
    ASSERT_TRUE(ClickMenuItem(language));
    Pump(600);
    Shot("language-menu.png");
    juce::PopupMenu submenu;
    for (juce::PopupMenu::MenuItemIterator it(file); it.next();)
        if (it.getItem().text == "Language" && it.getItem().subMenu != nullptr) submenu = *it.getItem().subMenu;
    const int chosen = IndexOf(submenu, "Testsprache");
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(TickedIn(submenu), juce::StringArray("English")) << "the menu ticks the language in use";
    ASSERT_TRUE(ClickMenuItem(chosen));
    ASSERT_TRUE(PumpUntil([] { return TranslationTableInstance->Translate("Cancel") == "Abbrechen"; }, 3000))
        << "the language was not chosen";
    EXPECT_EQ(TickedIn(LanguageMenu()), juce::StringArray("Testsprache")) << "the tick follows the choice";
    // The menu bar shows its new titles at once, without a click.
    EXPECT_TRUE(PumpUntil([] { return MenuBarTitles()[0] == "Datei"; }, 2000)) << MenuBarTitles().joinIntoString("|");
    Shot("language-chosen.png");

    // The next start, on the same profile.
    AppStartup::Stop();
    running = false;
    MachineStartup::Start();
    PrepareAgain();
    AppStartup::StartWindow(false);
    running = true;
    Pump(300);
    EXPECT_EQ(TranslationTableInstance->Translate("Cancel"), "Abbrechen");
    EXPECT_EQ(MenuBarTitles()[0], "Datei");
    Shot("language-after-restart.png");
}

// A language file far larger than any language file, chosen in the
// settings: the start refuses it by its size without reading it, says so in
// the window, and runs in English.
class OversizeLanguageApp : public LanguageApp
{
protected:
    const juce::int64 huge = juce::int64(60) * 1024 * 1024;
    juce::int64 readAtStart = -1;

    juce::File Big() const { return dir.getChildFile("Lang").getChildFile("big.txt"); }

    void PrepareProfile() override
    {
        LanguageApp::PrepareProfile();
        ASSERT_TRUE(BytesRead::SparseFile(Big().getFullPathName().toStdString(), "(name, Gross)\nFile=Datei\n", huge));
        std::wcsncpy(SettingsDataInstance.lang, L"big.txt", sizeof SettingsDataInstance.lang / sizeof(wchar_t) - 1);
        ASSERT_TRUE(SettingsData::Save());
        const juce::int64 before = BytesRead::SoFar();
        PrepareAgain();
        if (before >= 0) readAtStart = BytesRead::SoFar() - before;
    }

    juce::String Said() const
    {
        return "Language file " + Big().getFullPathName() + " was not loaded: " + TranslationTable::TooLargeText(huge);
    }
};

TEST_F(OversizeLanguageApp, TheStartSaysSoAndRunsInEnglish)
{
    EXPECT_TRUE(TranslationTable::TooLargeText(huge).startsWith("it is 60.0 MB, more than the 2.0 MB"));
    EXPECT_GE(readAtStart, 0);
    EXPECT_LT(readAtStart, 4 * 1024 * 1024) << "the start read the language file";
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 5000)) << "nothing said at start";
    EXPECT_TRUE(alert->getDescription().contains(Said() + "; the program starts in English.")) << alert->getDescription();
    EXPECT_TRUE(MainFormInstance->GetLogLines().joinIntoString("\n").contains(Said()));
    Shot("language-oversize-start.png");
    EXPECT_EQ(MenuBarTitles()[0], "File");
    ClickCentre(*AlertButton(*alert));
    EXPECT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
}

// Chosen in the menu while another language is in force, the file is
// refused and the language in force stays, for this run and the next start.
TEST_F(OversizeLanguageApp, ChosenInTheMenuItIsRefusedAndTheLanguageStays)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 5000));
    ClickCentre(*AlertButton(*OpenAlert()));
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
    auto* bar = FindInside<juce::MenuBarComponent>(*MainWindowInstance);
    ASSERT_NE(bar, nullptr);
    // File › Language › one of the menu, with the display server's mouse.
    const auto choose = [&](const juce::String& name) {
        const juce::PopupMenu file = MainWindowInstance->getMenuForIndex(0, "File");
        const int language = IndexOf(file, "Language");
        ASSERT_GE(language, 0);
        MainWindowInstance->toFront(true);
        Pump(300);
        const juce::Point<int> at = bar->localPointToGlobal(bar->getChildren()[0]->getBounds().getCentre());
        ASSERT_EQ(std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " click 1").toRawUTF8()), 0);
        ASSERT_TRUE(PumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 3000));
        Pump(300);
        ASSERT_TRUE(ClickMenuItem(language));
        Pump(600);
        const int chosen = IndexOf(LanguageMenu(), name);
        ASSERT_GE(chosen, 0) << name;
        ASSERT_TRUE(ClickMenuItem(chosen));
    };
    choose("Testsprache");
    ASSERT_TRUE(PumpUntil([] { return TranslationTableInstance->Translate("Cancel") == "Abbrechen"; }, 3000));
    ASSERT_TRUE(PumpUntil([] { return MenuBarTitles()[0] == "Datei"; }, 2000));
    choose("Gross");
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 5000)) << "the refusal was not said";
    EXPECT_TRUE(alert->getDescription().contains(Said() + "; the language stays as it was.")) << alert->getDescription();
    Shot("language-oversize-menu.png");
    EXPECT_EQ(TranslationTableInstance->Translate("Cancel"), "Abbrechen");
    EXPECT_EQ(TickedIn(LanguageMenu()), juce::StringArray("Testsprache"));
    EXPECT_EQ(juce::String(SettingsDataInstance.lang), "test.txt") << "the next start would load the refused file";
    ClickCentre(*AlertButton(*alert));
    EXPECT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
}

class FailedSaveApp : public ProfileFilesApp
{
protected:
    // A folder with a file inside where each file should be: nothing can
    // replace it, for any user.
    void PrepareProfile() override
    {
        for (const char* name : { "ToolTable.txt", "Parameters.txt" })
            ASSERT_TRUE(ProfileFolder().getChildFile(name).getChildFile("in the way").create());
    }
};

// A program whose end cannot write the profile's files names each of them
// in the window.
TEST_F(FailedSaveApp, EveryFileThatCouldNotBeWrittenIsNamedInTheWindow)
{
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
    TypeInMdi("G10 L1 P1 D8 Z-11");
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 10000)) << "nothing said";
    const juce::String text = alert->getDescription();
    EXPECT_TRUE(text.contains(ProfileFolder().getChildFile("ToolTable.txt").getFullPathName())) << text;
    EXPECT_TRUE(text.contains(ProfileFolder().getChildFile("Parameters.txt").getFullPathName())) << text;
    Shot("failed-save.png");
    ClickCentre(*AlertButton(*alert));
    EXPECT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
}
}

class LongSettingsTextApp : public ProfileFilesApp
{
protected:
    const juce::String longList = juce::String::repeatedString("x", 100000);

    void PrepareProfile() override
    {
        ASSERT_TRUE(ProfileFolder().createDirectory());
        MySettings file(ProfileFolder().getChildFile("Settings.settings"), "Settings");
        file.saveDelay = -1;
        file.SetValues({ { "gcodeExecWhitelist", longList }, { "description", "Long List Mill" } });
        ASSERT_TRUE(file.WriteXmlFile(ProfileFolder().getChildFile("Settings.settings")));
        PrepareAgain();
    }

    juce::String StoredList() const
    {
        MySettings file(juce::File(), "Settings");
        file.saveDelay = -1;
        EXPECT_TRUE(file.ReadXmlFile(ProfileFolder().getChildFile("Settings.settings")));
        return file.getValue("gcodeExecWhitelist");
    }
};

// A text too long for its setting is refused at start and said so; the
// settings file keeps the user's text through the settings dialog's OK and
// the program's end, until the setting is given another value.
TEST_F(LongSettingsTextApp, ATextTooLongForItsSettingIsKeptInTheFile)
{
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 5000)) << "no alert at start";
    const juce::String text = alert->getDescription();
    EXPECT_TRUE(text.contains("\"gcodeExecWhitelist\" holds 100000 characters")) << text;
    EXPECT_TRUE(text.contains("The settings file keeps the text as it was written")) << text;
    Shot("long-setting-alert.png");
    ClickCentre(*AlertButton(*alert));
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
    EXPECT_EQ(juce::String(SettingsDataInstance.gcodeExecWhitelist), "");

    // Settings › OK writes the settings file.
    Cmd().ExecuteCommand(115);
    Form_Settings* form = nullptr;
    ASSERT_TRUE(PumpUntil([&form] { return (form = FindSettings()) != nullptr; }, 3000));
    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 5000));
    EXPECT_EQ(StoredList(), longList) << "the settings dialog's OK wrote the refused text away";

    // The end of the program writes the settings once more.
    AppStartup::Stop();
    running = false;
    EXPECT_EQ(StoredList(), longList) << "the exit wrote the refused text away";

    // Given a value of its own, the setting is written with it.
    MachineStartup::Start();
    PrepareAgain();
    AppStartup::StartWindow(false);
    running = true;
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 5000));
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    std::wcsncpy(SettingsDataInstance.gcodeExecWhitelist, L"probe.sh", 1040);
    AppStartup::Stop();
    running = false;
    EXPECT_EQ(StoredList(), "probe.sh");
}
