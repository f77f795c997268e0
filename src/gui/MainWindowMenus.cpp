// The five menus of the main window, built from command ids each time one
// opens, after the ids' enabled and ticked state has been refreshed.
#include "gui/MainWindow.h"
#include "gui/MainForm.h"
#include "command/dispatch/Command.h"
#include "command/scripts/UserDefinedHandlers.h"
#include "core/CodePage.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include <initializer_list>

namespace
{
namespace C = CommandId;
// A marker for the id lists given to Items and Of, the only code that turns it into a separator.
// Range and direct AddMenuItem calls would take it for a command id.
constexpr int sep = -1;

// Puts menus together from command ids. It holds only a reference to the command table, so it must
// not outlive it; BuildMenu makes one for each menu it builds.
class Builder
{
public:
    explicit Builder(Command& c) : command(c) {}

    /// Items by id; `sep` adds a separator.
    void Items(juce::PopupMenu& menu, std::initializer_list<int> ids)
    {
        for (int id : ids)
            if (id == sep) menu.addSeparator();
            else command.AddMenuItem(id, menu);
    }
    juce::PopupMenu Of(std::initializer_list<int> ids)
    {
        juce::PopupMenu m;
        Items(m, ids);
        return m;
    }
    // The callers fill `sub` completely before handing it over, because a juce::PopupMenu keeps
    // its own copy of a submenu: items added to `sub` afterwards would not show. That is why
    // nested menus are built from the inside out.
    void Sub(juce::PopupMenu& menu, int id, const juce::PopupMenu& sub, bool withId = false)
    {
        command.AddSubMenu(id, menu, sub, withId);
    }
    // Both ends are included and every id between them is added, so a new command numbered inside
    // such a span turns up in the menu by itself. With `last` below `first` the menu stays empty.
    juce::PopupMenu Range(int first, int last)
    {
        juce::PopupMenu m;
        for (int id = first; id <= last; ++id) command.AddMenuItem(id, m);
        return m;
    }
    // "Axis To Zero" with its eleven entries after its id.
    juce::PopupMenu AxisToZero(int id) { return Range(id + 1, id + 11); }

