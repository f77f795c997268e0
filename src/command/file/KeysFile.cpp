#include "command/file/KeysFile.h"
#include "command/dispatch/CommandTable.h"
#include "core/CodePage.h"
#include "core/CommandIds.h"
#include "core/FileUtil.h"
#include "core/KeysLine.h"
#include "core/TextUtil.h"
#include <algorithm>
#include <cstdint>

namespace KeysFile
{
namespace
{
namespace C = CommandId;

bool ParseLine(const juce::String& line, KeyMap& map)
{
    juce::String path;
    KeysLine::Binding read;
    if (! KeysLine::Parse(line, path, read)) return false;
    KeyBinding binding;
    binding.keyCode = read.keyCode;
    binding.mdiText = read.mdiText;
    binding.inputPin = read.inputPin;
    map[path] = binding;
    return true;
}

// What is wrong with a line KeysLine::Parse did not take.
juce::String WhySkipped(const juce::String& line)
{
    return KeysLine::SplitOutsideQuotes(line, '=').size() < 2
               ? "it has no \"=\" between a command and its key"
               : "it has more than one \"=\" outside double quotes";
}

struct DefaultRow { int id; int64_t keyCode; int inputPin; };
constexpr int64_t ext = 0x10000000;
constexpr int64_t ctrl = int64_t(2) << 32;
constexpr int64_t shiftCtrl = int64_t(3) << 32;
// The jog rows are X-, X+, Y-, Y+, Z-, Z+, A-, A+ of their family.
const DefaultRow defaultRows[] = {
    { C::ViewTop, ext + 0xBE, 0 },
    { C::ViewSide, ext + 0xBF, 0 },
    { C::ViewFront, ext + 0xC0, 0 },
    { C::ViewPerspective, ext + 0xC1, 0 },
    { C::ViewZoomIn, ext + 0xC2, 0 },
    { C::ViewZoomOut, ext + 0xC3, 0 },
    { C::ViewZoomPosition, ext + 0xC4, 0 },
    { C::ViewZoomPart, ext + 0xC5, 0 },
    { C::ViewFollowPosition, ext + 0xC6, 0 },
    { C::ViewCenterZero, ext + 0xC7, 0 },
    { C::LinesNext, ext + 0x57, 0 },
    { C::LinesNextPage, ext + 0x56, 0 },
    { C::LinesPrevious, ext + 0x50, 0 },
    { C::LinesPreviousPage, ext + 0x55, 0 },
    { C::FindComment, ctrl + 'f', 0 },
    { C::MdiShowHistory, ext + 0x52, 0 },
    { C::BookmarkNext, shiftCtrl + 'F', 0 },
    { C::BookmarkToggle, 9, 0 },
    { C::CopyToClipboard, ctrl + 'c', 0 },
    { C::PasteFromClipboard, ctrl + 'v', 0 },
    { C::EmergencyStop, 27, 0 },
    { C::ProgramPause, 8, 0 },
    { C::JogAxisFirst, ctrl + ext + 0x51, 4097 },     { C::JogAxisFirst + 1, ctrl + ext + 0x53, 4098 },
    { C::JogAxisFirst + 2, ctrl + ext + 0x54, 4099 }, { C::JogAxisFirst + 3, ctrl + ext + 0x52, 4100 },
    { C::JogAxisFirst + 4, ctrl + ext + 0xFF, 4101 }, { C::JogAxisFirst + 5, ctrl + ext + 0x63, 4102 },
    { C::JogAxisFirst + 6, 0, 4103 },                 { C::JogAxisFirst + 7, 0, 4104 },
    { C::JogStepFirst, shiftCtrl + ext + 0x51, 8193 },     { C::JogStepFirst + 1, shiftCtrl + ext + 0x53, 8194 },
    { C::JogStepFirst + 2, shiftCtrl + ext + 0x54, 8195 }, { C::JogStepFirst + 3, shiftCtrl + ext + 0x52, 8196 },
    { C::JogStepFirst + 4, shiftCtrl + ext + 0xFF, 8197 }, { C::JogStepFirst + 5, shiftCtrl + ext + 0x63, 8198 },
    { C::JogStepFirst + 6, 0, 8199 },                      { C::JogStepFirst + 7, 0, 8200 },
};
}

namespace
{
// One line of the file, numbered from 1; false when it held something that
// was not read (said in `skipped`).
bool ReadLine(int number, const juce::String& line, KeyMap& map, juce::StringArray* skipped)
{
    if (ParseLine(line, map)) return true;
    if (skipped != nullptr && line.trim().isNotEmpty())
        skipped->add("line " + juce::String(number) + ": " + WhySkipped(line));
    return false;
}
}

void Parse(const juce::String& text, KeyMap& map, juce::StringArray* skipped)
{
    juce::StringArray lines;
    lines.addLines(text);
    for (int i = 0; i < lines.size(); ++i)
        ReadLine(i + 1, lines[i], map, skipped);
}

bool IsWritten(const KeyBinding& binding)
{
    return binding.keyCode != 0 || binding.mdiText.isNotEmpty() || binding.inputPin != 0;
}

juce::String LineOf(const juce::String& path, const KeyBinding& binding)
{
    return KeysLine::Line(path, binding.keyCode, binding.mdiText, binding.inputPin);
}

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
    bytes.resize((size_t) CodePage::StringToBytesCurrent(text, bytes.data(), (int) bytes.size()));
    return FileUtil::ReplaceFileContent(file.getFullPathName().toStdString(), bytes.data(), bytes.size());
}

