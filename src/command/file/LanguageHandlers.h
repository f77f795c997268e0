#pragma once
// "File/Language": chooses a language of the translation table; the menu
// texts and the toolbar's tooltips follow it. Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include <juce_core/juce_core.h>

class Command;
class TranslationTable;

class LanguageHandlers
{
public:
    explicit LanguageHandlers(Command& command) : command(command) {}
    /// The rows of the languages (120..151).
    void AddHandlers(CommandHandlerTable& table);

    /// Language n of the translation table; an index without one does nothing.
    void SelectLanguage(int n);

    /// The index of the language the settings name (`stored`), which the
    /// menu ticks; English (0) when they name none of the table's.
    static int InUse(const TranslationTable& table, const juce::String& stored);

private:
    Command& command;
};
