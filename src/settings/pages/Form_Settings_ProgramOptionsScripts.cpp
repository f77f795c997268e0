/*
 * Lets the user pick a command or M-code in one of nine groups and edit the script that belongs to
 * it. The combo's item id carries the choice: a command id in the first eight groups, an M-code
 * number in the last. A click on a group's button turns that id into a file path with ScriptFile,
 * fills the file from the built-in script if it is missing or empty, and then opens it. The
 * command table and the script source are global pointers that may be null, so they are tested
 * before use.
 */
#include "settings/pages/Form_Settings_ProgramOptionsScripts.h"
#include "core/CommandIds.h"
#include "core/FileUtil.h"
#include "core/SettingsData.h"
#include "settings/SettingsInstances.h"
#include "settings/SettingsPageList.h"
#include <map>

namespace
{
namespace C = CommandId;

SettingsPageListStore<Form_Settings_ProgramOptionsScripts> registration("503 Program Options:Scripts");

// Index of the last group. Its item ids are M-code numbers and not command ids, so code that reads
// a selected id has to test for this group first.
constexpr int kMCodeGroup = 8;

// Ids a, a+1, .., b appended to `ids`.
void Range(std::vector<int>& ids, int a, int b)
{
    for (int i = a; i <= b; ++i) ids.push_back(i);
}

// The command ids offered by groups 0 to 7, in display order. The ranges include both ends and
// rely on the ids between them being consecutive. The M-code group falls to the default and gets
// an empty list.
std::vector<int> GroupIds(int g)
{
    std::vector<int> ids;
    switch (g)
    {
    case 0: ids = { C::ToolChangeMenu, C::ToolSelectMenu }; break;
    case 1: ids = { C::MoveToZero, C::MoveTo }; Range(ids, C::MoveAxisToZeroFirst, C::MoveCameraToPosition); break;
    case 2: ids = { C::AbsoluteToZero, C::AbsoluteTo }; Range(ids, C::AbsoluteAxisToZeroFirst, C::AbsoluteAsG30); break;
    case 3: ids = { C::WorkToZero, C::WorkTo }; Range(ids, C::WorkAxisToZeroFirst, C::WorkCameraXY); break;
    case 4:
        ids = { C::OffsetToZero, C::OffsetTo };
        Range(ids, C::OffsetAxisToZeroFirst, C::OffsetAxisToZeroLast);
        break;
    case 5:
        ids = { C::ToolOffsetToZero, C::ToolOffsetTo };
        Range(ids, C::ToolOffsetAxisToZeroFirst, C::ToolOffsetMeasure);
        break;
    case 6:
        Range(ids, C::CoordSystemSelectFirst, C::CoordSystemTo);
        Range(ids, C::CoordSystemAxisToZeroFirst, C::CoordSystemAxisToZeroLast);
        break;
    case 7: ids = { C::Home }; Range(ids, C::MeasureCoordSystem, C::MeasureSurface); break;
    default: break;
    }
    return ids;
}

const int kHeadingIds[8] = { C::ToolsMenu,  C::MoveMenu,       C::AbsoluteMenu,    C::WorkMenu,
                             C::OffsetMenu, C::ToolOffsetMenu, C::CoordSystemMenu, C::Home };

// An absent table or an unknown id gives an empty text, so a heading stays blank.
juce::String Text(int id)
{
    CommandBindingInfo info;
    return CommandBindingTableInstance != nullptr && CommandBindingTableInstance->GetItem(id, info) ? info.text
                                                                                                   : juce::String();
}

// The display text of every menu path, for "parent/text" item texts.
std::map<juce::String, juce::String> MenuTexts()
{
    std::map<juce::String, juce::String> texts;
    if (CommandBindingTableInstance == nullptr) return texts;
    for (int id = 0; id < CommandBindingTableInstance->GetItemCount(); ++id)
    {
        CommandBindingInfo info;
        // The leading "@" is dropped here and again when a command's parent path is looked up; the
        // two must agree or no parent would be found.
        if (CommandBindingTableInstance->GetItem(id, info)) texts[info.path.trimCharactersAtStart("@")] = info.text;
    }
    return texts;
}

juce::File ProfileFolder()
{
    // The two strings are joined without a separator, so the folder setting has to end with one.
    return juce::File(juce::String(SettingsDataInstance.profilesFolder) + juce::String(SettingsDataInstance.profileName));
}
}

juce::String Form_Settings_ProgramOptionsScripts::ScriptName(const juce::String& menuPath)
{
    // The slashes must become dots before the next step, which would otherwise delete them and run
    // the path's parts together. Paths that differ only in the removed characters give the same
    // file name.
    juce::String name = menuPath.trimCharactersAtStart("/").replaceCharacter('/', '.').replaceCharacter(' ', '_');
    name = name.removeCharacters("\\/:*?\"<>|[]()^#%&!@+={}'~");
    return name.replace("Machine.", "_");
}