namespace
{
void PutDefaults(KeyMap& map)
{
    for (const auto& entry : Defaults())
        map[entry.first] = entry.second;
}

juce::String KeyText(int64_t key)
{
    return juce::String::fromUTF8(TextUtil::KeyPressToText(key).c_str());
}

// Reads the file's bytes line by line. A NUL byte would end the text of the
// line where it stands and leave the rest unsaid, so such a line is not read.
// Returns the number of lines read; `lineOf` gets the last line that set each path.
int ReadLines(const std::string& bytes, KeyMap& map, std::unordered_map<juce::String, int>& lineOf,
              juce::StringArray* skipped)
{
    int read = 0, number = 0;
    size_t at = 0;
    while (at < bytes.size())
    {
        size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        ++number;
        const std::string raw = bytes.substr(at, end - at);
        at = end;
        if (at < bytes.size() && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        if (at < bytes.size()) ++at;
        if (raw.find('\0') != std::string::npos)
        {
            if (skipped != nullptr) skipped->add("line " + juce::String(number) + ": it holds a NUL byte");
            continue;
        }
        KeyMap one;
        if (!ReadLine(number, CodePage::BytesToStringCurrent(raw.data(), (int) raw.size()), one, skipped)) continue;
        ++read;
        for (auto& entry : one)
        {
            lineOf[entry.first] = number;
            map[entry.first] = entry.second;
        }
    }
    return read;
}

juce::String EmergencyStopPath()
{
    return CommandTable::PathOf(C::EmergencyStop, {}, nullptr).path;
}

// A binding the emergency stop's key rule changed: the e-stop itself
// (keyCode 0: the map gave it no key, it got its default) or a command whose
// key, `keyCode`, was the e-stop's and was taken from it.
struct Refusal { juce::String path; int64_t keyCode = 0; };

// The emergency stop always has a key, and no other command has it: without
// one it gets its default; any other binding of its key (also with more
// modifiers held) loses that key, keeping its MDI text and pin.
std::vector<Refusal> KeepEmergencyStopKey(KeyMap& map)
{
    const juce::String estopPath = EmergencyStopPath();
    KeyBinding& estop = map[estopPath];
    std::vector<Refusal> refused;
    if (estop.keyCode == 0)
    {
        estop.keyCode = DefaultOf(C::EmergencyStop).keyCode;
        refused.push_back({ estopPath, 0 });
    }
    // Any combination that holds the e-stop's key is the e-stop's: a jog
    // key's Ctrl held with it must not make it another command.
    for (auto& entry : map)
        if (entry.first != estopPath && KeysLine::SameKeyWithMoreModifiers(estop.keyCode, entry.second.keyCode))
        {
            refused.push_back({ entry.first, entry.second.keyCode });
            entry.second.keyCode = 0;
        }
    std::sort(refused.begin(), refused.end(),
              [](const Refusal& a, const Refusal& b) { return a.path < b.path; });
    return refused;
}

// Load, with what the emergency stop's key rule changed in `refused`.
LoadResult LoadChecked(const juce::File& file, KeyMap& map, juce::String* why, juce::StringArray* skipped,
                       juce::StringArray* refused)
{
    std::unordered_map<juce::String, int> lineOf;
    LoadResult result = LoadResult::Read;
    if (file.exists())
    {
        // A FIFO or a device in the file's place would hold the start for ever.
        std::string bytes, reason;
        if (!FileUtil::ReadRegularFile(file.getFullPathName().toStdString(), bytes, reason))
        {
            if (why != nullptr) *why = juce::String::fromUTF8(reason.c_str());
            result = LoadResult::Unreadable;
        }
        else if (ReadLines(bytes, map, lineOf, skipped) == 0)
        {
            if (why != nullptr)
                *why = bytes.find_first_not_of(" \t\r\n") == std::string::npos ? "it is empty"
                                                                                 : "none of its lines can be read";
            result = LoadResult::Unreadable;
        }
        // A file that gives no binding at all is taken for one gone wrong:
        // the machine keeps its stop and pause keys.
        if (result == LoadResult::Unreadable) PutDefaults(map);
    }
    else
    {
        // The defaults hold the emergency-stop and pause keys: they apply even
        // when the profile folder cannot take the file.
        PutDefaults(map);
        result = Save(file, DefaultText()) ? LoadResult::WroteDefaults : LoadResult::DefaultsNotWritten;
    }
    const juce::String estopKey = KeyText(DefaultOf(C::EmergencyStop).keyCode);
    for (const Refusal& r : KeepEmergencyStopKey(map))
    {
        if (refused == nullptr) continue;
        if (r.keyCode == 0)
        {
            refused->add("the file gives the emergency stop no key; it keeps " + estopKey);
            continue;
        }
        const auto line = lineOf.find(r.path);
        refused->add((line != lineOf.end() ? "line " + juce::String(line->second) + ": " : juce::String())
                     + "\"" + r.path + "\" is not given " + KeyText(r.keyCode)
                     + ", which is the emergency stop's key; the emergency stop keeps it");
    }
    return result;
}
}

LoadResult Load(const juce::File& file, KeyMap& map, juce::String* why, juce::StringArray* skipped)
{
    return LoadChecked(file, map, why, skipped, nullptr);
}

namespace
{
// Message thread: the command object reads the file there. The start puts
// them in the log, the status line and an alert once its window is up.
juce::StringArray problems;

void Problem(const juce::String& text)
{
    problems.add(text);
}
}

LoadResult LoadAndReport(const juce::File& file, KeyMap& map)
{
    problems.clear();
    juce::String why;
    juce::StringArray skipped, refused;
    const LoadResult result = LoadChecked(file, map, &why, &skipped, &refused);
    const juce::String path = file.getFullPathName();
    const juce::String defaultsUsed = " The default key bindings are used in this run; the file is kept as it is.";
    // Each line left out is a binding the user made and now lacks.
    constexpr int named = 5;
    for (int i = 0; i < skipped.size() && i < named; ++i)
        Problem("Key binding skipped in " + path + ", " + skipped[i] + ".");
    if (skipped.size() > named)
        Problem(juce::String(skipped.size() - named) + " more lines skipped in " + path + ".");
    for (const juce::String& r : refused) Problem("Key binding refused in " + path + ", " + r + ".");
    switch (result)
    {
        case LoadResult::Unreadable:
            problems.insert(0, "Key bindings not read from " + path + ": " + why + "." + defaultsUsed);
            break;
        case LoadResult::DefaultsNotWritten:
            problems.insert(0, "Default key bindings not written: " + path);
            break;
        case LoadResult::Read:
        case LoadResult::WroteDefaults: break;
    }
    return result;
}

juce::StringArray TakeProblems()
{
    juce::StringArray taken;
    taken.swapWith(problems);
    return taken;
}
}
