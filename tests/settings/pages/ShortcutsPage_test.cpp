// The shortcuts page over the dialog's binding rows.
#include "PageTestSupport.h"
#include "SettingsTestSupport.h"
#include "core/CommandIds.h"
#include "settings/pages/Form_Settings_UserInterfaceShortcuts.h"

using namespace page_test;
using Shortcuts = Form_Settings_UserInterfaceShortcuts;

namespace
{
// Drives the shortcuts page on a small fake command table and checks the dialog's binding rows,
// where each edit ends up. The table must be filled and published before PageHost builds the
// dialog, and the host is destroyed before the table pointer is cleared. Edits come either from
// cell editors made by refreshComponentForCell or from direct calls to SetKey, SetMdi, SetPin and
// ClearRow. The tests cover the marking of repeats and the rules that guard the emergency stop's
// key.
struct ShortcutsFixture : ::testing::Test
{
    settings_test::FakeCommandTable table;
    SettingsData copy = Defaults(0);
    std::unique_ptr<PageHost> host;
    Shortcuts* page = nullptr;

    void SetUp() override
    {
        table.count = 1200;
        table.Add(1, "@@Machine", "Machine");
        // 0x53 is the S key and 27 is Escape. Print starts without a key, so the tests can give it
        // one.
        table.Add(200, "Machine/Save", "Save", 0x53);
        table.Add(201, "Machine/Print", "Print");
        table.Add(1144, "Machine/Jog/Jog Axis X-", "Jog Axis X-");
        table.Add(CommandId::EmergencyStop, "Machine/Emergency Stop", "Emergency Stop", 27);
        CommandBindingTableInstance = &table;
        host = std::make_unique<PageHost>(copy, "024 User interface: Shortcuts");
        page = dynamic_cast<Shortcuts*>(host->Page());
    }
    void TearDown() override
    {
        host.reset();
        CommandBindingTableInstance = nullptr;
    }
    // Gives -1 for an id without a row. Binding passes the result straight on and dereferences it,
    // so it may be asked only for ids added in SetUp.
    int RowOf(int id)
    {
        for (int i = 0; i < host->dialog->GetBindingCount(); ++i)
            if (host->dialog->GetBinding(i)->id == id) return i;
        return -1;
    }
    KeyBindingRow& Binding(int id) { return *host->dialog->GetBinding(RowOf(id)); }
};
}

TEST_F(ShortcutsFixture, ColumnsAndCellEditors)
{
    ASSERT_NE(nullptr, page);
    auto& header = page->table.getHeader();
    ASSERT_EQ(4, header.getNumColumns(false));
    const std::pair<const char*, int> columns[] = { { "Action", 215 }, { "Code", 95 }, { "MDI", 95 }, { "Pin", 75 } };
    for (int c = 0; c < 4; ++c)
    {
        // JUCE table columns are numbered from 1, so array index 0 is column 1.
        EXPECT_EQ(juce::String(columns[c].first), header.getColumnName(c + 1));
        EXPECT_EQ(columns[c].second, header.getColumnWidth(c + 1));
    }
    // A menu row has no editors; a jog command offers 32 jog inputs.
    EXPECT_EQ(nullptr, page->refreshComponentForCell(RowOf(1), 2, false, nullptr));
    // A null existing component asks for a new editor, which the test then owns.
    std::unique_ptr<juce::Component> pin(page->refreshComponentForCell(RowOf(1144), 4, false, nullptr));
    auto* combo = dynamic_cast<Shortcuts::MyInputCombo*>(pin.get());
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(33, combo->getNumItems());
    std::unique_ptr<juce::Component> other(page->refreshComponentForCell(RowOf(201), 4, false, nullptr));
    EXPECT_EQ(9, dynamic_cast<juce::ComboBox*>(other.get())->getNumItems());
}

TEST_F(ShortcutsFixture, CapturedKeyMarksARepeatUntilItNoLongerRepeats)
{
    ASSERT_NE(nullptr, page);
    std::unique_ptr<juce::Component> cell(page->refreshComponentForCell(RowOf(201), 2, false, nullptr));
    auto* code = dynamic_cast<Shortcuts::MyKeyCode*>(cell.get());
    ASSERT_NE(nullptr, code);
    EXPECT_TRUE(code->keyPressed(juce::KeyPress(0x53), code));  // the key "Save" has
    EXPECT_EQ(0x53, Binding(201).key);
    EXPECT_TRUE(Binding(201).keyDuplicate);
    // Only the row that took the key later is marked; the row that had it first stays unmarked.
    EXPECT_FALSE(Binding(200).keyDuplicate);

    // A key is packed with its modifiers in the upper 32 bits and the key code in the lower: Ctrl
    // is 2 and Ctrl with Alt is 6. Moving Save away must also clear the mark on Print's row.
    page->SetKey(RowOf(200), (2LL << 32) | 0x53);  // Save moves to Ctrl+S
    EXPECT_FALSE(Binding(201).keyDuplicate);

    const juce::KeyPress f5(juce::KeyPress::F5Key, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0);
    code->keyPressed(f5, code);
    // The cast through uint32_t keeps a negative key code from filling the modifier half with
    // ones.
    EXPECT_EQ((6LL << 32) | (int64_t) (uint32_t) juce::KeyPress::F5Key, Binding(201).key);
}