Form_Settings_ProgramOptionsScripts::Form_Settings_ProgramOptionsScripts(Form_Settings* owner)
    : Form_SettingsBase(owner, "Scripts")
{
    const auto menus = MenuTexts();
    for (int g = 0; g < kGroups; ++g)
    {
        if (g < 7) heading[g].SetText(Text(kHeadingIds[g]));
        else if (g == 7) heading[g].SetText(Text(1004) + " & " + Text(1005));
        else heading[g].SetText("M-Code");
        command[g].SetCaption("Command:");
        command[g].preferredWidth = 200;
        command[g].addItem("---", -1);
        if (g == kMCodeGroup)
            for (int n = 2; n <= 9; ++n) command[g].addItem("M" + juce::String(n), n);
        // Adds nothing for the M-code group, whose items were added above.
        for (int id : GroupIds(g))
        {
            CommandBindingInfo info;
            if (CommandBindingTableInstance == nullptr || !CommandBindingTableInstance->GetItem(id, info)) continue;
            // For "Machine/Move/To G28" the parent is "Machine/Move". Its display text and a slash
            // go in front of the command's own text; with no such parent the command's text stands
            // alone.
            const juce::String parent = info.path.trimCharactersAtStart("@").upToLastOccurrenceOf("/", false, false);
            auto it = menus.find(parent);
            command[g].addItem((it != menus.end() ? it->second + "/" : juce::String()) + info.text, id);
        }
        command[g].SetSelectedId(-1);
        edit[g].SetButtonText("Edit Script");
        edit[g].preferredWidth = 180;
        edit[g].preferredHeight = 25;
        edit[g].SetIndent(220);
        // The negative space lifts the button onto the command's line, and the indent moves it to
        // the right of the combo.
        edit[g].SetSpaceAbove(-34);
        for (MyBaseComp* w : std::initializer_list<MyBaseComp*> { &command[g], &edit[g] }) w->SetListener(this);
        for (juce::Component* c : std::initializer_list<juce::Component*> { &heading[g], &command[g], &edit[g] })
            addAndMakeVisible(c);
        // Rules stand between groups, so there is one fewer than there are groups.
        if (g < kGroups - 1) addAndMakeVisible(rule[g]);
    }
}

Form_Settings_ProgramOptionsScripts::~Form_Settings_ProgramOptionsScripts() = default;

void Form_Settings_ProgramOptionsScripts::OnIntChanged(MyBaseComp* source, int id)
{
    // Going back to "---" leaves the other groups alone, and it also ends any call that the resets
    // below might bring about.
    if (id == -1) return;
    // At most one group holds a choice.
    for (auto& c : command)
        if (source != &c) c.SetSelectedId(-1);
}

juce::File Form_Settings_ProgramOptionsScripts::ScriptFile(int g) const
{
    // The M-code group lists M-code numbers, the others command ids.
    const int selected = command[g].getSelectedId();
    const juce::File scripts = ProfileFolder().getChildFile("Scripts");
    if (g == kMCodeGroup)
        return selected >= 2 && selected <= 9 ? scripts.getChildFile("M" + juce::String(selected) + ".gcode")
                                              : juce::File();
    CommandBindingInfo info;
    // "---" has id -1 and an empty selection has id 0, so neither reaches the table.
    if (selected < 1 || CommandBindingTableInstance == nullptr
        || !CommandBindingTableInstance->GetItem(selected, info))
        return juce::File();
    return scripts.getChildFile(ScriptName(info.path) + ".gcode");
}

void Form_Settings_ProgramOptionsScripts::OnButtonClicked(MyBaseComp* source)
{
    for (int g = 0; g < kGroups; ++g)
    {
        if (source != &edit[g]) continue;
        const juce::File file = ScriptFile(g);
        if (file == juce::File()) return;
        // A script that has content is left as it is. An empty file counts as missing, so a user
        // who empties a script gets the built-in text back at the next click.
        if (!file.existsAsFile() || file.getSize() == 0)
        {
            const int id = command[g].getSelectedId();
            std::string text;
            // Without a script source the text stays empty, and an empty file is written.
            if (ScriptFileSourceInstance != nullptr)
                text = g == kMCodeGroup ? ScriptFileSourceInstance->DefaultMCodeScript(id)
                                        : ScriptFileSourceInstance->DefaultCommandScript(id);
            // Written beside the file and renamed over it; a failure leaves it
            // as it was, and says so.
            if (!file.getParentDirectory().createDirectory().wasOk()
                || !FileUtil::ReplaceFileContent(file.getFullPathName().toStdString(), text.data(), text.size()))
            {
                juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, getName(),
                                                       "The file could not be written: " + file.getFullPathName());
                return;
            }
        }
        if (file.existsAsFile() && ScriptFileSourceInstance != nullptr)
            ScriptFileSourceInstance->Open("file:" + file.getFullPathName());
        return;
    }
}
