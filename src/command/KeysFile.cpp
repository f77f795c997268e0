/*
 * Turns the key bindings file into a map from command path to binding and back, and supplies
 * built-in bindings when there is no file. Load reads an existing file through Parse, one binding
 * per line. Otherwise it fills the map from the default rows and saves the same rows as text. Both
 * directions go through KeysLine for the line format and CodePage for the bytes, so they have to
 * change together.
 */
#include "command/KeysFile.h"
#include "command/CommandTable.h"
#include "core/CodePage.h"
#include "core/FileUtil.h"
#include "core/KeysLine.h"
#include <cstdint>

namespace KeysFile
{
namespace
{
// A line that KeysLine cannot parse is skipped without a message. When a path occurs twice, the
// later line replaces the earlier one.
void ParseLine(const juce::String& line, KeyMap& map)
{
    juce::String path;
    KeysLine::Binding read;
    if (! KeysLine::Parse(line, path, read)) return;
    KeyBinding binding;
    binding.keyCode = read.keyCode;
    binding.mdiText = read.mdiText;
    binding.inputPin = read.inputPin;
    map[path] = binding;
}

struct DefaultRow { int id; int64_t keyCode; int inputPin; };
constexpr int64_t ext = 0x10000000;
// Modifiers sit above the low 32 bits, so adding them never disturbs the key or ext. For example,
// ctrl + 'f' is 0x200000066, and shiftCtrl also sets the bit below ctrl's.
constexpr int64_t ctrl = int64_t(2) << 32;
constexpr int64_t shiftCtrl = int64_t(3) << 32;
const DefaultRow defaultRows[] = {
    { 155, ext + 0xBE, 0 }, { 156, ext + 0xBF, 0 }, { 157, ext + 0xC0, 0 }, { 158, ext + 0xC1, 0 },
    { 159, ext + 0xC2, 0 }, { 160, ext + 0xC3, 0 }, { 161, ext + 0xC4, 0 }, { 162, ext + 0xC5, 0 },
    { 163, ext + 0xC6, 0 }, { 164, ext + 0xC7, 0 },
    { 188, ext + 0x57, 0 }, { 189, ext + 0x56, 0 }, { 190, ext + 0x50, 0 }, { 191, ext + 0x55, 0 },
    { 194, ctrl + 'f', 0 }, { 200, ext + 0x52, 0 }, { 203, shiftCtrl + 'F', 0 }, { 206, 9, 0 },
    { 223, ctrl + 'c', 0 }, { 224, ctrl + 'v', 0 }, { 227, 27, 0 }, { 230, 8, 0 },
    { 1144, ctrl + ext + 0x51, 4097 }, { 1145, ctrl + ext + 0x53, 4098 },
    { 1146, ctrl + ext + 0x54, 4099 }, { 1147, ctrl + ext + 0x52, 4100 },
    { 1148, ctrl + ext + 0xFF, 4101 }, { 1149, ctrl + ext + 0x63, 4102 },
    { 1150, 0, 4103 }, { 1151, 0, 4104 },
    { 1170, shiftCtrl + ext + 0x51, 8193 }, { 1171, shiftCtrl + ext + 0x53, 8194 },
    { 1172, shiftCtrl + ext + 0x54, 8195 }, { 1173, shiftCtrl + ext + 0x52, 8196 },
    { 1174, shiftCtrl + ext + 0xFF, 8197 }, { 1175, shiftCtrl + ext + 0x63, 8198 },
    { 1176, 0, 8199 }, { 1177, 0, 8200 },
};
}

void Parse(const juce::String& text, KeyMap& map)
{
    juce::StringArray lines;
    lines.addLines(text);
    for (const juce::String& line : lines)
        ParseLine(line, map);
}

bool IsWritten(const KeyBinding& binding)
{
    return binding.keyCode != 0 || binding.mdiText.isNotEmpty() || binding.inputPin != 0;
}

juce::String LineOf(const juce::String& path, const KeyBinding& binding)
{
    return KeysLine::Line(path, binding.keyCode, binding.mdiText, binding.inputPin);
}

// An id without a row gets an untouched KeyBinding.
KeyBinding DefaultOf(int id)
{
    KeyBinding binding;
    for (const DefaultRow& row : defaultRows)
        if (row.id == id)
        {
            binding.keyCode = row.keyCode;
            binding.inputPin = row.inputPin;
        }
    return binding;
}

std::vector<std::pair<juce::String, KeyBinding>> Defaults()
{
    std::vector<std::pair<juce::String, KeyBinding>> list;
    for (const DefaultRow& row : defaultRows)
        list.emplace_back(CommandTable::PathOf(row.id, {}, nullptr).path, DefaultOf(row.id));
    return list;
}

// Nothing is put between the entries, so each line's ending has to come from KeysLine::Line.
juce::String DefaultText()
{
    juce::String text;
    for (const auto& entry : Defaults())
        text += LineOf(entry.first, entry.second);
    return text;
}

bool Save(const juce::File& file, const juce::String& text)
{
    // In the current code page, as Load reads it back.
    std::string bytes((size_t) text.length() * 4 + 1, '\0');
    // The buffer allows four bytes per character plus one, and is then cut to the count actually
    // converted.
    bytes.resize((size_t) CodePage::StringToBytesCurrent(text, bytes.data(), (int) bytes.size()));
    return FileUtil::ReplaceFileContent(file.getFullPathName().toStdString(), bytes.data(), bytes.size());
}

// Defaults are not mixed into an existing file: a command it does not mention gets no binding from
// here. An unreadable file leaves the map as it was and is not overwritten.
LoadResult Load(const juce::File& file, KeyMap& map)
{
    if (file.exists())
    {
        juce::MemoryBlock bytes;
        if (file.isDirectory() || !file.loadFileAsData(bytes)) return LoadResult::Unreadable;
        Parse(CodePage::BytesToStringCurrent((const char*) bytes.getData(), (int) bytes.getSize()), map);
        return LoadResult::Read;
    }
    // The defaults hold the emergency-stop and pause keys: they apply even
    // when the profile folder cannot take the file.
    for (const auto& entry : Defaults())
        map[entry.first] = entry.second;
    return Save(file, DefaultText()) ? LoadResult::WroteDefaults : LoadResult::DefaultsNotWritten;
}
}
