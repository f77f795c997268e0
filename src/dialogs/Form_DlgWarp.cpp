/*
 * Loads a grid of warp points from a text file into the program transformation and sets the warp
 * resolution. Loading, Reset, the enable button and the slider act at once, without waiting for
 * OK; the table and the count read the points back from the transformation. The constructor
 * therefore keeps a copy of the grid and the resolution, which Cancel puts back. After a load or
 * Reset the preview is reloaded only by Accept or the enable button.
 */
#include "dialogs/Form_DlgWarp.h"
#include "core/FileUtil.h"
#include "core/Axis.h"
#include "dialogs/TransformAccess.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MySlider.h"
#include "settings/widgets/WidgetTheme.h"
#include "command/settings/SettingsHandOut.h"
#include "core/SettingsData.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
std::vector<AxisVec> GridOf(const ProgramTransform* t)
{
    std::vector<AxisVec> grid;
    if (t != nullptr)
        for (int i = 0; i < t->GetWarpPointCount(); ++i) grid.push_back(t->GetWarpPoint(i));
    return grid;
}

// Order counts as well as content, over axes 0 to 8. The comparison is exact, and a NaN differs
// even from itself, so a grid holding one counts as changed.
bool SameGrid(const std::vector<AxisVec>& a, const std::vector<AxisVec>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 9; ++k)
            if (a[i].Get(k) != b[i].Get(k)) return false;
    return true;
}
}

Form_DlgWarp::Form_DlgWarp()
    : DialogFrame("Warp", Tr("DlgWarp/Warp"), 360, 30)
{
    // Taken before any control exists that could alter the grid or the resolution.
    openingGrid = GridOf(TransformAccess::Transform());
    openingResolution = SettingsDataInstance.transWarpRes;
    y = 39;
    auto* label = Own(new MyLabel());
    label->SetText(Tr("DlgWarp/Resolution") + ":");
    label->setColour(juce::Label::textColourId, WidgetTheme::LabelText());
    label->preferredWidth = 150;
    AddRow(*label, *label);
    resolution = Own(new MySlider());
    resolution->SetRange(0, 100, 0.01, 0.01, 10, 1);
    resolution->SetValue(SettingsDataInstance.transWarpRes);
    resolution->preferredWidth = 150;
    const int sliderTop = y;
    AddRow(*resolution, *resolution, -1, 0);
    countLabel.setFont(juce::Font(16.0f, juce::Font::bold));
    countLabel.setColour(juce::Label::textColourId, WidgetTheme::LabelText());
    countLabel.setBounds(210, sliderTop + 22 - 24, 170, 32);
    addAndMakeVisible(countLabel);
    y += 20;
    table.setModel(this);
    // Column ids start at 1 because JUCE does not allow 0; paintCell subtracts the 1 again.
    for (int c = 1; c <= 3; ++c)
        table.getHeader().addColumn(Axis::LetterText(c - 1), c, 93, 93, 93,
                                    juce::TableHeaderComponent::notResizable);
    table.setOutlineThickness(1);
    table.setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
    table.setBounds(30, y, 299, 200);
    addAndMakeVisible(table);
    y += 200 + rowGap;
    AddSeparator(300, 30);
    loadButton = AddButton(Tr("DlgWarp/Load ..."), 30, 70, 24);
    enableButton = AddButton({}, 180, 70, 24);
    resetButton = AddButton(Tr("DlgWarp/Reset"), 260, 70, 24);
    y += 24 + rowGap;
    ShowEnableCaption();
    AddButtonRow(180, 260, false, 300);
    ShowCount();
}

Form_DlgWarp::~Form_DlgWarp()
{
    // The table is a member and outlives this body, so it must not keep a model that is being
    // destroyed.
    table.setModel(nullptr);
}

