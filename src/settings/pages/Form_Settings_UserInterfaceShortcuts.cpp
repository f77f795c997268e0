/*
 * Shows the dialog's key bindings in a table where a command's key, MDI text and pin can be edited
 * in place. The table asks the page for cell editors, and these call SetKey, SetMdi, SetPin or
 * ClearRow, which write to the dialog's rows and end in Changed. Changed corrects the duplicate
 * marks and has the table load its editors again, so the cells follow the stored rows. Duplicates
 * are allowed and coloured, except that a key clashing with the emergency stop's is refused.
 */
#include "settings/pages/Form_Settings_UserInterfaceShortcuts.h"
#include "core/CommandIds.h"
#include "core/KeysLine.h"
#include "core/TextUtil.h"
#include "settings/Form_Settings.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_UserInterfaceShortcuts> registration("024 User interface: Shortcuts");


// Draws the line at a cell's right edge. The key editor needs it as well as paintCell, because it
// lies over the cell.
void PaintSeparator(juce::Graphics& g, int width, int height)
{
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(width - 1, 0, 1, height);
}
}

// ---- cell editors -------------------------------------------------------

Form_Settings_UserInterfaceShortcuts::MyKeyCode::MyKeyCode(Form_Settings_UserInterfaceShortcuts& p) : page(p)
{
    setFont(juce::Font(13.5f));
    const juce::Colour clear = juce::Colours::white.withAlpha(0.0f);
    setColour(juce::TextEditor::backgroundColourId, clear);
    setColour(juce::TextEditor::highlightColourId, clear);
    setColour(juce::TextEditor::outlineColourId, clear);
    setColour(juce::TextEditor::focusedOutlineColourId, clear);
    setColour(juce::TextEditor::textColourId, juce::Colours::black);
    setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    // The editor listens to itself because JUCE asks key listeners before the component's own key
    // handling; a captured key is thus taken before the text editor can act on it.
    addKeyListener(this);
}

Form_Settings_UserInterfaceShortcuts::MyKeyCode::~MyKeyCode()
{
    removeKeyListener(this);
}

// Runs for new and reused editors alike, so whatever depends on the cell is set here. Column 2
// captures key presses and is read-only as text; column 3 is ordinary text entry.
void Form_Settings_UserInterfaceShortcuts::MyKeyCode::Setup(int r, int c)
{
    row = r;
    column = c;
    capture = c == 2;
    setReadOnly(capture);
    const KeyBindingRow* b = page.Row(r);
    setText(b == nullptr ? juce::String()
                         : (capture ? juce::String(TextUtil::KeyPressToText(b->key)) : b->mdi),
            false);
}

bool Form_Settings_UserInterfaceShortcuts::MyKeyCode::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // In the MDI column the key is passed on, so that typing works.
    if (!capture) return false;
    const auto m = key.getModifiers();
    const int64_t flags = (m.isShiftDown() ? 1 : 0) | (m.isCtrlDown() ? 2 : 0) | (m.isAltDown() ? 4 : 0);
    // The modifiers go above bit 31 and the key code below: Shift and Ctrl with code 65 give flags
    // 3 and the value 12884901953. The cast to uint32_t keeps a negative key code from spilling
    // into the flag bits.
    page.SetKey(row, (flags << 32) | (int64_t) (uint32_t) key.getKeyCode());
    return true;  // no key reaches the editor or the dialog
}

void Form_Settings_UserInterfaceShortcuts::MyKeyCode::mouseDown(const juce::MouseEvent& e)
{
    // The editor covers the cell and receives the click, so the row has to be selected from here.
    page.table.selectRowsBasedOnModifierKeys(row, e.mods, false);
    juce::TextEditor::mouseDown(e);
}

void Form_Settings_UserInterfaceShortcuts::MyKeyCode::mouseDoubleClick(const juce::MouseEvent& e)
{
    // In the key column a double click clears the whole row, MDI text and pin included; in the MDI
    // column it keeps its usual meaning in a text editor.
    if (capture && page.Row(row) != nullptr) page.ClearRow(row);
    else juce::TextEditor::mouseDoubleClick(e);
}

void Form_Settings_UserInterfaceShortcuts::MyKeyCode::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    // The MDI text is stored when the editor loses focus, so the duplicate search and the table
    // refresh do not run at each keystroke.
    if (!capture) page.SetMdi(row, getText());
}

void Form_Settings_UserInterfaceShortcuts::MyKeyCode::paintOverChildren(juce::Graphics& g)
{
    PaintSeparator(g, getWidth(), getHeight());
}

