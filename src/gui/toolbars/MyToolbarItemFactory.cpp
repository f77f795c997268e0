/*
 * Supplies a toolbar with command buttons, first a built-in set and then those listed in a user's
 * button file. Loading splits each line into tokens, matches the first against names derived from
 * the command table and appends entries. The toolbar then asks for the default set and creates a
 * button per id, with the sign of the id telling file buttons from built-in ones. Entries must
 * therefore be loaded before the toolbar is filled.
 */
#include "gui/toolbars/MyToolbarItemFactory.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "core/CoreInstances.h"
#include "core/FileUtil.h"
#include "core/QuotedText.h"
#include "gui/MainForm.h"
#include "core/ThemeColourTable.h"
#include "gui/lookandfeel/MyLookAndFeel.h"
#include "gui/toolbars/ToolbarIcons.h"

namespace
{
constexpr int kFaceSize = 63;
constexpr float kIconScale = 1.8f;
const juce::Colour kFrame(0xFFFFA500);
const juce::Colour kEmergencyRed(0xFFFF0000);

// Button name -> command ids (ascending) of the command table as it is now.
std::map<juce::String, std::vector<int>> ButtonNames()
{
    std::map<juce::String, std::vector<int>> names;
    if (CommandInstance == nullptr) return names;
    for (int id = CommandId::FileMenu; id <= CommandId::LastId; ++id)
        if (const CommandItem* item = CommandInstance->GetItem(id))
            names[MyToolbarItemFactory::ButtonNameOf(item->path)].push_back(id);
    return names;
}
}

MyToolbarItemFactory::MyToolbarItemFactory(juce::Button::Listener* buttonListener, std::vector<int> builtInItems,
                                           bool separatorFirst)
    : listener(buttonListener), builtIn(std::move(builtInItems)), separatorBeforeEntries(separatorFirst)
{
}

void MyToolbarItemFactory::LoadProfileFile(const char* fileName)
{
    LoadButtonFile(Command::GetProfileFolder().getChildFile(fileName));
}

void MyToolbarItemFactory::getAllToolbarItemIds(juce::Array<int>& ids)
{
    // Built-in separators are negative and are left out here, since the separator bar is added
    // once below.
    for (int id : builtIn)
        if (id > 0) ids.add(id);
    ids.add(separatorBarId);
    ids.add(spacerId);
    ids.add(flexibleSpacerId);
    for (const ToolbarButtonEntry& e : entries)
        if (e.id != 0) ids.add(e.id);
}

void MyToolbarItemFactory::getDefaultItemSet(juce::Array<int>& ids)
{
    // The toolbar creates the items in this order right after asking for it.
    createdSinceFill.clear();
    for (int id : builtIn) ids.add(id);
    if (separatorBeforeEntries && !entries.empty()) ids.add(separatorBarId);
    // Id 0 is the entry list's own mark for a separator and is translated to the framework's id
    // here.
    for (const ToolbarButtonEntry& e : entries) ids.add(e.id != 0 ? e.id : (int) separatorBarId);
}

juce::ToolbarItemComponent* MyToolbarItemFactory::createItem(int itemId)
{
    const int command = CommandOf(itemId);
    // Checked on the masked id, so an id with just the file button bit set gives no button either.
    if (command == 0) return nullptr;
    const juce::String fullText = CommandInstance != nullptr ? CommandInstance->GetItemFullText(command, "/") : juce::String();
    juce::String label = LabelOf(fullText);
    if (itemId < 0)
    {
        // The n-th button of this id in this fill takes the n-th line's label.
        int skip = createdSinceFill[itemId]++;
        for (const ToolbarButtonEntry& e : entries)
        {
            // The id test comes first, so skip counts down on matching entries alone. With one
            // command listed twice, the first button has skip 0 and takes the first line; the
            // second has skip 1, passes that line and takes the next.
            if (e.id != itemId || skip-- > 0) continue;
            if (e.text.isNotEmpty()) label = e.text;
            break;
        }
    }
    // File buttons have negative ids and show text even when their command has an icon.
    const juce::MemoryBlock* icon = itemId > 0 ? ToolbarIcons::Get(command) : nullptr;
    const void* iconData = icon != nullptr ? icon->getData() : nullptr;
    const int iconSize = icon != nullptr ? (int) icon->getSize() : 0;
    const juce::Colour colour = icon != nullptr && command == Command::IdEmergencyStop ? kEmergencyRed
                                                                                        : ThemeColourTable::Current(4);
    const juce::String text = icon != nullptr ? juce::String() : label;
    auto face = [&](bool on) {
        return MyLookAndFeel::DrawButtonFace(kFaceSize, kFaceSize, 0, 0, nullptr, 0, kIconScale, 0.0f, iconData,
                                             iconSize, colour, on, on, kFrame, text);
    };
    // The button takes ownership of both drawables, the normal and the toggled-on face.
    auto* button = new juce::ToolbarButton(itemId, fullText, face(false), face(true));
    // The hint shows the tooltip: the command's full name until a language
    // change sets it again.
    button->setTooltip(fullText);
    if (listener != nullptr) button->addListener(listener);
    return button;
}

