/*
 * Collects pairs of source and destination points and fits a transformation to them on OK. The
 * list of pairs is the single store: buttons, cell edits and file loading change it and then call
 * Refresh, and the table reads its texts back from it through CellText. The pairs hold numbers in
 * the units the display shows; Accept converts them to millimetres just before the fit. Saving and
 * loading run after an asynchronous file dialog that may outlast the form.
 */
#include "dialogs/Form_DlgPoints.h"
#include "core/FileUtil.h"
#include "core/Units.h"
#include "dialogs/TransformAccess.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/WidgetTheme.h"
#include "core/Point3.h"
#include "core/SettingsData.h"
#include <cstdio>
#include <cstdlib>

namespace
{
// Converts a position to the units the form shows, so it can be stored in a pair beside typed
// numbers.
AxisVec Display(const AxisVec& v)
{
    AxisVec shown;
    shown.CopyToInch(v, DialogFrame::InchMode());
    return shown;
}

MyComboBox* MakeSelector()
{
    auto* box = new MyComboBox();
    // The item ids are the values FillPair compares with, so the order in the list may change but
    // the ids may not.
    box->addItem("---", Form_DlgPoints::Keep);
    box->addItem(DialogFrame::Tr("DlgPoints/Zero"), Form_DlgPoints::Zero);
    box->addItem(DialogFrame::Tr("DlgPoints/G-Code Line"), Form_DlgPoints::GCodeLine);
    box->addItem(DialogFrame::Tr("DlgPoints/Position"), Form_DlgPoints::Position);
    box->addItem(DialogFrame::Tr("DlgPoints/Camera"), Form_DlgPoints::Camera);
    box->SetSelectedId(Form_DlgPoints::Keep);
    box->preferredWidth = 150;
    box->preferredHeight = 26;
    return box;
}
}

Form_DlgPoints::EditableTextCustomComponent::EditableTextCustomComponent(Form_DlgPoints& o)
    : owner(o)
{
    // A double click opens the editor, leaving the single click free for selecting; losing the
    // focus keeps the typed text.
    setEditable(false, true, false);
    setJustificationType(juce::Justification::centred);
    setColour(juce::Label::textColourId, juce::Colours::black);
}

void Form_DlgPoints::EditableTextCustomComponent::mouseDown(const juce::MouseEvent& event)
{
    // The label covers its cell and takes the click, so the row must be selected from here or
    // Update and Delete would have no row to work on.
    owner.table.selectRowsBasedOnModifierKeys(row, event.mods, false);
    juce::Label::mouseDown(event);
}

void Form_DlgPoints::EditableTextCustomComponent::textWasEdited()
{
    owner.SetCellValue(row, column, getText());
}

void Form_DlgPoints::EditableTextCustomComponent::SetCell(int r, int c)
{
    row = r;
    column = c;
    // Filling the cell must not count as an edit, so no notification is sent.
    setText(owner.CellText(r, c), juce::dontSendNotification);
}

Form_DlgPoints::Form_DlgPoints()
    : DialogFrame("Points", Tr("DlgPoints/Points"), 460, 30)
{
    for (auto [key, x] : {std::pair<const char*, int>{"DlgPoints/Source", 30}, {"DlgPoints/Destination", 216}})
    {
        auto* label = Own(new MyLabel());
        label->SetText(Tr(key));
        label->setColour(juce::Label::textColourId, WidgetTheme::LabelText());
        label->setBounds(x, y, 100, 22);
        addAndMakeVisible(label);
    }
    y += 22 + rowGap;
    sourceBox = Own(MakeSelector());
    destinationBox = Own(MakeSelector());
    AddRow(*destinationBox, *destinationBox, 216);
    // AddRow has moved y below the destination box; going back by its height of 26 and the gap
    // puts the source box on the same row.
    y -= 26 + rowGap;
    AddRow(*sourceBox, *sourceBox, 30);
    addButton = AddButton(Tr("DlgPoints/Add"), 30);
    updateButton = AddButton(Tr("DlgPoints/Update"), 110);
    deleteButton = AddButton(Tr("DlgPoints/Delete"), 190);
    y += 26 + rowGap;
    table.setModel(this);
    static const char* const titles[4] = {"X", "Y", "X", "Y"};
    // JUCE reserves column id 0, so ids run from 1 to 4 and the cell methods subtract 1 to reach a
    // field. Four columns of 93 take 372 of the table's 397 pixels.
    for (int c = 1; c <= 4; ++c)
        table.getHeader().addColumn(titles[c - 1], c, 93, 93, 93, juce::TableHeaderComponent::notResizable);
    table.setOutlineThickness(1);
    table.setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
    table.setBounds(30, y, 397, 200);
    addAndMakeVisible(table);
    y += 200 + rowGap;
    AddSeparator(397, 30);
    saveButton = AddButton(Tr("DlgPoints/Save ..."), 30);
    loadButton = AddButton(Tr("DlgPoints/Load ..."), 110);
    AddButtonRow(280, 360, false, 0);
}

