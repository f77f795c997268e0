/*
 * Lets the operator edit the interpreter's tool table on a copy. The constructor copies the used
 * tools into list, which the list box shows; selecting a row fills the editors, and Add, Update
 * and Delete change list. Save and Load move list to or from a chosen file and leave the
 * interpreter's table alone. Accept writes list into that table, has the loaded program checked
 * again when a tool changed, and saves the table's own file. The number slider, the rows and the
 * table entries are matched by tool number, not by position.
 */
#include "dialogs/Form_ToolTable.h"
#include "command/dispatch/Command.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/text/InterpText.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MySlider.h"
#include "settings/widgets/MyTextEditor.h"
#include "core/SettingsData.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int maxTool = 300;
// With the terminating zero a name takes commentBytes + 1 = 40 bytes, the size ReadEditorsInto
// passes on.
constexpr int commentBytes = 39;

// Points at the live table, not a copy, so a write through it reaches the interpreter at once.
// Null without an interpreter; callers must test for it.
ToolTable* GlobalTools()
{
    return Interpreter::InterpreterInstance != nullptr ? &Interpreter::InterpreterInstance->setup.tools : nullptr;
}

// NaN is not equal to itself, so without the second test an untouched NaN would count as a change
// and cause a needless recheck at each OK.
bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Whether two entries give a program the same tool; unused entries are alike
// whatever they hold.
bool SameTool(const ToolTableEntry& a, const ToolTableEntry& b)
{
    if (a.number < 0 && b.number < 0) return true;
    // I, J and Q have no editor here, but a list loaded from a file can bring other values for
    // them, so they count as well.
    if (a.number != b.number || !SameNumber(a.D, b.D) || !SameNumber(a.I, b.I) || !SameNumber(a.J, b.J) || a.Q != b.Q)
        return false;
    for (int i = 0; i < AxisVec::Count; ++i)
        if (!SameNumber(a.offset.axis[i], b.offset.axis[i])) return false;
    return std::strncmp(a.comment, b.comment, sizeof a.comment) == 0;
}

// The loaded program was checked against the old table: its preview is built
// again, and one that stopped at a tool the table lacked is checked anew
// (short of loading it again, nothing else would). The store is not read
// from its file, so a typed program stays as typed.
void RecheckProgram()
{
    if (GCode_LoaderInstance != nullptr) GCode_LoaderInstance->Recheck();
}

// The constructor and LoadList walk the tool numbers upwards and so fill the list in order; only
// Add, which appends at the end, needs this.
void SortByNumber(std::vector<ToolTableEntry>& list)
{
    std::sort(list.begin(), list.end(),
              [](const ToolTableEntry& a, const ToolTableEntry& b) { return a.number < b.number; });
}

// The slider comes back without an owner: the caller has to hand it to Own or to an owned array.
MySlider* MakeSlider(const juce::String& caption, double lo, double hi, double interval, double step, double large)
{
    auto* s = new MySlider();
    s->SetRange(lo, hi, interval, step, large, 0.0);
    s->SetCaption(caption);
    s->SetValue(0.0);
    return s;
}

// Returns a string of its own, so a pointer taken from the temporary stays valid until the end of
// the call it is passed to.
std::wstring Wide(const juce::File& file)
{
    return file.getFullPathName().toWideCharPointer();
}
}

Form_ToolTable::MySlider3::MySlider3(const char* const captions[3], MyBaseComp::Listener* l)
{
    static const int xs[3] = {24, 158, 292};
    for (int i = 0; i < 3; ++i)
    {
        sliders[i] = owned.add(MakeSlider(captions[i], -100000, 100000, 0.001, 0.1, 200));
        // The sliders span 44 to 134, 178 to 268 and 312 to 402, which fits the row width of 430
        // the dialog gives them.
        sliders[i]->setBounds(xs[i] + 20, 0, 90, 22);
        sliders[i]->SetListener(l);
        addAndMakeVisible(sliders[i]);
    }
}

