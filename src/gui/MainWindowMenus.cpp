// The five menus of the main window, built from command ids each time one
// opens, after the ids' enabled and ticked state has been refreshed.
#include "gui/MainWindow.h"
#include "gui/MainForm.h"
#include "command/Command.h"
#include "command/scripts/UserDefinedHandlers.h"
#include "core/CodePage.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include <initializer_list>

namespace
{
constexpr int sep = -1;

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
    void Sub(juce::PopupMenu& menu, int id, const juce::PopupMenu& sub, bool withId = false)
    {
        command.AddSubMenu(id, menu, sub, withId);
    }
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
    b.Items(m, { 2, 3 });
    for (int n = 0; n < RecentFilesList.size() && n < 100; ++n) b.command.AddMenuItem(6 + n, recent);
    b.Sub(m, 5, recent);
    b.Items(m, { sep, 106, 107, 108, 109, 110, 111, sep, 112, 113, 114, sep, 115, 116, 117, 118, sep });
    for (int id = 120; id <= 151; ++id)
        if (const CommandItem* item = b.command.GetItem(id))
            if (!item->path.startsWith("/File/Language_ID")) b.command.AddMenuItem(id, languages);
    b.Sub(m, 119, languages);
    b.Items(m, { sep, 152 });
    return m;
}

juce::PopupMenu ViewMenu(Builder& b)
{
    juce::PopupMenu m;
    b.Items(m, { 155, 156, 157, 158, sep, 159, 160, 161, 162, sep, 163, 164, sep });
    b.Sub(m, 165, b.Range(166, 177));
    m.addSeparator();
    b.Sub(m, 178, b.Range(179, 181));
    b.Items(m, { sep, 182 });
    return m;
}

juce::PopupMenu ProgramMenu(Builder& b)
{
    juce::PopupMenu m;
    b.Items(m, { 185, 186, sep });
    b.Sub(m, 187, b.Of({ 188, 189, 190, 191, sep, 192, 193, sep, 194, 195, 196, sep, 197 }));
    b.Sub(m, 198, b.Of({ 199, 200, 201 }));
    juce::PopupMenu bookmarks = b.Of({ 203, 204, 205, sep, 206, 207, sep });
    b.Sub(bookmarks, 208, b.Of({ 209, 210 }));
    b.Sub(m, 202, bookmarks);
    b.Items(m, { sep, 211, 212, 213, 214, 215, 216, sep, 217, 218, sep, 219, sep, 223, 224 });
    return m;
}

juce::String Percent(double factor)
{
    return "Current: " + juce::String(factor * 100.0, 1) + "%";
}

void SetMachineTexts(Command& c)
{
    const SettingsData& s = SettingsDataInstance;
    c.SetItemText(237, Percent(s.speedTraverseOverride));
    c.SetItemText(242, Percent(s.speedFeedOverride));
    c.SetItemText(248, Percent(s.speedSpindleOverride));
    ModalState modal;
    if (!Command::ReadModalState(modal)) return;
    const int tool = modal.currentTool;
    c.SetItemText(275, tool < 0 ? juce::String("Active Tool: ---") : "Active Tool: " + juce::String(tool));
    c.SetItemText(978, "Active Coordinate System: " + juce::String(modal.coordSystem));
}

// Tool slots with a tool number. The change and select ids end at slot 256;
// slots past it have no command and are left out.
void ToolMenus(Builder& b, juce::PopupMenu& change, juce::PopupMenu& select)
{
    const Interpreter::InterpCls* g = Interpreter::InterpreterInstance;
    if (g == nullptr) return;
    for (int slot = 1; slot <= 256; ++slot)
    {
        const ToolTableEntry* e = g->setup.tools.GetEntry(slot);
        if (e == nullptr || e->number <= 0) continue;
        juce::String text = "Tool: " + juce::String(e->number) + ", Dia: " + juce::String(e->D, 2);
        const juce::String comment = juce::String::fromUTF8(e->comment, (int) strnlen(e->comment, sizeof e->comment));
        if (comment.isNotEmpty()) text += ", " + comment;
        b.command.SetItemText(276 + slot, text);
        b.command.SetItemText(577 + slot, text);
        b.command.AddMenuItem(276 + slot, change);
        b.command.AddMenuItem(577 + slot, select);
    }
}

