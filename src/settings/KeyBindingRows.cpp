/*
 * Carries command bindings from the command table into editable rows and, on OK, out to the text
 * of "Keys.txt" and back into the table. Both outputs reduce a row in the same way, so a field
 * dropped as a duplicate is missing from each. The file comes first, and the table is touched only
 * once the file has been replaced. On the way back, commands are matched to rows by menu path, not
 * by id.
 */
#include "settings/KeyBindingRows.h"
#include "core/CommandIds.h"
#include "core/FileUtil.h"
#include "core/KeysLine.h"
#include "core/SettingsData.h"
#include "core/TextUtil.h"
#include <cerrno>
#include <cstring>
#include <map>

namespace
{
namespace C = CommandId;
// The rows end with the jog commands; the ids after them are unused or for debugging.
constexpr int kFirstRowId = C::FileMenu, kLastRowId = C::JogSpeedDecrease;

// A row's bindings after its duplicate flags are applied. Key 0, empty MDI text and pin 0 together
// mean unbound, and such a row is skipped in both outputs.
struct Binding
{
    int64_t key = 0;
    juce::String mdi;
    int pin = 0;
};

// The fields a row contributes: a duplicated field is dropped, the rest kept.
Binding EffectiveBinding(const KeyBindingRow& r)
{
    Binding b;
    b.key = r.keyDuplicate ? 0 : r.key;
    b.mdi = r.mdiDuplicate ? juce::String() : r.mdi;
    b.pin = (r.pinDuplicate || r.pin == -1) ? 0 : r.pin;
    return b;
}

std::string FormatLine(const KeyBindingRow& r, const Binding& b)
{
    // The command object reads the file back: one line format for both.
    return KeysLine::Line(r.path, b.key, b.mdi, b.pin).toStdString();
}
}

bool KeyBindingRows::IsExcludedId(int id)
{
    return (id >= C::RecentMenu && id <= C::RecentLast) || (id >= C::LanguageMenu && id <= C::LanguageLast)
           || id == C::TraverseValue || id == C::FeedValue || id == C::SpindleOverrideValue
           || (id >= C::ToolChangeFirst && id <= C::ToolChangeLast)
           || (id >= C::ToolSelectFirst && id <= C::ToolSelectLast)
           || id == C::MoveToValue || id == C::AbsoluteToValue || id == C::WorkToValue || id == C::OffsetToValue
           || id == C::ToolOffsetToValue || id == C::CoordSystemToValue
           || (id >= C::ControllerMenu && id <= C::ControllerProgramBatch) || id == C::JogSpeedValue;
}

void KeyBindingRows::Build(const CommandBindingTable* table)
{
    rows.clear();
    if (table == nullptr) return;
    for (int id = kFirstRowId; id <= kLastRowId; ++id)
    {
        CommandBindingInfo info;
        if (IsExcludedId(id) || !table->GetItem(id, info)) continue;
        if (info.path.isEmpty() || info.path.startsWithChar('/')) continue;
        // Both path and text must still carry the default name; a user-defined command with a
        // display text of its own gets a row.
        if (info.path.startsWith("Machine/UserDefined_UD") && info.text.startsWith("UserDefined_UD")) continue;
        KeyBindingRow r;
        r.id = id;
        r.path = info.path;
        r.text = info.text;
        r.key = info.key;
        r.mdi = info.mdi;
        r.pin = info.pin;
        while (r.depth < r.path.length() && r.path[r.depth] == '@') ++r.depth;
        // For the path "@View/Zoom" the loop above leaves depth at 1, and counting the slash here
        // makes segments 2.
        r.segments = 1;
        for (auto c : r.path) if (c == '/') ++r.segments;
        rows.push_back(r);
    }
}

// The pointer leads into the vector, so it is valid only until the next Build.
KeyBindingRow* KeyBindingRows::Get(int index)
{
    if (index < 0 || index >= (int) rows.size()) return nullptr;
    return &rows[(size_t) index];
}

std::string KeyBindingRows::FormatFile() const
{
    std::string text;
    for (const auto& r : rows)
    {
        const Binding b = EffectiveBinding(r);
        if (b.key == 0 && b.mdi.isEmpty() && b.pin == 0) continue;
        text += FormatLine(r, b);
    }
    return text;
}

juce::File KeyBindingRows::KeysFileOfProfile()
{
    // Folder and name are joined without a separator, so profilesFolder must end with one.
    const juce::String folder = juce::String(SettingsDataInstance.profilesFolder) + juce::String(SettingsDataInstance.profileName);
    return juce::File(folder).getChildFile("Keys.txt");
}

bool KeyBindingRows::Write(const juce::File& keysFile, CommandBindingTable* table, juce::String& error) const
{
    const std::string text = FormatFile();
    // Written beside the target and renamed over it: the old file stays
    // whole until the new one is complete on disk.
    if (!FileUtil::ReplaceFileContent(keysFile.getFullPathName().toStdString(), text.data(), text.size()))
    {
        // The reason is taken from errno, so no call that could change it belongs between the
        // failed write and this line.
        error = "Cannot write " + keysFile.getFullPathName() + ": " + juce::String(std::strerror(errno));
        return false;
    }
    if (table != nullptr)
    {
        // All bindings are set before the single BindingsChanged call, because the lists it
        // rebuilds are derived from them.
        ApplyToTable(*table);
        table->BindingsChanged();
    }
    return true;
}

void KeyBindingRows::ApplyToTable(CommandBindingTable& table) const
{
    // Keyed by path, so commands sharing a path receive the same bindings. If several bound rows
    // share one, the last row wins.
    std::map<juce::String, Binding> remembered;
    for (const auto& r : rows)
    {
        const Binding b = EffectiveBinding(r);
        if (b.key == 0 && b.mdi.isEmpty() && b.pin == 0) continue;
        remembered[r.path] = b;
    }
    // Covers the whole table, not just the commands that have rows. A command whose path is not
    // remembered gets the empty binding, which is how clearing a row takes effect; hidden commands
    // are skipped and keep theirs.
    for (int id = 0; id < table.GetItemCount(); ++id)
    {
        CommandBindingInfo info;
        if (!table.GetItem(id, info) || info.path.startsWithChar('/')) continue;
        Binding b;
        auto it = remembered.find(info.path);
        if (it != remembered.end()) b = it->second;
        // The text for the menus joins key and MDI text: a key shown as F5 with the MDI text G0 X0
        // gives "F5   /G0 X0". With only one of them there is no slash, and a pin does not appear.
        juce::String shortcut;
        if (b.key != 0) shortcut = juce::String::fromUTF8(TextUtil::KeyPressToText(b.key).c_str());
        if (b.mdi.isNotEmpty())
        {
            if (shortcut.isNotEmpty()) shortcut << "   /";
            shortcut << b.mdi;
        }
        table.SetBinding(id, b.key, b.mdi, b.pin, shortcut);
    }
}
