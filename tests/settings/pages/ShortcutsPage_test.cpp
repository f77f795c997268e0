// The shortcuts page over the dialog's binding rows.
#include "PageTestSupport.h"
#include "SettingsTestSupport.h"
#include "settings/pages/Form_Settings_UserInterfaceShortcuts.h"

using namespace page_test;
using Shortcuts = Form_Settings_UserInterfaceShortcuts;

namespace
{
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
        table.Add(200, "Machine/Save", "Save", 0x53);
        table.Add(201, "Machine/Print", "Print");
        table.Add(1144, "Machine/Jog/Jog Axis X-", "Jog Axis X-");
        CommandBindingTableInstance = &table;
        host = std::make_unique<PageHost>(copy, "024 User interface: Shortcuts");
        page = dynamic_cast<Shortcuts*>(host->Page());
    }
    void TearDown() override
    {
        host.reset();
        CommandBindingTableInstance = nullptr;
    }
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
        EXPECT_EQ(juce::String(columns[c].first), header.getColumnName(c + 1));
        EXPECT_EQ(columns[c].second, header.getColumnWidth(c + 1));
    }
    // A menu row has no editors; a jog command offers 32 jog inputs.
    EXPECT_EQ(nullptr, page->refreshComponentForCell(RowOf(1), 2, false, nullptr));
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
    EXPECT_FALSE(Binding(200).keyDuplicate);

    page->SetKey(RowOf(200), (2LL << 32) | 0x53);  // Save moves to Ctrl+S
    EXPECT_FALSE(Binding(201).keyDuplicate);

    const juce::KeyPress f5(juce::KeyPress::F5Key, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0);
    code->keyPressed(f5, code);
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
    combo->setSelectedId(-1, juce::sendNotificationSync);
    EXPECT_EQ(0, Binding(1144).pin);
    EXPECT_EQ(0, combo->getSelectedId());
}