    Command& command;
};

using Translation::Tr;

juce::PopupMenu FileMenu(Builder& b)
{
    juce::PopupMenu m, recent, languages;
    b.Items(m, { C::FileClose, C::FileOpen });
    // Ends at whichever runs out first, the list or the ids reserved for it. With three recent
    // files the ids are RecentFirst to RecentFirst + 2; files beyond RecentLast are not shown.
    for (int n = 0; n < RecentFilesList.size() && C::RecentFirst + n <= C::RecentLast; ++n)
        b.command.AddMenuItem(C::RecentFirst + n, recent);
    b.Sub(m, C::RecentMenu, recent);
    b.Items(m, { sep, C::ImportGCode, C::ImportDXF, C::ImportHPGL, C::ImportGerber, C::ImportNCDrill, C::ImportCSV,
                 sep, C::ExportGCode, C::ExportDXF, C::ExportCSV, sep, C::FileSettings, C::ImportSettings,
                 C::ExportSettings, C::BackupProfile, sep });
    // The id span may have gaps: an id without an item is skipped, and so is an item whose path
    // starts with the prefix tested below.
    for (int id = C::LanguageFirst; id <= C::LanguageLast; ++id)
        if (const CommandItem* item = b.command.GetItem(id))
            if (!item->path.startsWith("/File/Language_ID")) b.command.AddMenuItem(id, languages);
    b.Sub(m, C::LanguageMenu, languages);
    b.Items(m, { sep, C::FileExit });
    return m;
}

juce::PopupMenu ViewMenu(Builder& b)
{
    juce::PopupMenu m;
    b.Items(m, { C::ViewTop, C::ViewSide, C::ViewFront, C::ViewPerspective, sep, C::ViewZoomIn, C::ViewZoomOut,
                 C::ViewZoomPosition, C::ViewZoomPart, sep, C::ViewFollowPosition, C::ViewCenterZero, sep });
    b.Sub(m, C::ShowMenu, b.Range(C::ShowGrid, C::ShowObjects));
    m.addSeparator();
    b.Sub(m, C::PanelMenu, b.Range(C::PanelPosition, C::PanelGCode));
    b.Items(m, { sep, C::ViewResetWindows });
    return m;
}

juce::PopupMenu ProgramMenu(Builder& b)
{
    juce::PopupMenu m;
    b.Items(m, { C::ProgramReload, C::ProgramEdit, sep });
    b.Sub(m, C::LinesMenu, b.Of({ C::LinesNext, C::LinesNextPage, C::LinesPrevious, C::LinesPreviousPage, sep,
                                  C::LinesForward, C::LinesReverse, sep, C::FindComment, C::FindToolChange,
                                  C::FindSpindle, sep, C::OptionalBlock }));
    b.Sub(m, C::MdiMenu, b.Of({ C::MdiSelect, C::MdiShowHistory, C::MdiClearHistory }));
    // Kept as a named menu because it still needs a submenu of its own before it can be attached
    // to `m`.
    juce::PopupMenu bookmarks = b.Of({ C::BookmarkNext, C::BookmarkPrevious, C::BookmarkAll, sep, C::BookmarkToggle,
                                     C::BookmarkClear, sep });
    b.Sub(bookmarks, C::BookmarkSetMenu, b.Of({ C::BookmarkToolBlock, C::BookmarkSpindleBlock }));
    b.Sub(m, C::BookmarksMenu, bookmarks);
    b.Items(m, { sep, C::Transformation, C::TransformShift, C::TransformScale, C::TransformRotate, C::TransformMirror,
                 C::TransformPoints, sep, C::TransformUndo, C::TransformReset, sep, C::TransformWarp, sep,
                 C::CopyToClipboard, C::PasteFromClipboard });
    return m;
}

// Takes a ratio, not a percentage: 1.0 gives "Current: 100.0%" and 0.755 gives "Current: 75.5%".
juce::String Percent(double factor)
{
    return "Current: " + juce::String(factor * 100.0, 1) + "%";
}

// Writes current values into the texts of the items that only display something. The overrides
// come from the settings record, the tool and coordinate system from the modal state.
void SetMachineTexts(Command& c)
{
    const SettingsData& s = SettingsDataInstance;
    c.SetItemText(C::TraverseValue, Percent(s.speedTraverseOverride));
    c.SetItemText(C::FeedValue, Percent(s.speedFeedOverride));
    c.SetItemText(C::SpindleOverrideValue, Percent(s.speedSpindleOverride));
    ModalState modal;
    // Without a modal state the tool and coordinate system items keep the text they had before;
    // the override texts above are already up to date by then.
    if (!Command::ReadModalState(modal)) return;
    const int tool = modal.currentTool;
    // Only a negative number counts as no tool; tool 0 is shown as "Active Tool: 0".
    c.SetItemText(C::ToolActive, tool < 0 ? juce::String("Active Tool: ---") : "Active Tool: " + juce::String(tool));
    c.SetItemText(C::CoordSystemActive, "Active Coordinate System: " + juce::String(modal.coordSystem));
}

// Tool slots with a tool number. The change and select ids end at slot 256;
// slots past it have no command and are left out.
void ToolMenus(Builder& b, juce::PopupMenu& change, juce::PopupMenu& select)
{
    const Interpreter::InterpCls* g = Interpreter::InterpreterInstance;
    // Both menus then stay empty, and MachineMenu still attaches them.
    if (g == nullptr) return;
    // Starts at 1 because offset 0 is the id of the submenu itself. Only the change ids are
    // checked against their end, so the select ids must span at least as many slots.
    for (int slot = 1; C::ToolChangeMenu + slot <= C::ToolChangeLast; ++slot)
    {
        const ToolTableEntry* e = g->setup.tools.GetEntry(slot);
        // Slots without an entry or without a positive tool number get no item, but the ids of
        // later slots do not move up: the id follows the slot, not the tool number. Tool 12 in
        // slot 3 is ToolChangeMenu + 3.
        if (e == nullptr || e->number <= 0) continue;
        // A tool 12 of diameter 6.35 with the comment "rough" reads "Tool: 12, Dia: 6.35, rough";
        // with an empty comment the text ends after the diameter.
        juce::String text = "Tool: " + juce::String(e->number) + ", Dia: " + juce::String(e->D, 2);
        // The length is limited to the size of the field, so a comment that fills it without a
        // closing zero is not read past its end. This works only while `comment` is an array: for
        // a pointer, sizeof would give the pointer's size.
        const juce::String comment = juce::String::fromUTF8(e->comment, (int) strnlen(e->comment, sizeof e->comment));
        if (comment.isNotEmpty()) text += ", " + comment;
        // The same text goes to both commands of the slot, and before either is added, so that the
        // items are made with the present tool data.
        b.command.SetItemText(C::ToolChangeMenu + slot, text);
        b.command.SetItemText(C::ToolSelectMenu + slot, text);
        b.command.AddMenuItem(C::ToolChangeMenu + slot, change);
        b.command.AddMenuItem(C::ToolSelectMenu + slot, select);
    }
}

juce::PopupMenu MachineMenu(Builder& b)
{
    // Comes first, so that the value items added further down are made with the current texts.
    SetMachineTexts(b.command);
    juce::PopupMenu m;
    b.Items(m, { C::EmergencyStop, sep, C::ProgramStart, C::ProgramStop, C::ProgramPause, sep });
    b.Sub(m, C::MachineAdvanced, b.Of({ C::StartFromSelected, sep, C::StartBookmarkToBookmark,
        C::StartBeginningToBookmark, C::StartBookmarkToEnd, sep, C::StartLoop }));
    // Declares two menus: `options` starts with three items, `overrides` starts empty, takes the
    // three override submenus and then goes into `options` itself.
    juce::PopupMenu options = b.Of({ C::SingleStep, C::OptionalPause, C::IgnoreLimits }), overrides;
    b.Sub(overrides, C::TraverseMenu, b.Of({ C::TraverseValue, sep, C::TraverseReset, C::TraverseIncrease,
        C::TraverseDecrease }));
    b.Sub(overrides, C::FeedMenu, b.Of({ C::FeedValue, sep, C::FeedReset, C::FeedIncrease, C::FeedDecrease }));
    b.Sub(overrides, C::SpindleOverrideMenu, b.Of({ C::SpindleOverrideValue, sep, C::SpindleOverrideReset,
        C::SpindleOverrideIncrease, C::SpindleOverrideDecrease }));
    b.Sub(options, C::OverrideMenu, overrides);
    b.Sub(m, C::MachineOptions, options);
    b.Items(m, { sep, C::Mist, C::Flood });
    // The only submenu added with `withId` set.
    b.Sub(m, C::Spindle, b.Of({ C::SpindleCW, C::SpindleCCW }), true);
    b.Sub(m, C::OutputsMenu, b.Range(C::OutputFirst, C::OutputLast));
    m.addSeparator();
    juce::PopupMenu tools = b.Of({ C::ToolActive, sep }), change, select;
    // Has to run before the two Sub calls below, which attach `change` and `select` as they are at
    // that point.
    ToolMenus(b, change, select);
    b.Sub(tools, C::ToolChangeMenu, change);
    b.Sub(tools, C::ToolSelectMenu, select);
    b.Items(tools, { sep, C::EditToolTable });
    b.Sub(m, C::ToolsMenu, tools);
    m.addSeparator();

    juce::PopupMenu move = b.Of({ C::MoveToZero, C::MoveTo });
    b.Sub(move, C::MoveAxisToZero, b.AxisToZero(C::MoveAxisToZero));
    b.Items(move, { sep, C::MoveToG28, C::MoveToG30, sep, C::MoveToSelectedLine, C::MoveToSelectedLineXY, sep,
                    C::MovePositionToCamera, C::MoveCameraToPosition, sep, C::MoveCameraToSelectedLineXY });
    b.Sub(m, C::MoveMenu, move);
    juce::PopupMenu absolute = b.Of({ C::AbsoluteToZero, C::AbsoluteTo });
    b.Sub(absolute, C::AbsoluteAxisToZero, b.AxisToZero(C::AbsoluteAxisToZero));
    b.Items(absolute, { sep, C::AbsoluteToG28, C::AbsoluteToG30, sep, C::AbsoluteAsG28, C::AbsoluteAsG30, sep,
                        C::ResetTHC });
    b.Sub(m, C::AbsoluteMenu, absolute);
    juce::PopupMenu work = b.Of({ C::WorkToZero, C::WorkTo });
    b.Sub(work, C::WorkAxisToZero, b.AxisToZero(C::WorkAxisToZero));
    b.Items(work, { sep, C::WorkSelectedLine, C::WorkSelectedLineXY, sep, C::WorkCameraXY, sep, C::WorkMeasure });
    b.Sub(m, C::WorkMenu, work);
    juce::PopupMenu offset = b.Of({ C::OffsetToZero, C::OffsetTo });
    b.Sub(offset, C::OffsetAxisToZero, b.AxisToZero(C::OffsetAxisToZero));
    b.Sub(m, C::OffsetMenu, offset);
    juce::PopupMenu toolOffset = b.Of({ C::ToolOffsetToZero, C::ToolOffsetTo });
    b.Sub(toolOffset, C::ToolOffsetAxisToZero, b.AxisToZero(C::ToolOffsetAxisToZero));
    b.Items(toolOffset, { sep, C::ToolOffsetFromTable, sep, C::ToolOffsetMeasure });
    b.Sub(m, C::ToolOffsetMenu, toolOffset);
    juce::PopupMenu coords = b.Of({ C::CoordSystemActive, sep });
    b.Sub(coords, C::CoordSystemSelectMenu, b.Range(C::CoordSystemSelectFirst, C::CoordSystemSelectLast));
    b.Items(coords, { sep, C::CoordSystemToZero, C::CoordSystemTo });
    b.Sub(coords, C::CoordSystemAxisToZero, b.AxisToZero(C::CoordSystemAxisToZero));
    b.Sub(m, C::CoordSystemMenu, coords);

    b.Items(m, { sep, C::Home });
    b.Sub(m, C::MeasureMenu, b.Of({ C::MeasureCoordSystem, C::MeasureWorkOffset, sep, C::MeasureCircleCenter, sep,
        C::MeasureSurface }));
    m.addSeparator();
    juce::PopupMenu user;
    // `n` is the position in the script list, while the command id is made from the script's own
    // slot, so an item runs its script even where position and slot differ.
    for (int n = 0; n < b.command.UserDefined().Count() && C::UserDefinedFirst + n <= C::UserDefinedLast; ++n)
    {
        // Splits the list into groups of ten: with 25 scripts a separator comes before positions
        // 10 and 20, giving groups of 10, 10 and 5.
        if (n > 0 && n % 10 == 0) user.addSeparator();
        if (const UserDefinedScript* script = b.command.UserDefined().Get(n))
            b.command.AddMenuItem(C::UserDefinedFirst + script->slot, user);
    }
    // With no scripts the separator leaves no trace, since juce::PopupMenu ignores one added to an
    // empty menu; reload is then the only item.
    b.Items(user, { sep, C::UserDefinedReload });
    b.Sub(m, C::UserDefinedMenu, user);
    m.addSeparator();
    juce::PopupMenu controller = b.Of({ C::ControllerReconnect, C::ControllerReset, sep, C::ControllerFirmwareUpdate,
                                      sep });
    b.Sub(controller, C::ControllerAdvanced, b.Of({ C::ControllerSetParameters, C::ControllerRevertToV1 }));
    b.Sub(m, C::ControllerMenu, controller);
    return m;
}

juce::PopupMenu HelpMenu(Builder& b)
{
    return b.Of({ C::HelpUserManual, C::HelpGCodeManual, sep, C::HelpCheckForUpdates, sep, C::HelpShowLog, sep,
                C::HelpAbout });
}

// First and last command id of one top-level menu, as handed to RefreshStates.
struct MenuRange { int first, last; };
// Indexed by menu position, so the order must match getMenuBarNames and the switch in BuildMenu. A
// command added to a menu with an id outside its range here gets no refresh when that menu opens.
const MenuRange ranges[] = { { C::FileClose, C::FileExit },
                              { C::ViewTop, C::ViewResetWindows },
                              { C::ProgramReload, C::PasteFromClipboard },
                              { C::EmergencyStop, C::ControllerProgramBatch },
                              { C::HelpUserManual, C::HelpAbout } };
}

