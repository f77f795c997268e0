// The general, user-interface and position pages: captions, ranges, defaults
// and where a user's change lands, in millimetre and inch mode.
#include "PageTestSupport.h"
#include "settings/widgets/MyTextEditor.h"

using namespace page_test;

namespace
{
const char* const kUI = "02 User Interface";
const char* const kPos = "021 User interface: Position";
}

TEST(UserInterfacePages, SlidersShowTheirRangeAndStoreUnderTheirKey)
{
    // Each row ends with the text typed, the settings field and the value expected there. Lengths
    // are stored in millimetres whatever the unit on screen: in the second row 0.01 in must arrive
    // as 0.01 * 25.4 = 0.254, and its range is divided by 25.4 too. Values in ms, s or pt are
    // stored as typed even in inch mode. The line limit is shown in thousands, so 300 becomes
    // 300000.
    const SliderCase cases[] = {
        { kUI, "Display Resolution:", 0, 0, 100, 0.1, "mm", "0.25", [](auto& d) { return d.displayResolution; }, 0.25 },
        { kUI, "Display Resolution:", 1, 0, 100 / 25.4, 0.1 / 25.4, "in", "0.01",
          [](auto& d) { return d.displayResolution; }, 0.254 },
        { kUI, "Display Refresh:", 1, 50, 1000, 150, "ms", "300", [](auto& d) { return d.displayRefresh; }, 300 },
        { kUI, "Display 3D Refresh:", 0, 50, 2500, 250, "ms", "2000", [](auto& d) { return d.display3DRefresh; }, 2000 },
        { kUI, "Line Limit:", 0, 0, 2000000, 2500, "x1000", "300", [](auto& d) { return d.displayLineLimit; }, 300000 },
        { kUI, "Time Limit:", 1, 0, 3600, 60, "s", "90", [](auto& d) { return d.displayTimeLimit; }, 90 },
        { kUI, "Loop Limit:", 0, 0, 1000000, 100, "", "7", [](auto& d) { return d.displayLoopLimit; }, 7 },
        { kUI, "Menu Size:", 0, 16, 64, 24, "pt", "40", [](auto& d) { return d.displayMenuSize; }, 40 },
        { kUI, "Toolbar Size:", 1, 16, 128, 42, "pt", "50", [](auto& d) { return d.displayToolbarSize; }, 50 },
        { kUI, "G-Code Text Size:", 0, 15, 100, 15, "pt", "20", [](auto& d) { return d.displayGCodeTextSize; }, 20 },
        { kUI, "Handle Size:", 1, 1, 20, 1, "", "3", [](auto& d) { return d.displayHandleSize; }, 3 },
        { kPos, "Number of Rows:", 0, 1, 9, 4, "", "6", [](auto& d) { return d.displayNumberOfPosRows; }, 6 },
        { kPos, "Number of Decimals:", 1, 1, 4, 3, "", "2", [](auto& d) { return d.displayNumberOfDecimals; }, 2 },
    };
    for (const auto& c : cases) CheckSlider(c);
}

// The page has to remember the stored millimetres beside the rounded inch text. 0.1 / 25.4 =
// 0.003937 shows as 0.004, and converting that text back would let the setting drift without any
// real change by the user.
TEST(UserInterfacePages, InchValueShownAndSetAgainKeepsTheStoredMillimetres)
{
    // 0.1 mm shows as 0.004 in; setting 0.004 again must not store 0.1016 mm.
    SettingsData copy = Defaults(1);
    copy.displayResolution = 0.1;
    PageHost host(copy, kUI);
    auto* s = Find<MySlider>(host.Page(), "Display Resolution:");
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(juce::String("0.004"), s->GetTextBox()->getText());
    // Moving away first matters: the copy now holds 0.127, so the 0.1 expected next has to be put
    // back and cannot simply have been left alone.
    Type(*s, "0.005");
    EXPECT_NEAR(0.127, copy.displayResolution, 1e-12);  // a real change is converted
    Type(*s, "0.004");
    // Compared exactly, not with a tolerance, because the original number itself must return
    // rather than a converted one.
    EXPECT_EQ(0.1, copy.displayResolution);  // and back to the shown value: the stored one
    Type(*s, "0.0039");                      // snapped to 0.004 as well
    EXPECT_EQ(0.1, copy.displayResolution);
    Type(*s, "0.003");
    EXPECT_NEAR(0.0762, copy.displayResolution, 1e-12);
}

TEST(UserInterfacePages, MenuSizeDerivesTheDialogMenuSize)
{
    // Typing 40 gives a dialog size of 32, four fifths of it, but 24 gives 20 and not 19.2, so a
    // plain factor of 0.8 does not satisfy both cases.
    for (auto [typed, menu, dlg] : { std::tuple<const char*, int, int> { "40", 40, 32 }, { "24", 24, 20 } })
    {
        SettingsData copy = Defaults(0);
        // Differs from both typed values, so each of them is a real change for the slider.
        copy.displayMenuSize = 30;
        PageHost host(copy, kUI);
        Type(*Find<MySlider>(host.Page(), "Menu Size:"), typed);
        EXPECT_EQ(menu, copy.displayMenuSize);
        EXPECT_EQ(dlg, copy.displayMenuDlgSize);
    }
}