Form_Settings_UserInterfaceShortcuts::MyInputCombo::MyInputCombo(Form_Settings_UserInterfaceShortcuts& p) : page(p)
{
    const juce::Colour clear = juce::Colours::white.withAlpha(0.0f);
    setColour(juce::ComboBox::backgroundColourId, clear);
    setColour(juce::ComboBox::outlineColourId, clear);
    setColour(juce::ComboBox::textColourId, juce::Colours::black);
    setColour(juce::ComboBox::arrowColourId, juce::Colour(0xFFD3D3D3));
    setWantsKeyboardFocus(false);
    addListener(this);
}

void Form_Settings_UserInterfaceShortcuts::MyInputCombo::Setup(int r, int c)
{
    row = r;
    column = c;
    // A reused combo still holds another row's items. They are removed without a notification,
    // which would otherwise reach comboBoxChanged and could alter the row.
    clear(juce::dontSendNotification);
    const KeyBindingRow* b = page.Row(r);
    if (b == nullptr) return;
    addItem("---", -1);
    // Held jog commands get four groups of eight ids, where "Jog 3+A1" is 0x4003; other commands
    // get 0x101 to 0x108.
    if (CommandId::IsHeldJog(b->id))
    {
        const std::pair<int, const char*> groups[] = { { 0x1000, "" }, { 0x2000, "+S" }, { 0x4000, "+A1" },
                                                       { 0x8000, "+A2" } };
        for (const auto& grp : groups)
        {
            if (grp.first != 0x1000) addSeparator();
            for (int n = 1; n <= 8; ++n) addItem("Jog " + juce::String(n) + grp.second, grp.first + n);
        }
    }
    else
        for (int n = 1; n <= 8; ++n) addItem("Input " + juce::String(n), 0x100 + n);
    // Both 0 and -1 mean no pin and leave the combo blank. "---" is an item for clearing the pin,
    // not a state that is shown.
    setSelectedId(b->pin == 0 || b->pin == -1 ? 0 : b->pin, juce::dontSendNotification);
}

void Form_Settings_UserInterfaceShortcuts::MyInputCombo::comboBoxChanged(juce::ComboBox*)
{
    const int id = getSelectedId();
    if (id == -1)
    {
        page.SetPin(row, 0);
        // Returns the combo to blank after "---", matching the stored 0. Id 0 itself is ignored
        // below, so a blank combo stores nothing.
        setSelectedId(0, juce::dontSendNotification);
    }
    else if (id != 0)
        page.SetPin(row, id);
}

// ---- page ---------------------------------------------------------------

Form_Settings_UserInterfaceShortcuts::Form_Settings_UserInterfaceShortcuts(Form_Settings* owner)
    : Form_SettingsBase(owner, "Shortcuts")
{
    heading.SetText("Keyboard Shortcuts");
    addAndMakeVisible(heading);
    table.setBounds(50, 0, 500, 300);
    table.setModel(this);
    table.setOutlineThickness(1);
    table.setColour(juce::ListBox::outlineColourId, juce::Colour(0xFF808080));
    table.setMultipleSelectionEnabled(false);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::appearsOnColumnMenu;
    const std::pair<const char*, int> columns[] = { { "Action", 215 }, { "Code", 95 }, { "MDI", 95 }, { "Pin", 75 } };
    int id = 1;
    // Columns get ids 1 to 4 in this order, and the paint and editor code compares against those
    // numbers. Equal minimum and maximum widths keep a column from being resized.
    for (const auto& c : columns)
        table.getHeader().addColumn(c.first, id++, c.second, c.second, c.second, flags);
    addAndMakeVisible(table);
}

Form_Settings_UserInterfaceShortcuts::~Form_Settings_UserInterfaceShortcuts()
{
    // The page is the table's model, so it is detached before the members are destroyed and the
    // table cannot call a half-destroyed page.
    table.setModel(nullptr);
}

// Rows belong to the dialog and the page keeps no copies, so an edit through this pointer changes
// the dialog's binding directly.
KeyBindingRow* Form_Settings_UserInterfaceShortcuts::Row(int row) const
{
    return dialog != nullptr ? dialog->GetBinding(row) : nullptr;
}

int Form_Settings_UserInterfaceShortcuts::getNumRows()
{
    return dialog != nullptr ? dialog->GetBindingCount() : 0;
}

void Form_Settings_UserInterfaceShortcuts::resized()
{
    const int w = getWidth(), h = getHeight();
    title.setBounds(150, 15, w - 170, 22);
    int y = 48;
    heading.setBounds(150, y, w - 170, juce::jmax(0, juce::jmin(heading.preferredHeight, h - y)));
    y = heading.getBottom() + 11;
    table.setBounds(50, y, 500, juce::jmax(0, h - 20 - y));
}