Form_ToolTable::Form_ToolTable()
    : DialogFrame("ToolTable", Tr("DlgToolTable/Tool Table"), 590, 30)
{
    // Entries are copied, so edits stay in the dialog until Accept. Only numbers above 0 become
    // rows; without an interpreter the list starts empty.
    if (const ToolTable* tools = GlobalTools())
        for (int n = 0; n <= maxTool; ++n)
            if (const ToolTableEntry* e = tools->GetEntry(n); e != nullptr && e->number > 0) list.push_back(*e);

    const int top = y;
    listBox.setModel(this);
    listBox.setRowHeight(18);
    listBox.setMultipleSelectionEnabled(false);
    listBox.setOutlineThickness(1);
    listBox.setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
    listBox.setBounds(30, top, 120, 291);
    addAndMakeVisible(listBox);

    auto* toolHeading = Own(new MyLabel());
    toolHeading->SetText(Tr("DlgToolTable/Tool"));
    toolHeading->setBounds(160, y, 430, 22);
    addAndMakeVisible(toolHeading);
    y += 22 + rowGap;
    number = Own(MakeSlider(Tr("DlgToolTable/No") + ":", 0, maxTool, 1, 1, maxTool));
    number->preferredWidth = 110;
    AddRow(*number, *number, 210, 0);
    diameter = Own(MakeSlider(Tr("DlgToolTable/Diameter") + ":", 0, 10000, 0.001, 0.1, 50));
    diameter->preferredWidth = 110;
    // AddRow has moved y below the number slider; going back by the row height of 22 puts the
    // diameter beside it, at x 460 instead of 210.
    y -= 22;
    AddRow(*diameter, *diameter, 460);
    name = Own(new MyTextEditor());
    name->SetCaption(Tr("DlgToolTable/Name") + ":");
    // The table keeps 39 bytes of a name; the editor takes no more.
    name->setInputRestrictions(commentBytes);
    name->preferredWidth = 360;
    AddRow(*name, *name, 210);
    auto* offsetHeading = Own(new MyLabel());
    offsetHeading->SetText(Tr("DlgToolTable/Offset"));
    offsetHeading->setBounds(160, y, 430, 22);
    addAndMakeVisible(offsetHeading);
    y += 22 + rowGap;
    static const char* const captions[3][3] = {{"X:", "Y:", "Z:"}, {"A:", "B:", "C:"}, {"U:", "V:", "W:"}};
    for (int r = 0; r < 3; ++r)
    {
        rows[r] = Own(new MySlider3(captions[r], this));
        rows[r]->preferredWidth = 430;
        AddRow(*rows[r], *rows[r], 160);
    }
    // The list box on the left ends at top + 291 whatever the right column's height; the buttons
    // go below the lower of the two.
    y = std::max(y, top + 291 + rowGap);
    addButton = AddButton(Tr("DlgToolTable/Add"), 190);
    updateButton = AddButton(Tr("DlgToolTable/Update"), 270);
    deleteButton = AddButton(Tr("DlgToolTable/Delete"), 350);
    y += 26 + rowGap;
    // Tools whose lines cannot be read are in no row: the operator is told
    // which, and that OK keeps their lines in the file as they are.
    if (const juce::String note = UnreadableToolsText(); note.isNotEmpty())
    {
        unreadableNote = Own(new juce::Label());
        unreadableNote->setText(note, juce::dontSendNotification);
        unreadableNote->setFont(juce::Font(13.0f));
        // Orange reads on the light and the dark themes alike.
        unreadableNote->setColour(juce::Label::textColourId, juce::Colour(0xffff8c1a));
        unreadableNote->setJustificationType(juce::Justification::topLeft);
        const int height = 18 * (juce::StringArray::fromLines(note).size()) + 4;
        unreadableNote->setBounds(30, y, 530, height);
        addAndMakeVisible(unreadableNote);
        y += height + rowGap;
    }
    AddSeparator(560, 30);
    saveButton = AddButton(Tr("DlgPoints/Save ..."), 30);
    loadButton = AddButton(Tr("DlgPoints/Load ..."), 110);
    AddButtonRow(410, 490, false, 0);
    // No row is selected and the number is still 0, so none of the three has anything to act on;
    // selectedRowsChanged enables them later.
    addButton->setEnabled(false);
    updateButton->setEnabled(false);
    deleteButton->setEnabled(false);
}

juce::String Form_ToolTable::UnreadableToolsText()
{
    const ToolTable* tools = GlobalTools();
    return tools != nullptr ? LinesNotUsedText(*tools) : juce::String();
}

