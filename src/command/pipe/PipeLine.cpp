/*
 * Sorts a text line into a keyword with its argument, and turns an argument into program text or a
 * file. No state is kept: results follow from the input alone, except that a relative file also
 * depends on the working folder.
 */
#include "command/pipe/PipeLine.h"
#include "core/CommandIds.h"
#include <cstring>

namespace PipeLine
{
namespace
{
// Takes away every quote at either end, paired or not, and leaves those inside the text.
juce::String Unquoted(const juce::String& text)
{
    return text.trimCharactersAtStart("\"").trimCharactersAtEnd("\"");
}
}

// The blank belongs to the prefix, so a bare "open" names no keyword; nor does "Start", as case
// counts.
Match MatchLine(const juce::String& line)
{
    struct Plain { const char* word; Keyword keyword; };
    static const Plain plain[] = { { "estop", Keyword::EStop }, { "start", Keyword::Start }, { "stop", Keyword::Stop },
                                   { "pause", Keyword::Pause }, { "close", Keyword::Close }, { "exit", Keyword::Exit },
                                   { "show", Keyword::Show }, { "hide", Keyword::Hide } };
    for (const Plain& p : plain)
        if (line == p.word) return { p.keyword, {} };
    // Its command line keeps its own quotes.
    if (line.startsWith("handover ")) return { Keyword::HandOver, line.substring(9) };
    struct Prefix { const char* word; Keyword keyword; };
    static const Prefix prefixed[] = { { "open ", Keyword::Open }, { "gcode ", Keyword::GCode }, { "mdi ", Keyword::Mdi } };
    for (const Prefix& p : prefixed)
        if (line.startsWith(p.word)) return { p.keyword, Unquoted(line.substring((int) std::strlen(p.word))) };
    return {};
}

juce::String Trimmed(const juce::String& line)
{
    return line.trimCharactersAtStart(" \t\r").trimCharactersAtEnd(" \t\r");
}

// "posESTOP" is a stop here, while MatchLine finds no keyword in it.
bool IsEStop(const juce::String& line)
{
    const juce::String word("estop");
    return line.endsWithIgnoreCase(word) && !line.equalsIgnoreCase("isestop");
}

int RequiredCommand(Keyword keyword)
{
    switch (keyword)
    {
        case Keyword::Start: return CommandId::ProgramStart;
        case Keyword::Stop: return CommandId::ProgramStop;
        case Keyword::Pause: return CommandId::ProgramPause;
        case Keyword::Open: return CommandId::FileOpen;
        case Keyword::GCode: return CommandId::PasteFromClipboard;
        case Keyword::Close: return CommandId::FileClose;
        case Keyword::Exit: return CommandId::FileExit;
        default: return -1;
    }
}

juce::String ProgramText(const juce::String& argument)
{
    // "G0 X1|G0 X2" becomes two lines; the two separators side by side leave an empty line between
    // them.
    return argument.replaceCharacter('|', '\n').replaceCharacter('\\', '\n');
}

juce::File FileOf(const juce::String& argument)
{
    // Without this, an empty argument would resolve to the working folder itself.
    if (argument.isEmpty()) return {};
    return juce::File::isAbsolutePath(argument) ? juce::File(argument)
                                                : juce::File::getCurrentWorkingDirectory().getChildFile(argument);
}
}