void Form_Settings_UserInterfaceShortcuts::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    const KeyBindingRow* b = Row(row);
    // The duplicate colour is tested first, so a marked row stays recognisable while it is
    // selected.
    if (b != nullptr && (b->keyDuplicate || b->mdiDuplicate || b->pinDuplicate)) g.fillAll(juce::Colour(0xFFFFA07A));
    else if (selected) g.fillAll(juce::Colour(0xFFADD8E6));
    else if (row % 2 == 1) g.fillAll(juce::Colour(0xFFEEEEEE));
}

void Form_Settings_UserInterfaceShortcuts::paintCell(juce::Graphics& g, int row, int column, int width, int height,
                                                     bool)
{
    const KeyBindingRow* b = Row(row);
    if (b == nullptr) return;
    g.setColour(juce::Colours::black);
    juce::String text;
    int x = 2;
    if (column == 1)
    {
        text = b->text;
        // The action text is indented by 6 pixels per segment: 2 segments start at x = 14.
        x = 6 * b->segments + 2;
        g.setFont(b->depth >= 2 ? juce::Font(15.5f, juce::Font::bold)
                                : juce::Font(13.5f, b->depth == 1 ? juce::Font::bold : juce::Font::plain));
    }
    else
    {
        g.setFont(juce::Font(13.5f));
        if (column == 2) text = TextUtil::KeyPressToText(b->key);
        else if (column == 3) text = b->mdi;
    }
    g.drawText(text, x, 0, width - x, height, juce::Justification::centredLeft, true);
    PaintSeparator(g, width, height);
}

juce::Component* Form_Settings_UserInterfaceShortcuts::refreshComponentForCell(int row, int column, bool,
                                                                               juce::Component* existing)
{
    // JUCE hands over the cell's current component and expects either that one back or a
    // replacement, with the old one deleted here. The action column and rows with a depth above 0
    // have no editor.
    const KeyBindingRow* b = Row(row);
    if (column == 1 || b == nullptr || b->depth > 0)
    {
        delete existing;
        return nullptr;
    }
    if (column == 4)
    {
        // The component passed in may be of the other editor type or null; in both cases the cast
        // gives null and a new combo is made.
        auto* combo = dynamic_cast<MyInputCombo*>(existing);
        if (combo == nullptr)
        {
            delete existing;
            combo = new MyInputCombo(*this);
        }
        combo->Setup(row, column);
        return combo;
    }
    auto* editor = dynamic_cast<MyKeyCode*>(existing);
    if (editor == nullptr)
    {
        delete existing;
        editor = new MyKeyCode(*this);
    }
    editor->Setup(row, column);
    return editor;
}

void Form_Settings_UserInterfaceShortcuts::Changed(int row)
{
    // The marks come first, because the repaint below reads them.
    RecheckMarks();
    table.updateContent();
    table.repaintRow(row);
    table.repaint();
}

void Form_Settings_UserInterfaceShortcuts::RecheckMarks()
{
    // A mark stands only while its value still repeats another row's; the
    // row it repeated may have changed since.
    const int n = getNumRows();
    for (int i = 0; i < n; ++i)
    {
        KeyBindingRow* a = Row(i);
        bool key = false, mdi = false, pin = false;
        for (int j = 0; j < n; ++j)
        {
            const KeyBindingRow* b = Row(j);
            if (j == i || b == nullptr) continue;
            // Unset values do not count as repeats: key 0, empty MDI text and pins of 0 or less.
            key = key || (a->key != 0 && b->key == a->key);
            mdi = mdi || (a->mdi.isNotEmpty() && b->mdi == a->mdi);
            pin = pin || (a->pin > 0 && b->pin == a->pin);
        }
        // Marks are removed here but not set; the setters do that for the row being edited. If row
        // 7 was given row 3's key, row 7 is marked, and giving row 3 another key clears that mark.
        a->keyDuplicate = a->keyDuplicate && key;
        a->mdiDuplicate = a->mdiDuplicate && mdi;
        a->pinDuplicate = a->pinDuplicate && pin;
    }
}

KeyBindingRow* Form_Settings_UserInterfaceShortcuts::EmergencyStopRow()
{
    for (int i = 0; i < getNumRows(); ++i)
        if (KeyBindingRow* r = Row(i); r != nullptr && r->id == CommandId::EmergencyStop) return r;
    return nullptr;
}