juce::String Form_ToolTable::LinesNotUsedText(const ToolTable& tools)
{
    // The file's raw bytes, which need not be UTF-8.
    const auto shown = [](const std::string& text) {
        const std::string s = ShortLineText(text);
        return InterpText::BytesToString(s.data(), static_cast<int>(s.size()), InterpText::programCodePage);
    };
    juce::StringArray lines;
    for (int n = 0; n <= maxTool; ++n)
        if (const KeptTableLines::Line* l = tools.Unreadable(n))
            lines.add(Tr("DlgToolTable/Tool") + " " + juce::String(n) + ": " + Tr("DlgToolTable/line") + " "
                      + juce::String(l->number) + " " + Tr("DlgToolTable/can not be read (kept in the file)") + ": "
                      + shown(l->text));
    // A tool whose value a later line replaced must not change unnoticed.
    for (const KeptTableLines::Line& l : tools.Kept().All())
        if (l.supersededEntry >= 0)
            lines.add(Tr("DlgToolTable/Tool") + " " + juce::String(l.supersededEntry) + ": " + Tr("DlgToolTable/line")
                      + " " + juce::String(l.number) + " " + Tr("DlgToolTable/is not used: defined again on line") + " "
                      + juce::String(l.laterNumber) + " " + Tr("DlgToolTable/(kept in the file)") + ": "
                      + shown(l.text));
    return lines.joinIntoString("\n");
}

Form_ToolTable::~Form_ToolTable()
{
    // The list box is a member and outlives this destructor's body; detaching it first keeps it
    // from calling back into a dialog that is being destroyed.
    listBox.setModel(nullptr);
}

int Form_ToolTable::getNumRows()
{
    return static_cast<int>(list.size());
}

void Form_ToolTable::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
    {
        g.setColour(juce::Colour(0xff00bfff));
        g.fillRect(juce::Rectangle<int>(0, 0, width, height).reduced(2));
    }
    // The list box can ask for a row the list no longer has, for instance after an erase and
    // before updateContent; this text is drawn instead of reading past the end.
    juce::String text = "???";
    if (row >= 0 && row < getNumRows())
    {
        const ToolTableEntry& e = list[static_cast<size_t>(row)];
        // strnlen stops at the end of the array, so a name that fills it without a terminating
        // zero is still read within bounds.
        text = juce::String(e.number) + " : " +
               InterpText::BytesToString(e.comment, static_cast<int>(strnlen(e.comment, sizeof e.comment)),
                                         InterpText::programCodePage);
    }
    g.setColour(juce::Colours::black);
    g.setFont(juce::Font(14.0f));
    g.drawText(text, 6, 0, width - 6, height, juce::Justification::centredLeft, true);
}

// Gives the row of a tool number, or -1 when the list lacks it. Rows shift with each Add and
// Delete, so look the row up again rather than keep it.
int Form_ToolTable::RowOf(int toolNumber) const
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].number == toolNumber) return static_cast<int>(i);
    return -1;
}

int Form_ToolTable::SliderNumber() const
{
    // Rounds to the nearest whole number: a slider value of 6.9999 means tool 7, where a plain
    // cast would give 6.
    return static_cast<int>(std::lround(number->GetValue()));
}

// Brings editors and buttons in line with the selection. The list box calls it, and the dialog
// itself calls it with -1 for no selection. Update and Delete need a row; Add needs the opposite,
// and a number from 1 to 300.
void Form_ToolTable::selectedRowsChanged(int row)
{
    const bool have = row >= 0 && row < getNumRows();
    // Should setting the number report back to OnDoubleChanged, that finds this row already
    // selected, and selecting it again does nothing, so the two do not call each other endlessly.
    FillEditorsFrom(have ? &list[static_cast<size_t>(row)] : nullptr);
    updateButton->setEnabled(have);
    deleteButton->setEnabled(have);
    const int n = SliderNumber();
    addButton->setEnabled(!have && n > 0 && n <= maxTool);
}

// Null clears the editors but leaves the number alone, so a free number the operator just entered
// stays there for Add.
void Form_ToolTable::FillEditorsFrom(const ToolTableEntry* e)
{
    if (e != nullptr) number->SetValue(e->number);
    diameter->SetValue(e != nullptr ? e->D : 0.0);
    name->SetText(e != nullptr ? InterpText::BytesToString(e->comment, static_cast<int>(strnlen(e->comment, 40)),
                                                           InterpText::programCodePage)
                               : juce::String());
    for (int a = 0; a < 9; ++a)
    {
        const double v = e != nullptr ? e->offset.Get(a) : 0.0;
        // An axis without a set value is shown as 0.
        GetOffset(a).SetValue(AxisVec::IsSetValue(v) ? v : 0.0);
    }
}