// Translated anew at each call. MainWindow::resized adds up the widths of these names to size the
// bar, so after a change of language the bar needs a new layout, as RefreshMenuBar does.
juce::StringArray MainWindow::getMenuBarNames()
{
    return { Tr("File"), Tr("View"), Tr("Program"), Tr("Machine"), Tr("Help") };
}

// Chooses by position alone, so the result does not depend on the language the names are shown in.
juce::PopupMenu MainWindow::getMenuForIndex(int index, const juce::String&)
{
    return BuildMenu(index);
}

juce::PopupMenu MainWindow::BuildMenu(int index)
{
    // The index check protects the access to `ranges` and also the switch, whose default would
    // otherwise give the Help menu for any bad index.
    if (CommandInstance == nullptr || index < 0 || index > 4) return {};
    // While the form is busy every menu comes up empty, so no command can be chosen from the bar
    // until the work has ended.
    if (mainForm != nullptr && mainForm->IsBusy()) return {};
    // Must come before the menu is built, since the items are added with the state their commands
    // have at that moment.
    CommandInstance->RefreshStates(ranges[index].first, ranges[index].last);
    Builder b(*CommandInstance);
    switch (index)
    {
        case 0: return FileMenu(b);
        case 1: return ViewMenu(b);
        case 2: return ProgramMenu(b);
        case 3: return MachineMenu(b);
        // Only index 4 gets here, because the check at the top has turned away everything outside
        // 0 to 4.
        default: return HelpMenu(b);
    }
}