Form_DlgPoints::~Form_DlgPoints()
{
    // The form is the table's model, and the table is destroyed after this body has run; detaching
    // keeps it from calling a half-destroyed form.
    table.setModel(nullptr);
}

// Writes the chosen source and destination into a pair, each side on its own. A side set to "---",
// or whose position is not fully known, keeps its numbers, so Update can change one side alone.
void Form_DlgPoints::FillPair(PointPair& pair, int sourceId, int destinationId) const
{
    const AxisVec machine = TransformAccess::MachinePosition();
    const AxisVec sel = Display(TransformAccess::MachineToWork(TransformAccess::SelectedPosition()));
    const AxisVec pos = Display(TransformAccess::MachineToWork(machine));
    AxisVec cam;
    // The camera position starts unknown and stays so without a known machine position, which
    // makes the Camera choice leave the pair alone.
    cam.SetAllNaN();
    if (AxisVec::IsFinite(&pos))
    {
        const double* c1 = SettingsDataInstance.cameraOffset1;
        const double* c2 = SettingsDataInstance.cameraOffset2;
        Point3 offset{0, 0, 0};
        // The camera offset depends on height: it is taken at the current machine Z from the two
        // stored offsets. The machine position is used unconverted here, and the resulting offset
        // is converted when it is added to the shown position.
        Point3::IntersectZ(Point3{c1[0], c1[1], c1[2]}, Point3{c2[0], c2[1], c2[2]}, machine.Get(2), offset);
        cam.Clear();
        cam.axis[0] = pos.Get(0) + Units::ToShown(offset.x, DialogFrame::InchMode());
        cam.axis[1] = pos.Get(1) + Units::ToShown(offset.y, DialogFrame::InchMode());
    }
    auto fill = [&](int id, double& x, double& yv) {
        const AxisVec* from = nullptr;
        if (id == Zero) x = yv = 0.0;
        else if (id == GCodeLine) from = &sel;
        else if (id == Position) from = &pos;
        else if (id == Camera) from = &cam;
        // Zero has already written its values and leaves from null, so it ends here together with
        // "---".
        if (from == nullptr || !AxisVec::IsFinite(from)) return;
        x = from->Get(0);
        yv = from->Get(1);
    };
    fill(sourceId, pair.sx, pair.sy);
    fill(destinationId, pair.dx, pair.dy);
}

void Form_DlgPoints::SetCellValue(int row, int column, const juce::String& text)
{
    if (row < 0 || row >= getNumRows() || column < 1 || column > 4) return;
    // A decimal comma is accepted: "12,5" becomes 12.5. Text without a leading number gives 0, and
    // trailing text is ignored, so "3 mm" gives 3.
    const double v = std::strtod(text.replace(",", ".").trim().toRawUTF8(), nullptr);
    PointPair& p = pairs[static_cast<size_t>(row)];
    double* fields[4] = {&p.sx, &p.sy, &p.dx, &p.dy};
    *fields[column - 1] = std::isfinite(v) ? v : 0.0;
    Refresh();
}

