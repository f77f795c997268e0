/*
 * Shows the program as a numbered, coloured list, with the path slider and the MDI area below it.
 * Row count and text are read from the program store on demand, not copied, and RefreshLines
 * brings the selection, bookmarks, slider and column width into step with it. Keys pressed in the
 * list go to the main window, apart from plain Up and Down, and the context menus run their choice
 * through the panel's commands. The loader and program given at construction take precedence over
 * the global ones.
 */
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/gcodelist/GCodePanelCommands.h"
#include "gui/GuiInstances.h"
#include "gui/MainWindow.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include "command/dispatch/Command.h"
#include <algorithm>
#include <limits>

Comp_GCode* CompGCodeInstance = nullptr;

namespace
{
/// Alpha byte as the list draws it: 0 at or below 0, 255 at or above 1.
juce::Colour WithAlpha(uint32_t argb, float a)
{
    // The fraction is cut off, so 0.2 gives 51 and 0.3 gives 76.
    const int alpha = a <= 0.0f ? 0 : a >= 1.0f ? 255 : static_cast<int>(a * 255.996f);
    return juce::Colour(argb).withAlpha(static_cast<juce::uint8>(alpha));
}

int DecimalDigits(int n)
{
    // Starts at 1 so that 0 still counts as one digit; 1200 goes through 120 and 12 to 1 and gives
    // 4.
    int d = 1;
    while (n >= 10) { n /= 10; ++d; }
    return d;
}
}

Comp_GCode::Comp_GCode(GCode_Loader* loader, Interpreter::LineListCls* program, GCodePanelCommands* cmds)
    : fixedLoader(loader), fixedProgram(program), commands(cmds), sim(*this), mdi(*this, cmds)
{
    // NaN on the axes stands for "no line selected".
    selectedPosition.SetAllNaN();
    list.setModel(this);
    list.setMultipleSelectionEnabled(true);
    list.setOutlineThickness(1);
    list.setColour(juce::ListBox::backgroundColourId, juce::Colour(0xFFFFFFFFu));
    list.setColour(juce::ListBox::textColourId, juce::Colour(0xFF000000u));
    // As a key listener this object sees the list's keys before the list box can act on them. The
    // mouse listener leaves out the list's nested children.
    list.addKeyListener(this);
    list.addMouseListener(this, false);
    addAndMakeVisible(list);
    addAndMakeVisible(sim);
    addAndMakeVisible(mdi);
    MeasureFonts();
}

Comp_GCode::~Comp_GCode()
{
    // The list is a member and is destroyed after this body, so it must stop calling back before
    // then.
    list.removeKeyListener(this);
    list.removeMouseListener(this);
    list.setModel(nullptr);
}

GCode_Loader* Comp_GCode::GetLoader() const
{
    // The global is looked up at each call, so it may be created or replaced after this component.
    return fixedLoader != nullptr ? fixedLoader : GCode_LoaderInstance;
}

Interpreter::LineListCls* Comp_GCode::GetProgram() const
{
    return fixedProgram != nullptr ? fixedProgram : Interpreter::ProgramStoreInstance;
}

int Comp_GCode::RowCount() const
{
    const GCode_Loader* loader = GetLoader();
    const Interpreter::LineListCls* program = GetProgram();
    // A program that stopped at an error is shown too: the operator finds
    // the line that failed where the program is, not only in the editor.
    const bool shown = loader != nullptr && (loader->IsLoaded() || loader->HasFailed());
    return shown && program != nullptr ? program->GetLineCount() : 0;
}

int Comp_GCode::ErrorRow() const
{
    // With no loader, or a loaded program, the result is -1, which matches no row when painting.
    const GCode_Loader* loader = GetLoader();
    return loader != nullptr && !loader->IsLoaded() ? loader->GetErrorRow() : -1;
}

juce::String Comp_GCode::RowText(int row) const
{
    Interpreter::LineListCls* program = GetProgram();
    if (program == nullptr) return {};
    // Held for one row's text only, so painting keeps a writer waiting no longer than that.
    const juce::ScopedReadLock sl(program->GetLock());
    return program->GetLineText(row);
}