TEST_F(ShortcutsFixture, MdiPinAndClearing)
{
    ASSERT_NE(nullptr, page);
    page->SetMdi(RowOf(200), "go");
    page->SetMdi(RowOf(201), "go");
    EXPECT_TRUE(Binding(201).mdiDuplicate);
    page->SetPin(RowOf(201), 0x103);
    EXPECT_EQ(0x103, Binding(201).pin);
    page->ClearRow(RowOf(201));
    EXPECT_EQ(0, Binding(201).key);
    EXPECT_TRUE(Binding(201).mdi.isEmpty());
    EXPECT_EQ(0, Binding(201).pin);
    EXPECT_FALSE(Binding(201).mdiDuplicate);

    std::unique_ptr<juce::Component> cell(page->refreshComponentForCell(RowOf(1144), 4, false, nullptr));
    auto* combo = dynamic_cast<Shortcuts::MyInputCombo*>(cell.get());
    combo->setSelectedId(0x2003, juce::sendNotificationSync);
    EXPECT_EQ(0x2003, Binding(1144).pin);
    // Choosing -1 removes the pin, and the box ends with nothing selected, which JUCE reports as
    // id 0.
    combo->setSelectedId(-1, juce::sendNotificationSync);
    EXPECT_EQ(0, Binding(1144).pin);
    EXPECT_EQ(0, combo->getSelectedId());
}

// Before, a double click on the emergency stop's key, or a key another row
// had, left the stop without a key after OK; and its key given to another
// command only showed the row in colour. Each step is taken or refused with
// its reason, one after the other, as an operator would try them.
TEST_F(ShortcutsFixture, TheEmergencyStopKeepsAKeyAndNoOtherCommandTakesIt)
{
    ASSERT_NE(nullptr, page);
    const int64_t ctrl = 2LL << 32, f12 = juce::KeyPress::F12Key;
    const int estop = CommandId::EmergencyStop;
    // An empty refusal means the step must be accepted; otherwise the text has to occur in the
    // reason. The two keys are the expected state after the step.
    struct Step { const char* what; int id; int64_t key; bool clear; const char* refusal; int64_t estopKey, printKey; };
    // The steps build on each other, so their order matters. Print has to give up F12 before the
    // stop can take it, and Escape is free only once the stop has moved. The last step shows that
    // the guard follows the stop to its new key, and that adding Ctrl does not get past it.
    const Step steps[] = {
        { "Escape to Print", 201, 27, false, "Escape is the emergency stop's key", 27, 0 },
        { "Ctrl+Escape to Print", 201, ctrl + 27, false, "Ctrl+Escape is the emergency stop's key", 27, 0 },
        { "no key for the stop", estop, 0, false, "The emergency stop always has a key: it keeps Escape", 27, 0 },
        { "a double click on the stop's key", estop, 0, true, "The emergency stop always has a key", 27, 0 },
        { "the stop on Save's key", estop, 0x53, false, "is the key of \"Save\"", 27, 0 },
        { "F12 to Print", 201, f12, false, "", 27, f12 },
        { "the stop on Print's F12", estop, f12, false, "is the key of \"Print\"", 27, f12 },
        { "Print freed", 201, 0, true, "", 27, 0 },
        { "the stop on F12", estop, f12, false, "", f12, 0 },
        { "Escape, free now, to Print", 201, 27, false, "", f12, 27 },
        { "Ctrl+F12 to Print", 201, ctrl + f12, false, "is the emergency stop's key (F12)", f12, 27 },
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        if (s.clear) page->ClearRow(RowOf(s.id));
        else page->SetKey(RowOf(s.id), s.key);
        if (*s.refusal == 0) EXPECT_TRUE(page->LastRefusal().isEmpty()) << page->LastRefusal();
        else EXPECT_TRUE(page->LastRefusal().contains(s.refusal)) << page->LastRefusal();
        // Both keys are compared after every step, so a refused step must also leave the bindings
        // as they were.
        EXPECT_EQ(Binding(estop).key, s.estopKey);
        EXPECT_EQ(Binding(201).key, s.printKey);
        EXPECT_FALSE(Binding(estop).keyDuplicate);
    }
}