// Reads one line of four numbers separated by spaces. Blank lines, lines starting with / or ; and
// lines with another word count are refused and leave the pair untouched. A word that is no number
// counts as 0, so "10 20 abc 5" gives 10, 20, 0, 5.
bool Form_DlgPoints::ParseLine(const std::string& line, PointPair& pair)
{
    if (line.empty() || line[0] == '\n' || line[0] == '/' || line[0] == ';') return false;
    juce::StringArray words;
    words.addTokens(juce::String(line).trimCharactersAtEnd("\r\n"), " ", {});
    // Repeated spaces yield empty words, which would spoil the count of four.
    words.removeEmptyStrings();
    if (words.size() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i)
    {
        char* end = nullptr;
        v[i] = std::strtod(words[i].toRawUTF8(), &end);
        if (!std::isfinite(v[i])) v[i] = 0.0;
    }
    pair = {v[0], v[1], v[2], v[3]};
    return true;
}

bool Form_DlgPoints::SavePairs(juce::File file) const
{
    // A name without a dot gets an extension, so "fit" becomes "fit.txt" while "fit.pts" stays.
    if (!file.getFileName().containsChar('.')) file = file.withFileExtension(".txt");
    juce::String text;
    char line[512];
    for (const PointPair& p : pairs)
    {
        // The numbers go out as the pairs hold them, in display units, with six decimals and in
        // the order ParseLine expects.
        std::snprintf(line, sizeof line, "%.6lf %.6lf %.6lf %.6lf\n", p.sx, p.sy, p.dx, p.dy);
        text += line;
    }
    // Written beside the target and renamed over it, so a failed write never
    // leaves half a file.
    const std::string bytes = text.toStdString();
    return FileUtil::ReplaceFileContent(file.getFullPathName().toStdString(), bytes.data(), bytes.size());
}

bool Form_DlgPoints::LoadPairs(const juce::File& file)
{
    // The old list goes before the file is read, so a failed read leaves the table empty.
    pairs.clear();
    juce::StringArray lines;
    // Only a regular file is read: a FIFO in its place would hold the window.
    std::string bytes, why;
    const bool readable = FileUtil::ReadRegularFile(file.getFullPathName().toStdString(), bytes, why);
    if (readable) lines.addLines(juce::String::fromUTF8(bytes.data(), (int) bytes.size()));
    for (const juce::String& line : lines)
    {
        PointPair p{};
        // Lines that do not parse are skipped without making the load fail; the result tells only
        // whether the file could be read.
        if (ParseLine(line.toStdString(), p)) pairs.push_back(p);
    }
    Refresh();
    return readable;
}

int Form_DlgPoints::getNumRows()
{
    return static_cast<int>(pairs.size());
}

juce::String Form_DlgPoints::CellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(pairs.size()) || column < 1 || column > 4) return {};
    const PointPair& p = pairs[static_cast<size_t>(row)];
    const double fields[4] = {p.sx, p.sy, p.dx, p.dy};
    // The text is rounded to one to four decimals, while the pair keeps its full value until the
    // cell is edited.
    return juce::String(fields[column - 1], juce::jlimit(1, 4, SettingsDataInstance.displayNumberOfDecimals));
}

void Form_DlgPoints::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected) g.fillAll(juce::Colour(0xffadd8e6));
    else if (row % 2 == 1) g.fillAll(juce::Colour(0xffeeeeee));
}

void Form_DlgPoints::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    g.setColour(juce::Colours::black);
    g.drawText(CellText(row, column), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(width - 1, 0, 1, height);
}

juce::Component* Form_DlgPoints::refreshComponentForCell(int row, int column, bool, juce::Component* existing)
{
    // JUCE hands back the component it got for a cell earlier, to be reused for another row or
    // column. The cast holds because this method creates no other type; the table owns what is
    // returned.
    auto* editor = static_cast<EditableTextCustomComponent*>(existing);
    if (editor == nullptr) editor = new EditableTextCustomComponent(*this);
    editor->SetCell(row, column);
    return editor;
}

