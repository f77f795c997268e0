/*
 * Runs typed G-code or slash commands when Return is pressed and keeps a history of lines. Keys
 * reach keyPressed before the editor handles them, while changes of the text reach
 * textEditorTextChanged, which tidies it and counts its lines. ReturnPressed hands the text on to
 * be run, then empties the field and gives the focus away. The history holds the newest entry
 * first; a choice from its pop-up comes back through historyItemSelected, and its text and command
 * id wait there for the Return that runs it.
 */
#include "gui/gcodelist/Comp_MDI.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/gcodelist/GCodePanelCommands.h"
#include "command/dispatch/Command.h"
#include <algorithm>

Comp_MDI::Comp_MDI(Comp_GCode& owner, GCodePanelCommands* cmds) : panel(owner), commands(cmds)
{
    setMultiLine(true, false);
    setScrollbarsShown(false);
    setReturnKeyStartsNewLine(false);
    setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 20.0f, juce::Font::bold));
    setColour(backgroundColourId, juce::Colour(0xFFFFFFFFu));
    setColour(textColourId, juce::Colour(0xFF000000u));
    setColour(highlightColourId, juce::Colour(0xFF90EE90u));
    setColour(highlightedTextColourId, juce::Colour(0xFF000000u));
    setColour(outlineColourId, juce::Colour(0x00FFFFFFu));
    setColour(focusedOutlineColourId, juce::Colour(0xFFADD8E6u));
    setColour(shadowColourId, juce::Colour(0xFF008000u));
    addListener(this);
    // As its own key listener the field sees a key before the editor does: true from keyPressed
    // swallows it, false lets the editor have it.
    addKeyListener(this);
}

Comp_MDI::~Comp_MDI()
{
    // The box closes some time after dismiss is called, so its content may outlive this object and
    // must lose its pointer to it first.
    if (popupContent != nullptr && popup != nullptr) popupContent->ClearListener();
    if (popup != nullptr) popup->dismiss();
    removeKeyListener(this);
    removeListener(this);
}

void Comp_MDI::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(hasKeyboardFocus(true) ? 0xFFADD8E6u : 0xFFFFFFFFu));
}

// Turns a comma between two digits into a point, except in comments and inside square brackets:
// X1,5 Y[1,2] becomes X1.5 Y[1,2]. Lines that begin with a slash, an exclamation mark or a
// bracketed comment are returned as they are.
juce::String Comp_MDI::ConvertDecimalCommas(const juce::String& line)
{
    if (line.startsWithChar('/') || line.startsWithChar('!') || line.startsWithChar('(')) return line;
    juce::String out;
    int depth = 0;
    bool comment = false;
    const int n = line.length();
    for (int i = 0; i < n; ++i)
    {
        const juce::juce_wchar c = line[i];
        if (c == '(' || c == ';') comment = true;
        else if (c == ')') comment = false;
        else if (!comment && c == '[') ++depth;
        else if (!comment && c == ']') --depth;
        const bool decimal = c == ',' && !comment && depth == 0 && i > 0 && i + 1 < n
                          && juce::CharacterFunctions::isDigit(line[i - 1]) && juce::CharacterFunctions::isDigit(line[i + 1]);
        out += decimal ? juce::juce_wchar('.') : c;
    }
    return out;
}

void Comp_MDI::textEditorTextChanged(juce::TextEditor&)
{
    const juce::String text = getText().trimStart();
    juce::StringArray lines;
    if (text.isNotEmpty()) lines.addLines(text);
    for (juce::String& l : lines) l = ConvertDecimalCommas(l);
    lineCount = lines.size();
    const juce::String joined = lines.joinIntoString("\n");
    // Setting the text reports a change again; that second pass finds nothing left to convert, so
    // it ends here. A comma and a point are equally long, which lets the caret go back to its old
    // index.
    if (joined != getText())
    {
        const int caret = getCaretPosition();
        setText(joined, true);
        setCaretPosition(caret);
    }
    if (juce::Component* parent = getParentComponent()) parent->resized();
}

void Comp_MDI::GiveFocusAway()
{
    if (juce::Component* top = getTopLevelComponent(); top != nullptr && top != this)
        top->grabKeyboardFocus();
    else
        giveAwayKeyboardFocus();
}

bool Comp_MDI::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const juce::ModifierKeys mods = key.getModifiers();
    const int code = key.getKeyCode();
    if (mods.isCtrlDown())
    {
        const juce::juce_wchar c = juce::CharacterFunctions::toUpperCase(key.getTextCharacter());
        if (code == 'C' || code == 'V' || code == 'X' || c == 'C' || c == 'V' || c == 'X') return false;
        GiveFocusAway();
        return false;
    }
    // A history choice lasts for one key: any key that gets this far clears it, and a plain Return
    // puts it back for ReturnPressed. Editing the chosen line therefore cuts it loose from its
    // command id.
    const juce::String picked = pickedText;
    const int pickedId = pickedCommandId;
    pickedText.clear();
    pickedCommandId = 0;
    if (code == juce::KeyPress::returnKey)
    {
        if (mods.isShiftDown() && !mods.isAltDown() && !mods.isCommandDown())
        {
            if (lineCount < lineLimit) insertTextAtCaret("\n");
            return true;
        }
        if (mods.isAnyModifierKeyDown()) return false;
        pickedText = picked;
        pickedCommandId = pickedId;
        return ReturnPressed();
    }
    if (code == juce::KeyPress::escapeKey)
    {
        GiveFocusAway();
        return true;
    }
    const bool upDown = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
    // With several lines the arrows move the caret; with one line they open the history.
    if ((upDown && lineCount > 1)) return false;
    if (upDown || code == juce::KeyPress::tabKey)
    {
        if (history.empty() || popup != nullptr) return false;
        ShowHistory();
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::backspaceKey
        || code == juce::KeyPress::deleteKey)
        return false;
    // Function keys and the like never reach the editor.
    return key.getTextCharacter() < ' ';
}