juce::PopupMenu MachineMenu(Builder& b)
{
    SetMachineTexts(b.command);
    juce::PopupMenu m;
    b.Items(m, { 227, sep, 228, 229, 230, sep });
    b.Sub(m, 253, b.Of({ 256, sep, 257, 258, 259, sep, 254 }));
    juce::PopupMenu options = b.Of({ 232, 233, 234 }), overrides;
    b.Sub(overrides, 236, b.Of({ 237, sep, 238, 239, 240 }));
    b.Sub(overrides, 241, b.Of({ 242, sep, 243, 244, 245 }));
    b.Sub(overrides, 247, b.Of({ 248, sep, 249, 250, 251 }));
    b.Sub(options, 235, overrides);
    b.Sub(m, 231, options);
    b.Items(m, { sep, 260, 261 });
    b.Sub(m, 262, b.Of({ 263, 264 }), true);
    b.Sub(m, 265, b.Range(266, 273));
    m.addSeparator();
    juce::PopupMenu tools = b.Of({ 275, sep }), change, select;
    ToolMenus(b, change, select);
    b.Sub(tools, 276, change);
    b.Sub(tools, 577, select);
    b.Items(tools, { sep, 878 });
    b.Sub(m, 274, tools);
    m.addSeparator();

    juce::PopupMenu move = b.Of({ 880, 881 });
    b.Sub(move, 883, b.AxisToZero(883));
    b.Items(move, { sep, 895, 896, sep, 897, 898, sep, 899, 900, sep, 901 });
    b.Sub(m, 879, move);
    juce::PopupMenu absolute = b.Of({ 903, 904 });
    b.Sub(absolute, 906, b.AxisToZero(906));
    b.Items(absolute, { sep, 918, 919, sep, 920, 921, sep, 922 });
    b.Sub(m, 902, absolute);
    juce::PopupMenu work = b.Of({ 924, 925 });
    b.Sub(work, 927, b.AxisToZero(927));
    b.Items(work, { sep, 940, 941, sep, 942, sep, 939 });
    b.Sub(m, 923, work);
    juce::PopupMenu offset = b.Of({ 944, 945 });
    b.Sub(offset, 947, b.AxisToZero(947));
    b.Sub(m, 943, offset);
    juce::PopupMenu toolOffset = b.Of({ 960, 961 });
    b.Sub(toolOffset, 963, b.AxisToZero(963));
    b.Items(toolOffset, { sep, 975, sep, 976 });
    b.Sub(m, 959, toolOffset);
    juce::PopupMenu coords = b.Of({ 978, sep });
    b.Sub(coords, 979, b.Range(980, 988));
    b.Items(coords, { sep, 989, 990 });
    b.Sub(coords, 992, b.AxisToZero(992));
    b.Sub(m, 977, coords);

    b.Items(m, { sep, 1004 });
    b.Sub(m, 1005, b.Of({ 1006, 1007, sep, 1008, sep, 1009 }));
    m.addSeparator();
    juce::PopupMenu user;
    for (int n = 0; n < b.command.UserDefined().Count() && n < 100; ++n)
    {
        if (n > 0 && n % 10 == 0) user.addSeparator();
        if (const UserDefinedScript* script = b.command.UserDefined().Get(n))
            b.command.AddMenuItem(1020 + script->slot, user);
    }
    b.Items(user, { sep, 1120 });
    b.Sub(m, 1019, user);
    m.addSeparator();
    juce::PopupMenu controller = b.Of({ 1122, 1123, sep, 1124, sep });
    b.Sub(controller, 1125, b.Of({ 1126, 1128 }));
    b.Sub(m, 1121, controller);
    return m;
}

juce::PopupMenu HelpMenu(Builder& b)
{
    return b.Of({ 1134, 1135, sep, 1139, sep, 1140, sep, 1141 });
}

struct MenuRange { int first, last; };
const MenuRange ranges[] = { { 2, 152 }, { 155, 182 }, { 185, 224 }, { 227, 1131 }, { 1134, 1141 } };
}

juce::StringArray MainWindow::getMenuBarNames()
{
    return { Tr("File"), Tr("View"), Tr("Program"), Tr("Machine"), Tr("Help") };
}

juce::PopupMenu MainWindow::getMenuForIndex(int index, const juce::String&)
{
    return BuildMenu(index);
}

juce::PopupMenu MainWindow::BuildMenu(int index)
{
    if (CommandInstance == nullptr || index < 0 || index > 4) return {};
    if (mainForm != nullptr && mainForm->IsBusy()) return {};
    CommandInstance->RefreshStates(ranges[index].first, ranges[index].last);
    Builder b(*CommandInstance);
    switch (index)
    {
        case 0: return FileMenu(b);
        case 1: return ViewMenu(b);
        case 2: return ProgramMenu(b);
        case 3: return MachineMenu(b);
        default: return HelpMenu(b);
    }
}