// Splits the line at spaces and reads each word as an axis letter, in either case, followed by a
// number. "X10 Y20 Z0.5" gives a point, "X10,Y20" is unreadable because strtod stops at the comma,
// and "X1e999" is outOfRange because it overflows to infinity. When a letter occurs twice, the
// later number stays.
Form_DlgWarp::GridLine Form_DlgWarp::ParseLine(const std::string& line, AxisVec& point)
{
    if (line.empty() || line[0] == '\n' || line[0] == '\r' || line[0] == '/' || line[0] == ';') return GridLine::none;
    point.Clear();
    bool any = false, finite = true, words = false, garbled = false;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i == start) break;
        std::string word = line.substr(start, i - start);
        while (!word.empty() && (word.back() == '\r' || word.back() == '\n')) word.pop_back();
        if (word.empty()) continue;
        words = true;
        const int a = Axis::LetterToIndex(static_cast<char>(std::toupper(static_cast<unsigned char>(word[0]))));
        // A word that starts with no axis letter is passed over but has already set words, so a
        // line made only of such words ends as unreadable, not as none.
        if (a < 0) continue;
        const char* number = word.c_str() + 1;
        char* end = nullptr;
        const double value = std::strtod(number, &end);
        // A letter without a number ("x" of a column heading, a remark) is
        // no axis word; a number run into more text ("X10,Y20", a tab) would
        // be read as half a point, so the line is not read at all.
        if (end == number) continue;
        if (*end != 0) garbled = true;
        point.axis[a] = value;
        finite = finite && std::isfinite(value);
        any = true;
    }
    if (!words) return GridLine::none;
    // This test comes before the range test, so a garbled line that also overflows counts as
    // unreadable.
    if (garbled || !any) return GridLine::unreadable;
    return finite ? GridLine::point : GridLine::outOfRange;
}

// Replaces the grid by the points of the file and fills report for LoadReport. Lines that give no
// point are passed over, so the good ones around them still load.
bool Form_DlgWarp::LoadGrid(const juce::File& file)
{
    report = {};
    ProgramTransform* t = TransformAccess::Transform();
    if (t == nullptr) return false;
    // The old points go before the file is opened: an unreadable file leaves an empty grid, which
    // Cancel can undo.
    t->BeginWarp();
    juce::StringArray lines;
    // Only a regular file is read: a FIFO in its place would hold the window.
    std::string bytes, why;
    const bool readable = FileUtil::ReadRegularFile(file.getFullPathName().toStdString(), bytes, why);
    if (readable) lines.addLines(juce::String::fromUTF8(bytes.data(), (int) bytes.size()));
    for (int k = 0; k < lines.size(); ++k)
    {
        AxisVec p;
        const GridLine read = ParseLine(lines[k].toStdString(), p);
        if (read == GridLine::point) t->AddWarpPoint(p);
        // The increment runs only for a matching line, and its old value 0 marks the first one; k
        // + 1 gives the line number counted from 1.
        if (read == GridLine::outOfRange && report.outOfRange++ == 0) report.firstOutOfRange = k + 1;
        if (read == GridLine::unreadable && report.unreadable++ == 0)
        {
            report.firstUnreadable = k + 1;
            report.firstUnreadableText = lines[k].substring(0, 60);
        }
    }
    // Counted from the transformation, so the report tells what it holds rather than what was
    // parsed.
    report.points = getNumRows();
    Refresh();
    ShowCount();
    return readable;
}

// An empty result means there is nothing to report. A file without bad lines but with fewer than
// minimumPoints points still gets a text.
juce::String Form_DlgWarp::LoadReport(const juce::File& file, bool readable) const
{
    if (!readable) return Tr("The file could not be read") + ": " + file.getFullPathName();
    const bool complete = report.unreadable == 0 && report.outOfRange == 0;
    if (complete && report.points >= minimumPoints) return {};
    juce::String text = Tr("Points read") + ": " + juce::String(report.points) + " (" + file.getFileName() + ")";
    if (report.unreadable > 0)
        text << "\n" << Tr("Lines that hold no point (X.. Y.. Z..) were not read") << ": "
             << report.unreadable << " (" << Tr("line") << " " << report.firstUnreadable << ": "
             << report.firstUnreadableText.quoted() << ")";
    if (report.outOfRange > 0)
        text << "\n" << Tr("Points with a number out of range were skipped") << ": " << report.outOfRange << " ("
             << Tr("line") << " " << report.firstOutOfRange << ")";
    if (report.points < minimumPoints)
        text << "\n" << Tr("A grid needs at least 3 points: the warp does nothing until one is loaded.");
    return text;
}