// Leaves the number, I, J and Q of the entry as they are; the caller sets the number of a new
// tool.
void Form_ToolTable::ReadEditorsInto(ToolTableEntry& e) const
{
    e.D = diameter->GetValue();
    InterpText::StringToBytes(name->getText(), e.comment, commentBytes + 1, InterpText::programCodePage);
    // Three sliders to a row: axis 5 is slider 5 % 3 = 2 of row 5 / 3 = 1, the one captioned "C:".
    // All nine axes get a number, also those shown as 0 because they were not set.
    for (int a = 0; a < 9; ++a) e.offset.axis[a] = rows[a / 3]->GetSlider(a % 3)->GetValue();
}

void Form_ToolTable::OnDoubleChanged(MyBaseComp* source, double)
{
    // The offset sliders report here too; their values are only read on Add or Update.
    if (source != static_cast<MyBaseComp*>(number)) return;
    const int n = SliderNumber();
    const int row = n >= 1 && n <= maxTool ? RowOf(n) : -1;
    if (row >= 0)
    {
        // With tools 2 and 7 in the list, entering 7 selects row 1, which fills the editors.
        // Entering 5 finds no row, so the code below clears the editors and enables Add.
        listBox.selectRow(row);
        return;
    }
    listBox.deselectAllRows();
    // deselectAllRows notifies only when a row was selected; going from one free number to another
    // needs this direct call to set the Add button.
    selectedRowsChanged(-1);
}

void Form_ToolTable::Add()
{
    const int n = SliderNumber();
    // The button can be enabled for a number that already has a row, for example when LoadList has
    // just brought that tool in. This test keeps a number from entering the list twice.
    if (n < 1 || n > maxTool || RowOf(n) >= 0)
    {
        addButton->setEnabled(false);
        return;
    }
    ToolTableEntry e{};
    e.number = n;
    ReadEditorsInto(e);
    list.push_back(e);
    SortByNumber(list);
    listBox.updateContent();
    // Sorting may have moved the new entry: tool 4 added to 2 and 7 is appended as row 2 and ends
    // up as row 1. The list box must know the new row count before it can select the row.
    listBox.selectRow(RowOf(n));
}

// Goes by the number slider, not by the selected row, and changes only the dialog's copy.
void Form_ToolTable::Update()
{
    const int n = SliderNumber();
    const int row = n >= 1 && n <= maxTool ? RowOf(n) : -1;
    if (row < 0) return;
    // I, J and Q are not shown here; an edit keeps them.
    ReadEditorsInto(list[static_cast<size_t>(row)]);
    listBox.repaintRow(row);
    listBox.selectRow(row);
}

void Form_ToolTable::Delete()
{
    const int row = listBox.getSelectedRow();
    if (row < 0 || row >= getNumRows()) return;
    list.erase(list.begin() + row);
    listBox.updateContent();
    // The list box keeps a selection by index, so after an erase the same index would stand for
    // the next tool.
    listBox.deselectAllRows();
    selectedRowsChanged(-1);
}

bool Form_ToolTable::SaveList(const juce::File& file) const
{
    ToolTable table;
    table.Load(Wide(file).c_str());    // takes the path; old contents are replaced below
    // Each entry is first marked unused with number -1; otherwise a tool the file already had and
    // the list lacks would be saved along with the list.
    for (int n = 0; n < ToolTable::toolCount; ++n)
    {
        ToolTableEntry* e = table.GetEntry(n);
        e->number = -1;
        e->offset.Clear();
        e->D = e->I = e->J = 0.0;
        e->Q = 0;
        e->comment[0] = 0;
    }
    for (const ToolTableEntry& t : list) *table.GetEntry(t.number) = t;
    return table.Save();
}

bool Form_ToolTable::LoadList(const juce::File& file)
{
    ToolTable table;
    // The file is read into a local table, so a failed load returns with the list and the earlier
    // notes untouched.
    if (table.Load(Wide(file).c_str()) < 0) return false;
    // The notes are taken now because the table that holds the lines ends with this method;
    // ChooseFile shows them afterwards.
    loadNotes = LinesNotUsedText(table);
    list.clear();
    for (int n = 1; n <= maxTool; ++n)
        if (const ToolTableEntry* e = table.GetEntry(n); e->number > 0) list.push_back(*e);
    listBox.updateContent();
    listBox.deselectAllRows();
    selectedRowsChanged(-1);
    return true;
}