void Form_DlgPoints::Refresh()
{
    // The update picks up a changed row count and refills the cell labels; the repaint covers
    // changes that leave the count as it was.
    table.updateContent();
    table.repaint();
}

void Form_DlgPoints::OtherButtonClicked(juce::Button* button)
{
    const int row = table.getSelectedRow();
    if (button == addButton)
    {
        // A new pair starts at zero, so a side left at "---" is added as 0, 0.
        PointPair p{0, 0, 0, 0};
        FillPair(p, sourceBox->getSelectedId(), destinationBox->getSelectedId());
        pairs.push_back(p);
        Refresh();
        table.selectRow(getNumRows() - 1);
    }
    else if (button == updateButton && row >= 0 && row < getNumRows())
    {
        FillPair(pairs[static_cast<size_t>(row)], sourceBox->getSelectedId(), destinationBox->getSelectedId());
        Refresh();
    }
    else if (button == deleteButton && row >= 0 && row < getNumRows())
    {
        pairs.erase(pairs.begin() + row);
        Refresh();
        // The next pair has moved into the deleted row's place and is selected, so Delete can be
        // pressed repeatedly. After the last row the one above is taken: deleting row 4 of 0..4
        // selects row 3.
        if (row < getNumRows()) table.selectRow(row);
        else if (row > 0) table.selectRow(row - 1);
        else table.deselectAllRows();
    }
    else if (button == saveButton) ChooseFile(true);
    else if (button == loadButton) ChooseFile(false);
}

void Form_DlgPoints::ChooseFile(bool save)
{
    // The chooser is a member because it must stay alive until its asynchronous callback has run.
    chooser = std::make_unique<juce::FileChooser>(save ? "Save" : "Open", juce::File(), "*.pts;*.txt;*",
                                                  SettingsDataInstance.displayDialogNative != 0);
    const int flags = (save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                            : juce::FileBrowserComponent::openMode) |
                      juce::FileBrowserComponent::canSelectFiles;
    juce::Component::SafePointer<Form_DlgPoints> self(this);
    chooser->launchAsync(flags, [self, save](const juce::FileChooser& fc) {
        // The form may have been closed while the dialog was open, which the safe pointer shows as
        // null; an empty file means the user cancelled.
        if (self == nullptr || fc.getResult() == juce::File()) return;
        const bool ok = save ? self->SavePairs(fc.getResult()) : self->LoadPairs(fc.getResult());
        if (!ok)
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, self->getName(),
                                                   Tr(save ? "The file could not be written" : "The file could not be read") +
                                                       ": " + fc.getResult().getFullPathName());
    });
}

juce::String Form_DlgPoints::Accept()
{
    ProgramTransform* t = TransformAccess::Transform();
    if (t == nullptr) return Tr("No interpreter is running");
    // The transformation works in millimetres whatever the display shows.
    const bool inch = InchMode();
    std::vector<Point3> source, destination;
    for (const PointPair& p : pairs)
    {
        // With an inch display, a shown 2 becomes 50.8 mm. Z is 0 throughout because the pairs
        // describe points in the plane.
        source.push_back(Point3{Units::FromShown(p.sx, inch), Units::FromShown(p.sy, inch), 0.0});
        destination.push_back(Point3{Units::FromShown(p.dx, inch), Units::FromShown(p.dy, inch), 0.0});
    }
    const int n = static_cast<int>(pairs.size());
    // An affine map of the plane has six unknowns and each pair supplies two equations, so three
    // pairs are the least that can fix it.
    if (n < 3) return Tr("At least three point pairs are needed for a fit");
    double solution[15];
    // Even three or more pairs fail when the sources are collinear, since nothing then determines
    // the map across that line.
    if (!FitAffineFromPointPairs(source.data(), n, destination.data(), n, solution))
        return Tr("The source points lie on one line; no fit can be made");
    if (!t->ApplyMatrix(solution)) return Tr("The transformation refused this change");
    // Reached only once the matrix has been applied, so a refused fit leaves the preview as it
    // was.
    ReloadPreview();
    return {};
}