juce::StringArray MyToolbarItemFactory::Tokenise(const juce::String& line, bool* unclosedQuote)
{
    bool quoted = false;
    // At least one part is expected back, even for an empty line, because back() below needs one.
    std::vector<juce::String> parts = QuotedText::Split(line, " \t\r\n", &quoted);
    // A line that ends in a blank has no token after it.
    if (parts.back().isEmpty() && !quoted) parts.pop_back();
    juce::StringArray tokens;
    for (const juce::String& part : parts) tokens.add(part);
    if (unclosedQuote != nullptr) *unclosedQuote = quoted;
    return tokens;
}

juce::String MyToolbarItemFactory::ButtonNameOf(const juce::String& menuPath)
{
    juce::String name = menuPath.trimCharactersAtStart("/");
    // The slashes must become dots before the next step, which would strip them. "/File/Save
    // As..." becomes "File.Save_As...", and "Machine/Feed (%)" becomes "Machine.Feed_".
    name = name.replaceCharacter('/', '.').replaceCharacter(' ', '_');
    return name.removeCharacters("\\/:*?\"<>|[]()^#%&!@+={}'~");
}

juce::String MyToolbarItemFactory::LabelOf(const juce::String& fullText)
{
    // Text without a slash is kept whole. "File/Save_As..." is cut to "Save_As...", trimmed to
    // "Save_As" and shown as "Save As".
    juce::String label = fullText.fromLastOccurrenceOf("/", false, false);
    label = label.trimCharactersAtEnd(" _.");
    return label.replaceCharacter('_', ' ');
}

std::vector<MyToolbarItemFactory::Problem> MyToolbarItemFactory::LoadButtonFile(const juce::File& file)
{
    // Remembered even when the file is missing, so GetButtonFile still tells where it was looked
    // for.
    buttonFile = file;
    if (!file.exists()) return {};
    // The toolbars are read while the main form is being built, before it
    // receives log lines: its posted log takes them then.
    auto log = [](const juce::String& text) {
        if (LogSinkInstance != nullptr) LogSinkInstance->AddLogLine(text.toStdString(), false);
        else MainForm::LogAdd(text, false);
    };
    // A FIFO or a device in the file's place would hold the start for ever.
    if (!FileUtil::IsRegularFile(file.getFullPathName().toStdString()))
    {
        log(file.getFullPathName() + " is not a regular file and was not read");
        return {};
    }
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    std::vector<Problem> problems = ParseButtonLines(lines);
    for (const Problem& p : problems)
        log(file.getFileName() + " line " + juce::String(p.line) + ": " + p.text + " (line skipped)");
    return problems;
}

std::vector<MyToolbarItemFactory::Problem> MyToolbarItemFactory::ParseButtonLines(const juce::StringArray& lines)
{
    std::vector<Problem> problems;
    // Built once per call, so the lines are matched against the command table as it stands now.
    const auto names = ButtonNames();
    for (int i = 0; i < lines.size(); ++i)
    {
        bool unclosed = false;
        const juce::StringArray t = Tokenise(lines[i], &unclosed);
        if (t.isEmpty()) continue;
        const juce::String& first = t[0];
        if (first.isEmpty())
        {
            // Only blanks: an empty line. Anything after a leading blank was
            // meant as a button but is not read as one: say so.
            if (lines[i].trim().isNotEmpty())
                problems.push_back({ i + 1, "the line begins with a blank" });
            continue;
        }
        if (first.startsWith(";")) continue;
        if (first.startsWith("---"))
        {
            entries.push_back({ 0, {} });
            continue;
        }
        // Tested after comments and separators, so a lone quote in a comment is no problem.
        if (unclosed)
        {
            problems.push_back({ i + 1, "a double quote is not closed" });
            continue;
        }
        const auto found = names.find(first);
        if (found == names.end())
        {
            problems.push_back({ i + 1, "no command is named \"" + first + "\"" });
            continue;
        }
        // A name shared by several commands adds a button for each. The top bit makes the id
        // negative: command 5 becomes 0x80000005, and CommandOf masks it back to 5. An empty label
        // leaves the choice to createItem, which uses the command's own.
        for (int id : found->second) entries.push_back({ id | fileButtonBit, t.size() > 1 ? t[1] : juce::String() });
    }
    return problems;
}