void Form_ToolTable::ChooseFile(bool save)
{
    // Only saving is refused while the machine is busy; loading changes nothing but the dialog's
    // list, and Accept makes its own check.
    if (save && RefusalWhileRunning().isNotEmpty())
    {
        ShowRefusal(RefusalWhileRunning());
        return;
    }
    const bool native = SettingsDataInstance.displayDialogNative != 0;
    // launchAsync returns at once, so the chooser is held in a member to stay alive until the
    // operator answers.
    chooser = std::make_unique<juce::FileChooser>(save ? "Save" : "Open", juce::File(), "*.tbl;*.txt", native);
    const int flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                           : juce::FileBrowserComponent::openMode;
    juce::Component::SafePointer<Form_ToolTable> self(this);
    chooser->launchAsync(flags | juce::FileBrowserComponent::canSelectFiles, [self, save](const juce::FileChooser& fc) {
        // The dialog may be gone by the time the answer comes, and a cancelled chooser gives an
        // empty file.
        if (self == nullptr || fc.getResult() == juce::File()) return;
        // The machine may have started while the file was being chosen.
        if (save && RefusalWhileRunning().isNotEmpty())
        {
            self->ShowRefusal(RefusalWhileRunning());
            return;
        }
        const bool ok = save ? self->SaveList(fc.getResult()) : self->LoadList(fc.getResult());
        if (!ok)
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, self->getName(),
                                                   Tr("The file could not be ") + (save ? Tr("written") : Tr("read")) +
                                                       ": " + fc.getResult().getFullPathName());
        else if (!save && self->GetLoadNotes().isNotEmpty())
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, self->getName(),
                                                   Tr("Lines of the file that are not used") + " ("
                                                       + fc.getResult().getFullPathName() + "):\n"
                                                       + self->GetLoadNotes());
    });
}

void Form_ToolTable::ShowRefusal(const juce::String& text)
{
    // The text is kept even when the dialog is not on screen and no box appears.
    lastRefusal = text;
    if (isShowing()) juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, getName(), text);
}

void Form_ToolTable::OtherButtonClicked(juce::Button* button)
{
    if (button == addButton) Add();
    else if (button == updateButton) Update();
    else if (button == deleteButton) Delete();
    else if (button == saveButton) ChooseFile(true);
    else if (button == loadButton) ChooseFile(false);
}

juce::String Form_ToolTable::RefusalWhileRunning()
{
    // The running program reads the table between its lines; the edits stay
    // in the dialog until the machine stops.
    return Command::IsMachineBusy() ? Tr("The tool table can not be changed while the machine is running.")
                                    : juce::String();
}

// Checks everything that can refuse before it touches the table. Each number from 1 to 300 then
// takes its row's entry, or becomes unused when it has no row. A returned text says what went
// wrong; an empty one means success.
juce::String Form_ToolTable::Accept()
{
    const juce::String refused = RefusalWhileRunning();
    if (refused.isNotEmpty()) return refused;
    ToolTable* tools = GlobalTools();
    if (tools == nullptr) return Tr("No interpreter is running");
    bool changed = false;
    for (int n = 1; n <= maxTool; ++n)
    {
        ToolTableEntry* e = tools->GetEntry(n);
        // This has to be a copy, since the entry is overwritten before the two are compared.
        const ToolTableEntry before = *e;
        const int row = RowOf(n);
        if (row >= 0)
            *e = list[static_cast<size_t>(row)];
        else
        {
            e->number = -1;
            e->offset.Clear();
            e->D = e->I = e->J = 0.0;
            e->Q = 0;
            e->comment[0] = 0;
        }
        changed = changed || !SameTool(before, *e);
    }
    // The table in memory is the one programs use, written or not.
    if (changed) RecheckProgram();
    // Without a file name there is nothing to write to and the edits live in memory only. When
    // writing fails, the table in memory still keeps the new values.
    if (tools->GetFileName()[0] != 0 && !tools->Save())
        return Tr("The tool table could not be written") + ": " + juce::String(tools->GetFileName());
    return {};
}