// Returns the reason for a refusal, or an empty string if the row may take the key. Without an
// emergency stop row nothing is refused.
juce::String Form_Settings_UserInterfaceShortcuts::WhyNotKey(int row, int64_t value)
{
    // The emergency stop always has a key, and no other command takes it
    // (nor the same key with more modifiers held: a jog key's Ctrl).
    const KeyBindingRow* estop = EmergencyStopRow();
    const KeyBindingRow* r = Row(row);
    if (estop == nullptr || r == nullptr) return {};
    const auto text = [](int64_t key) { return juce::String(TextUtil::KeyPressToText(key)); };
    if (r == estop)
    {
        if (value == 0)
            return "The emergency stop always has a key: it keeps " + text(estop->key) + ". Give it another key instead.";
        // The emergency stop's new key is compared with the keys of the other commands, which must
        // not already use it, alone or with more modifiers.
        for (int j = 0; j < getNumRows(); ++j)
            if (const KeyBindingRow* other = Row(j); j != row && other != nullptr && other->key != 0
                && KeysLine::SameKeyWithMoreModifiers(value, other->key))
                return text(other->key) + " is the key of \"" + other->text + "\". Give that command another key "
                       "first; the emergency stop keeps " + text(estop->key) + ".";
        return {};
    }
    // The roles are swapped here: the emergency stop's key is the base, and the key wanted for
    // this row must not be that key with more modifiers.
    if (KeysLine::SameKeyWithMoreModifiers(estop->key, value))
        return text(value) + " is the emergency stop's key (" + text(estop->key)
               + ") and is not given to another command. Give the emergency stop another key first to use it here.";
    return {};
}

void Form_Settings_UserInterfaceShortcuts::Refuse(const juce::String& why)
{
    // The reason is kept even when the page is not on screen and no message box appears.
    lastRefusal = why;
    if (isShowing())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Keyboard Shortcuts", why);
}

void Form_Settings_UserInterfaceShortcuts::SetKey(int row, int64_t value)
{
    KeyBindingRow* r = Row(row);
    if (r == nullptr || r->text.startsWith("@")) return;
    lastRefusal.clear();
    if (const juce::String why = WhyNotKey(row, value); why.isNotEmpty())
    {
        Refuse(why);
        // The stored key is unchanged, and the refresh makes the cell show it again.
        Changed(row);
        return;
    }
    bool duplicate = false;
    // Another command's key is accepted but marked. Only the row being edited gets the mark, not
    // the one that had the key first.
    for (int j = 0; j < getNumRows(); ++j)
        duplicate = duplicate || (j != row && value != 0 && Row(j)->key == value);
    r->key = value;
    r->keyDuplicate = duplicate;
    Changed(row);
}

void Form_Settings_UserInterfaceShortcuts::SetMdi(int row, const juce::String& text)
{
    KeyBindingRow* r = Row(row);
    if (r == nullptr || r->text.startsWith("@")) return;
    bool duplicate = false;
    for (int j = 0; j < getNumRows(); ++j)
        duplicate = duplicate || (j != row && text.isNotEmpty() && Row(j)->mdi == text);
    r->mdi = text;
    r->mdiDuplicate = duplicate;
    Changed(row);
}

void Form_Settings_UserInterfaceShortcuts::SetPin(int row, int pin)
{
    KeyBindingRow* r = Row(row);
    if (r == nullptr) return;
    // Clearing comes before the "@" test, so a pin can be removed from such a row but not given to
    // it.
    if (pin == 0)
    {
        r->pin = 0;
        r->pinDuplicate = false;
        Changed(row);
        return;
    }
    if (r->text.startsWith("@")) return;
    bool duplicate = false;
    for (int j = 0; j < getNumRows(); ++j)
        duplicate = duplicate || (j != row && Row(j)->pin == pin);
    r->pin = pin;
    r->pinDuplicate = duplicate;
    Changed(row);
}

void Form_Settings_UserInterfaceShortcuts::ClearRow(int row)
{
    KeyBindingRow* r = Row(row);
    if (r == nullptr) return;
    lastRefusal.clear();
    // The emergency stop keeps its key and the refusal is reported, but its MDI text and pin are
    // still cleared below.
    if (const juce::String why = WhyNotKey(row, 0); why.isNotEmpty()) Refuse(why);
    else r->key = 0;
    r->mdi.clear();
    r->pin = 0;
    r->mdiDuplicate = r->pinDuplicate = false;
    // A key that was kept may still repeat another row's, so its mark stays for Changed to check;
    // a cleared key loses its mark.
    r->keyDuplicate = r->keyDuplicate && r->key != 0;
    Changed(row);
}