void Comp_GCode::MeasureFonts()
{
    // A setting of 20 gives rows of 20, numbers of height 16 and code of height 19; below 15 the
    // row height stays 15. The fonts are monospaced, so the average width of ten digits serves for
    // other characters too.
    const int rowHeight = std::max(SettingsDataInstance.displayGCodeTextSize, 15);
    list.setRowHeight(rowHeight);
    numberFont = juce::Font(juce::Font::getDefaultMonospacedFontName(), static_cast<float>(rowHeight - 4), juce::Font::plain);
    codeFont = juce::Font(juce::Font::getDefaultMonospacedFontName(), static_cast<float>(rowHeight - 1), juce::Font::plain)
                   .withHorizontalScale(1.05f);
    numberDigitWidth = numberFont.getStringWidthFloat("0123456789") / 10.0f;
    codeCharWidth = codeFont.getStringWidthFloat("0123456789") / 10.0f;
}

void Comp_GCode::RefreshLines()
{
    // The lower limit must match the one in MeasureFonts, or a smaller setting would cause a new
    // measurement at every refresh.
    if (std::max(SettingsDataInstance.displayGCodeTextSize, 15) != list.getRowHeight()) MeasureFonts();
    const int n = RowCount();
    const GCode_Loader* loader = GetLoader();
    // The same program drawn again (the offsets changed, a reload) keeps what
    // the operator marked in it: the selected lines come back once its rows
    // do, with the positions of the new drawing, and the bookmarks stay.
    const uint32_t program = loader != nullptr ? loader->GetProgramSerial() : 0;
    const bool sameProgram = program == listedProgram;
    listedProgram = program;
    if (!sameProgram)
    {
        keptRows.clear();
        pendingRow = -1;
    }
    else if (const juce::SparseSet<int> rows = list.getSelectedRows(); !rows.isEmpty())
        keptRows = rows;
    // A waiting row replaces the kept selection. While the list is empty it goes on waiting.
    if (n > 0 && pendingRow >= 0)
    {
        keptRows.clear();
        keptRows.addRange({ pendingRow, pendingRow + 1 });
        pendingRow = -1;
    }
    // The two extra digit widths leave room for the colon and a margin: 1200 lines need four
    // digits and get six widths.
    numberColumnWidth = 2.0f * numberDigitWidth;
    if (n > 0)
        numberColumnWidth += static_cast<float>(DecimalDigits(n)) * numberDigitWidth;
    if (!sameProgram)
    {
        bookmarks.clear();
        bookmarkRows.clear();
    }
    // Only a loaded preview has a path to walk.
    const bool walkable = n > 0 && loader != nullptr && loader->IsLoaded();
    juce::Slider& slider = sim.GetSlider();
    // The value returns to 0 without notification, so the reset is not taken for a walk along the
    // path. With nothing to walk the range is a single step of 1e-6, never an empty one.
    slider.setValue(0.0, juce::dontSendNotification);
    slider.setRange(0.0, walkable ? 1.0 : 1e-6, 1e-6);
    AxisVec none;
    SetSelectedPosition(none.SetAllNaN());
    if (PreviewMarkerView* view = PreviewMarkerViewInstance) view->InvalidateExtents();
    list.updateContent();
    // Selecting the first row scrolls the list to the top; the selection is then dropped, so only
    // kept rows end up marked.
    if (n > 0) list.selectRow(0);
    list.deselectAllRows();
    if (n > 0 && !keptRows.isEmpty())
    {
        juce::SparseSet<int> rows = keptRows;
        // Rows the program no longer has are cut off: with 50 lines, a kept selection of 40 to 60
        // becomes 40 to 49. If the list is empty this block is skipped and the kept rows survive
        // until a later refresh.
        rows.removeRange({ n, std::numeric_limits<int>::max() });
        keptRows.clear();
        if (!rows.isEmpty())
        {
            list.setSelectedRows(rows);
            list.scrollToEnsureRowIsOnscreen(rows[0]);
        }
    }
    const int failedRow = ErrorRow();
    // Done after the kept selection has scrolled the list, so that the failed line has the last
    // word.
    if (failedRow >= 0 && failedRow < n) list.scrollToEnsureRowIsOnscreen(failedRow);
    list.repaint();
}