bool Comp_MDI::ReturnPressed()
{
    const juce::String text = getText();
    const juce::String picked = pickedText;
    const int pickedId = pickedCommandId;
    pickedText.clear();
    pickedCommandId = 0;
    if (text.isNotEmpty())
    {
        if (text.startsWith("//"))
        {
            // Text with two slashes runs only as an unchanged history choice with a command id.
            // The comparison is needed because Ctrl keys, such as paste, return from keyPressed
            // before the choice is cleared.
            if (picked.isNotEmpty() && pickedId != 0 && text == picked) RunSlashCommand(text, pickedId);
        }
        else
            Execute(text);
    }
    setText({}, true);
    GiveFocusAway();
    if (commands != nullptr) commands->RefreshAll();
    return true;
}

void Comp_MDI::RunSlashCommand(const juce::String& text, int id)
{
    if (commands == nullptr) return;
    // The command's state is refreshed first, and a false answer stops it. A command that did not
    // run is not remembered either.
    if (!commands->RefreshStates(id)) return;
    commands->ExecuteCommand(id);
    RememberLine(text, id);
}

void Comp_MDI::Execute(const juce::String& text)
{
    if (text.startsWithChar('/'))
    {
        if (commands != nullptr)
        {
            const int id = commands->FindByMDIText(text.trimCharactersAtStart("/"));
            if (id != 0) RunSlashCommand(text, id);
            else commands->RefreshStates(CommandId::None);
        }
    }
    else
        RunGCode(text);
    if (commands != nullptr) commands->ApplySettings();
}

void Comp_MDI::RememberLine(const juce::String& text, int commandId)
{
    // A line equal to one of the three newest is not stored again, an older one is. With A, B, C,
    // D in the history, C changes nothing and D gives D, A, B, C, D. Beyond the limit the oldest
    // entries fall off the end.
    for (int i = 0; i < 3; ++i)
        if (text == GetHistoryLineCopy(i)) return;
    history.insert(history.begin(), MdiHistoryEntry{ text, commandId });
    if (static_cast<int>(history.size()) > historyLimit) history.resize(historyLimit);
}

void Comp_MDI::ShowHistory()
{
    if (popup != nullptr) return;
    auto content = std::make_unique<Comp_MDIHistory>(history, this);
    content->setName("MDI History");
    const int n = static_cast<int>(history.size());
    // Height by number of entries: up to 2 give 88, 5 give 6 * 22 = 132, and from 19 on it stays
    // at 440.
    content->setSize(std::max(getWidth() - 20, 250), n <= 2 ? 88 : std::min(n + 1, 20) * 22);
    // The box owns the content from here on. Both pointers are mere references, and historyClosed
    // must reset them, or the history could not be opened again.
    popupContent = content.get();
    popup = &juce::CallOutBox::launchAsynchronously(std::move(content), getScreenBounds(), nullptr);
}

void Comp_MDI::historyItemSelected(const juce::String& text, int commandId)
{
    if (text.isNotEmpty())
    {
        setText(text, true);
        moveCaretToEnd();
    }
    pickedText = text;
    pickedCommandId = commandId;
    if (popup != nullptr) popup->dismiss();
    grabKeyboardFocus();
}

void Comp_MDI::historyClosed()
{
    popup = nullptr;
    popupContent = nullptr;
}

void Comp_MDI::ClearHistory()
{
    if (popup != nullptr) popup->dismiss();
    history.clear();
}

const MdiHistoryEntry* Comp_MDI::GetHistoryLine(int i) const
{
    // The pointer leads into the vector and is good until the history next changes.
    return i >= 0 && i < GetHistoryCount() ? &history[static_cast<size_t>(i)] : nullptr;
}

bool Comp_MDI::GetHistoryLine(int i, std::string& text, int& commandId) const
{
    const MdiHistoryEntry* e = GetHistoryLine(i);
    if (e == nullptr) return false;
    text = e->text.toStdString();
    commandId = e->commandId;
    return true;
}

juce::String Comp_MDI::GetHistoryLineCopy(int i) const
{
    const MdiHistoryEntry* e = GetHistoryLine(i);
    return e != nullptr ? e->text : juce::String();
}

// Adds at the old end, unlike RememberLine, so a caller restoring a history has to pass the newest
// line first. Only a repeat of the line just added is skipped, and historyLimit is not applied
// here.
void Comp_MDI::Append(const juce::String& text, int commandId)
{
    if (!history.empty() && history.back().text == text) return;
    history.push_back(MdiHistoryEntry{ text, commandId });
}

void Comp_MDI::AddHistoryLine(const std::string& text) { Append(juce::String::fromUTF8(text.c_str()), 0); }

void Comp_MDI::AddHistoryEntry(const std::string& text, int commandId)
{
    Append(juce::String::fromUTF8(text.c_str()), commandId);
}

// `text` is left alone when there is no command table or no such command.
bool Comp_MDI::GetCommandText(int commandId, std::string& text) const
{
    const Command* c = CommandInstance;
    const CommandItem* item = c != nullptr ? c->GetItem(commandId) : nullptr;
    if (item == nullptr) return false;
    text = item->displayText.toStdString();
    return true;
}
