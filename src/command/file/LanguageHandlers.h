#pragma once
// "File/Language": chooses a language of the translation table; the menu
// texts and the toolbar's tooltips follow it. Message thread.
#include "command/dispatch/CommandHandlerTable.h"

class Command;

class LanguageHandlers
{
public:
    explicit LanguageHandlers(Command& command) : command(command) {}
    /// The rows of the languages (120..151).
    void AddHandlers(CommandHandlerTable& table);

    /// Language n of the translation table; an index without one does nothing.
    void SelectLanguage(int n);

private:
    Command& command;
};