void Comp_GCode::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    const float h = static_cast<float>(height);
    // The tints are translucent and laid over each other, so a row can show its bookmark, error
    // and selection at once.
    g.setColour(WithAlpha(IsBookmarked(row) ? 0xFFFF0000u : 0xFF808080u, 0.2f));
    g.fillRect(0.0f, 0.0f, numberColumnWidth, h);
    if (row == ErrorRow())
    {
        g.setColour(WithAlpha(errorRowColour, 0.3f));
        g.fillRect(0, 0, width, height);
    }
    if (selected)
    {
        g.setColour(WithAlpha(0xFF0000FFu, 0.2f));
        g.fillRect(0, 0, width, height);
    }
    // The list's own count dates from its last update, so the row is checked against the program
    // as it stands now. A row outside it keeps its tints but gets no text.
    if (row < 0 || row >= RowCount()) return;
    const SettingsData& s = SettingsDataInstance;
    float x = std::min(static_cast<float>(width), numberColumnWidth);
    g.setFont(numberFont);
    g.setColour(juce::Colour(s.colorGCodeLineNo));
    g.drawText(juce::String(row + 1) + ":", juce::Rectangle<float>(0.0f, 0.0f, x, h),
               juce::Justification::centredRight, false);
    float remaining = static_cast<float>(width) - x;
    const float gap = std::min(remaining, numberDigitWidth);
    x += gap;
    remaining -= gap;

    const juce::String text = RowText(row);
    const GCodeTokeniser tokeniser(s.gcodeOptionalBlock == 0);
    tokeniser.Tokenise(text, runs);
    g.setFont(codeFont);
    for (const GCodeTokeniser::Run& r : runs)
    {
        // Fewer than three characters of room left: the row ends in "...".
        if (3.0f * codeCharWidth > remaining)
        {
            g.setColour(juce::Colour(s.colorGCodeOther));
            g.drawText("...", juce::Rectangle<float>(x, 0.0f, std::max(remaining, 0.0f), h),
                       juce::Justification::centredLeft, false);
            return;
        }
        g.setColour(juce::Colour(GCodeTokeniser::Colour(r.role, s)));
        g.drawText(text.substring(r.start, r.start + r.length), juce::Rectangle<float>(x, 0.0f, remaining, h),
                   juce::Justification::centredLeft, false);
        // One width per character holds because the font is monospaced: at 8 pixels, a run of five
        // moves on by 40. The cap keeps the remaining room from going negative when a run was cut
        // at the edge.
        const float advance = std::min(remaining, static_cast<float>(r.length) * codeCharWidth);
        x += advance;
        remaining -= advance;
    }
}

void Comp_GCode::paint(juce::Graphics&)
{
    // Nothing is drawn here; painting is the moment when a change of theme is noticed. The set is
    // limited to 0 to 3 before the colour table is asked.
    const int set = std::clamp(SettingsDataInstance.displayColorSet, 0, 3);
    const juce::Colour outline = ThemeColourTable::Get(6, set);
    // The custom set takes new colours without a change of set.
    if (set == appliedThemeSet && outline == list.findColour(juce::ListBox::outlineColourId)) return;
    appliedThemeSet = set;
    list.setColour(juce::ListBox::outlineColourId, outline);
}

void Comp_GCode::resized()
{
    auto b = getLocalBounds();
    const int x = b.getX(), y = b.getY(), w = b.getWidth();
    // Space is given out from the bottom: the MDI area first, then the slider, and the list gets
    // the rest. At height 402 without MDI lines, the MDI area takes 30, the slider 15 and the list
    // 351. Three MDI lines would take 70.
    int h = std::max(b.getHeight() - 2, 0);
    const int lines = mdi.GetLineCount();
    const int m = std::min(lines < 1 ? 30 : lines * 20 + 10, h);
    mdi.setBounds(x + 1, y + h - m, std::max(w - 1, 0), m);
    h -= m;
    const int before = h;
    int sliderHeight = 15;
    // When space is short the list goes first, then the slider shrinks: with 10 left, the slider
    // gets 8 and the list nothing.
    if (h <= 1) { sliderHeight = 0; h = 0; }
    else if (h - 2 <= 14) { sliderHeight = h - 2; h = 0; }
    else h -= 17;
    sim.setBounds(x + 1, y + before - 2 - sliderHeight, std::max(w - 1, 0), sliderHeight);
    list.setBounds(x, y, w, std::max(h - 2, 0));
}