void Form_DlgWarp::ShowCount()
{
    // A switched-on warp without a grid changes nothing: the label says so
    // beside a button that reads "Disable".
    const bool idle = getNumRows() < minimumPoints && TransformAccess::IsOn(TransformAccess::Switch::Warp);
    countLabel.setText("Count: " + juce::String(getNumRows()) + (idle ? " (" + Tr("inactive") + ")" : juce::String()),
                       juce::dontSendNotification);
}

int Form_DlgWarp::getNumRows()
{
    const ProgramTransform* t = TransformAccess::Transform();
    return t != nullptr ? t->GetWarpPointCount() : 0;
}

void Form_DlgWarp::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected) g.fillAll(juce::Colour(0xffadd8e6));
    else if (row % 2 == 1) g.fillAll(juce::Colour(0xffeeeeee));
}

void Form_DlgWarp::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    const ProgramTransform* t = TransformAccess::Transform();
    if (t == nullptr || column < 1 || column > 3) return;
    g.setColour(juce::Colours::black);
    g.drawText(juce::String(t->GetWarpPoint(row).Get(column - 1), 4), 2, 0, width - 4, height,
               juce::Justification::centredLeft, true);
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(width - 1, 0, 1, height);
}

void Form_DlgWarp::OnDoubleChanged(MyBaseComp* source, double value)
{
    if (source != static_cast<MyBaseComp*>(resolution)) return;
    // Stored first, so that HandOut runs with the new value in place.
    SettingsDataInstance.transWarpRes = value;
    SettingsHandOut::HandOut();
}

// updateContent makes the table ask for the row count again; repaint is needed for a new grid of
// the same size, whose rows hold other numbers.
void Form_DlgWarp::Refresh()
{
    table.updateContent();
    table.repaint();
}

void Form_DlgWarp::ShowEnableCaption()
{
    enableButton->setButtonText(TransformAccess::IsOn(TransformAccess::Switch::Warp) ? Tr("DlgWarp/Disable")
                                                                                     : Tr("DlgWarp/Enable"));
}

void Form_DlgWarp::LoadAndReport(const juce::File& file)
{
    const bool readable = LoadGrid(file);
    const juce::String text = LoadReport(file, readable);
    if (text.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, getName(), text, Tr("OK"), this);
}

void Form_DlgWarp::OtherButtonClicked(juce::Button* button)
{
    if (button == enableButton)
    {
        TransformAccess::ToggleModal(TransformAccess::Switch::Warp);
        ShowEnableCaption();
        ShowCount();
        ReloadPreview();
    }
    else if (button == resetButton)
    {
        // BeginWarp with no points added after it leaves the grid empty.
        if (ProgramTransform* t = TransformAccess::Transform()) t->BeginWarp();
        Refresh();
        ShowCount();
    }
    else if (button == loadButton)
    {
        // launchAsync returns at once, so the chooser lives in a member until the user has
        // answered.
        chooser = std::make_unique<juce::FileChooser>("Open", juce::File(), "*.pts;*.txt;*",
                                                      SettingsDataInstance.displayDialogNative != 0);
        juce::Component::SafePointer<Form_DlgWarp> self(this);
        chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [self](const juce::FileChooser& fc) {
                                 // The dialog may be gone by now, which self shows as null; an
                                 // empty File means the user cancelled.
                                 if (self != nullptr && fc.getResult() != juce::File()) self->LoadAndReport(fc.getResult());
                             });
    }
}

// Puts back the resolution and the points; the enable switch stays as it is.
void Form_DlgWarp::RestoreOpeningState()
{
    SettingsDataInstance.transWarpRes = openingResolution;
    SettingsHandOut::HandOut();
    ProgramTransform* t = TransformAccess::Transform();
    if (t == nullptr || SameGrid(GridOf(t), openingGrid)) return;
    t->BeginWarp();
    for (const AxisVec& p : openingGrid) t->AddWarpPoint(p);
}

void Form_DlgWarp::buttonClicked(juce::Button* button)
{
    // Cancel gives back what the dialog found, rather than an empty grid.
    if (button == &GetCancelButton()) RestoreOpeningState();
    // Runs last, so the restore is finished before the base acts on Cancel.
    DialogFrame::buttonClicked(button);
}

juce::String Form_DlgWarp::Accept()
{
    // The grid and the resolution are already in place, so there is nothing left to apply or
    // refuse.
    ReloadPreview();
    return {};
}
