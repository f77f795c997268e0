/*
 * Turns a user panel file into a title, a list of row items and a list of problems. Read loads the
 * text and hands it to Parse, which resets all three results, filters blank, comment and separator
 * lines and passes the rest to ParseLine. A line that fails adds a problem and no item, and Read
 * logs the problems at the end.
 */
#include "gui/panels/PanelFile.h"
#include "core/FileUtil.h"
#include "core/QuotedText.h"
#include "core/CoreInstances.h"
#include "gui/MainForm.h"

juce::StringArray PanelFile::Tokenise(const juce::String& line)
{
    juce::StringArray tokens;
    if (line.isEmpty()) return tokens;
    for (const juce::String& part : QuotedText::Split(line, " ")) tokens.add(part);
    return tokens;
}

juce::String PanelFile::Unquote(const juce::String& token)
{
    return token.trimCharactersAtStart("\"").trimCharactersAtEnd("\"");
}

bool PanelFile::ParseLine(const juce::String& line, juce::String& why)
{
    const juce::StringArray t = Tokenise(line);
    // The token count selects the grammar: two tokens are a title, a fixed panel or a label, four
    // or more a value row. Three fit neither and are refused below.
    if (t.size() == 2)
    {
        Item item;
        if (t[0] == "name")
        {
            title = Unquote(t[1]);
            return true;
        }
        if (t[0] == "panel")
        {
            if (t[1] == "gcodes") item.kind = Item::GCodes;
            else if (t[1] == "mcodes") item.kind = Item::MCodes;
            else if (t[1] == "othercodes") item.kind = Item::OtherCodes;
            else
            {
                why = "unknown panel \"" + t[1] + "\"";
                return false;
            }
        }
        else if (t[0] == "label")
        {
            item.kind = Item::Label;
            item.caption = Unquote(t[1]);
        }
        else
        {
            why = "unknown keyword \"" + t[0] + "\"";
            return false;
        }
        items.push_back(item);
        return true;
    }
    if (t.size() < 4)
    {
        why = "expected 2 or at least 4 items separated by single blanks, found " + juce::String(t.size());
        return false;
    }
    Item item;
    // "B" marks a True/False row. The line param 100 3 "Depth" gives number 100, 3 decimals and
    // the caption Depth; tokens after the fourth are ignored.
    item.decimals = t[2] == "B" ? -1 : t[2].getIntValue();
    item.caption = Unquote(t[3]);
    if (t[0] == "named")
    {
        item.kind = Item::Named;
        item.text = t[1];
    }
    else if (t[0] == "param")
    {
        item.kind = Item::Param;
        item.number = t[1].getIntValue();
    }
    else if (t[0] == "expr")
    {
        item.kind = Item::Expr;
        item.text = Unquote(t[1]);
    }
    else
    {
        why = "unknown row kind \"" + t[0] + "\"";
        return false;
    }
    items.push_back(item);
    return true;
}

void PanelFile::Parse(const juce::StringArray& lines, const juce::String& defaultTitle)
{
    title = defaultTitle;
    items.clear();
    problems.clear();
    for (int i = 0; i < lines.size(); ++i)
    {
        const juce::String& line = lines[i];
        if (line.isEmpty() || line.startsWith(";")) continue;
        if (line.startsWith("---"))
        {
            // A default Item is a separator.
            items.push_back(Item {});
            continue;
        }
        juce::String why;
        // Skipped lines count as well, so i + 1 is the line's number in the file.
        if (!ParseLine(line, why)) problems.push_back({ i + 1, why });
    }
}

void PanelFile::Read(const juce::File& file)
{
    juce::StringArray lines;
    // A FIFO or a device in the file's place would hold the start for ever.
    const bool regular = FileUtil::IsRegularFile(file.getFullPathName().toStdString());
    if (regular) lines.addLines(file.loadFileAsString());
    // Runs even when nothing was read, so old items are cleared and the title falls back to the
    // file name.
    Parse(lines, file.getFileName());
    // The panels are read while the main form is being built, before it
    // receives log lines: its posted log takes them then.
    auto log = [](const juce::String& text) {
        if (LogSinkInstance != nullptr) LogSinkInstance->AddLogLine(text.toStdString(), false);
        else MainForm::LogAdd(text, false);
    };
    if (file.exists() && !regular)
        log(file.getFullPathName() + " is not a regular file and was not read");
    for (const Problem& p : problems)
        log(file.getFileName() + " line " + juce::String(p.line) + ": " + p.text + " (line skipped)");
}