void Comp_GCode::RequestRepaint()
{
    if (PreviewMarkerView* view = PreviewMarkerViewInstance) view->RequestRepaint();
}

bool Comp_GCode::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Returning false lets the list box move its selection; the preview is repainted to follow it.
    // With a modifier held, these keys go to the main window like the others.
    const bool upDown = key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey;
    if (upDown && !key.getModifiers().isAnyModifierKeyDown())
    {
        RequestRepaint();
        return false;
    }
    // Every other key belongs to the main window, so the stop, pause and jog
    // keys work while the list has the focus; the list box would otherwise
    // take some of them (Backspace, Home, End, the page keys) for itself.
    MainWindow* window = MainWindowInstance;
    // Still true without a main window, so the list box does not get the key in that case either.
    if (MainFormInstance == nullptr || window == nullptr) return true;
    const int id = CommandInstance != nullptr ? CommandInstance->FindByKey(MainWindow::KeyValue(key)) : 0;
    // A held jog is passed on as a change of key state rather than as a key press. Neither result
    // is used: the key counts as taken.
    if (CommandId::IsHeldJog(id)) window->keyStateChanged(true, &list);
    else window->keyPressed(key, &list);
    return true;
}

void Comp_GCode::listBoxItemClicked(int, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (commands != nullptr) commands->RefreshAll();
        ShowMenu(true);
        return;
    }
    RequestRepaint();
}

void Comp_GCode::listBoxItemDoubleClicked(int, const juce::MouseEvent&)
{
    AxisVec none;
    // Clears the position that the preview marks, leaving the row's selection alone.
    SetSelectedPosition(none.SetAllNaN());
    RequestRepaint();
}

void Comp_GCode::mouseDown(const juce::MouseEvent& e)
{
    // Handles right clicks on the panel itself or on the list's empty area, which get the menu
    // without the line commands. The position is converted to the list's coordinates because the
    // row test expects those.
    if (!e.mods.isRightButtonDown()) return;
    // Clicks on rows open their own menu.
    if (e.eventComponent != this && list.getRowContainingPosition(e.getEventRelativeTo(&list).x,
                                                                  e.getEventRelativeTo(&list).y) >= 0)
        return;
    ShowMenu(false);
}

void Comp_GCode::ShowMenu(bool onRow)
{
    if (commands == nullptr) return;
    juce::PopupMenu menu;
    auto add = [&menu](int id, int parentId = 0) {
        if (CommandInstance != nullptr) CommandInstance->AddMenuItem(id, menu, parentId);
    };
    if (onRow)
    {
        add(CommandId::StartFromSelected);
        menu.addSeparator();
        // Away from their "Move" sub-menu they say where they belong.
        for (int id : { CommandId::MoveToSelectedLine, CommandId::MoveToSelectedLineXY,
                        CommandId::MoveCameraToSelectedLineXY })
            add(id, CommandId::MoveMenu);
        menu.addSeparator();
    }
    add(CommandId::CopyToClipboard);
    add(CommandId::PasteFromClipboard);
    menu.addSeparator();
    add(CommandId::FileOpen);
    add(CommandId::FileClose);
    // The choice arrives after this method has returned, perhaps after the panel is gone, so the
    // panel is held weakly. An id of 0 means the menu was dismissed without a choice.
    juce::Component::SafePointer<Comp_GCode> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options(), [self](int id) {
        if (self != nullptr && id != 0 && self->commands != nullptr) self->commands->ExecuteCommand(id);
    });
}