// Some rows store the index of the clicked button, others an on/off state that runs the other way.
// Button 2 of "Spindle RPM:" stores 2, while button 0 of "Jog Panel:" stores 1 and button 1 of
// "Auto Reload:" stores 0. Reordering the buttons of a row therefore changes what is saved.
TEST(UserInterfacePages, ButtonRowsStoreIndexOrState)
{
    struct Case
    {
        const char* page;
        const char* caption;
        // n counts the rows that share a caption on one page: "Buttons:" 0 is the work position's
        // row and 1 the machine position's. button is the index clicked in that row.
        int n, button;
        std::function<int(const SettingsData&)> field;
        int expected;
    };
    const Case cases[] = {
        { kUI, "Toolbar Hints:", 0, 0, [](auto& d) { return d.displayHint; }, 0 },
        { kUI, "Spindle RPM:", 0, 2, [](auto& d) { return d.displaySpindleRPM; }, 2 },
        { kUI, "Spindle Command:", 0, 1, [](auto& d) { return d.displaySpindleCmd; }, 1 },
        { kUI, "Coolant Command:", 0, 1, [](auto& d) { return d.displayCoolantCmd; }, 1 },
        { kUI, "Active:", 0, 1, [](auto& d) { return d.displayStateMCodes; }, 0 },
        { kUI, "Jog Panel:", 0, 0, [](auto& d) { return d.displayJogPanel; }, 1 },
        { kUI, "", 0, 1, [](auto& d) { return d.displayJogCrossUV; }, 1 },
        { kUI, "Native File Dialogs:", 0, 0, [](auto& d) { return d.displayDialogNative; }, 0 },
        { kUI, "Dialog Options:", 0, 1, [](auto& d) { return d.displayDialogOptionApply; }, 1 },
        { kUI, "", 1, 1, [](auto& d) { return d.displayDialogOptionModal; }, 1 },
        { kUI, "Command History:", 0, 0, [](auto& d) { return d.displayCommandHistory; }, 1 },
        { kUI, "Auto Reload:", 0, 1, [](auto& d) { return d.displayAutoReload2; }, 0 },
        { kPos, "Buttons:", 0, 0, [](auto& d) { return d.displayWorkPosBtnMode; }, 0 },
        { kPos, "Buttons:", 1, 0, [](auto& d) { return d.displayMachinePosBtnMode; }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.caption) + " #" + juce::String(c.n));
        // A new copy for each case, so that no earlier click can satisfy a later expectation.
        SettingsData copy = Defaults(0);
        PageHost host(copy, c.page);
        auto* r = Find<MyRadioButton>(host.Page(), c.caption, c.n);
        ASSERT_NE(nullptr, r);
        Click(*r, c.button);
        EXPECT_EQ(c.expected, c.field(copy));
    }
}

// Array index is the row, value is the axis, and -1 means an empty row. The combo box ids differ
// from the stored values: 1 is "---" and 11 is "Y", stored as 1. Choosing an axis that another row
// shows must empty that other row.
TEST(UserInterfacePages, AnAxisIsShownInOneRowOnly)
{
    SettingsData copy = Defaults(0);
    for (int i = 0; i < 9; ++i) copy.displayAxisOrder[i] = i;
    copy.displayAxisOrder[8] = 9;  // names no axis: nothing selected
    PageHost host(copy, kPos);
    auto* row1 = Find<MyComboBox>(host.Page(), "Row 1:");
    auto* row2 = Find<MyComboBox>(host.Page(), "Row 2:");
    auto* row3 = Find<MyComboBox>(host.Page(), "Row 3:");
    ASSERT_TRUE(row1 && row2 && row3);
    // Id 0 is JUCE's "nothing selected", which is not the same as the "---" item with id 1.
    EXPECT_EQ(0, Find<MyComboBox>(host.Page(), "Row 9:")->getSelectedId());
    // Row 3 held axis 2 before this, so afterwards axis 2 is in no row; the two rows do not swap.
    Pick(*row3, 11);  // "Y", shown in row 2 until now
    EXPECT_EQ(-1, copy.displayAxisOrder[1]);
    EXPECT_EQ(1, row2->getSelectedId());
    EXPECT_EQ(1, copy.displayAxisOrder[2]);
    Pick(*row1, 1);  // "---" clears only its own row
    EXPECT_EQ(-1, copy.displayAxisOrder[0]);
    EXPECT_EQ(1, copy.displayAxisOrder[2]);
}

TEST(GeneralPage, FieldsLandInTheCopy)
{
    SettingsData copy = Defaults(0);
    copy.machineType = 5;  // no such item: nothing selected, value kept
    PageHost host(copy, "00 General");
    auto* type = Find<MyComboBox>(host.Page(), "Machine Type:");
    ASSERT_NE(nullptr, type);
    EXPECT_EQ(0, type->getSelectedId());
    // Opening the page must not overwrite a value that it cannot show.
    EXPECT_EQ(5, copy.machineType);
    // For this box the item id is itself the stored value, with no offset.
    Pick(*type, 10100);
    EXPECT_EQ(10100, copy.machineType);
    Click(*Find<MyRadioButton>(host.Page(), "Units:"), 1);
    EXPECT_EQ(1, copy.units);

    auto* password = Find<MyTextEditor>(host.Page(), "Password:");
    ASSERT_NE(nullptr, password);
    EXPECT_EQ((juce::juce_wchar) 0x2022, password->getPasswordCharacter());
    password->insertTextAtCaret(juce::String::repeatedString("p", 40));
    // JUCE's text editor reports a change through the message queue, so the copy is only up to
    // date once messages have been dispatched.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    // 40 characters are cut to 31 and the text must still end in a null, since wcslen counts up to
    // it. The description below is cut from 300 to 259 in the same way.
    EXPECT_EQ(31u, std::wcslen(copy.password));
    auto* description = Find<MyTextEditor>(host.Page(), "Description:");
    description->insertTextAtCaret(juce::String::repeatedString("d", 300));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    EXPECT_EQ(259u, std::wcslen(copy.description));
}
