#pragma once
// Translated texts with places to fill, and the language a setting names.
//
// Threads: TrFormat from any thread (as Translation::Tr); FindStoredLanguage
// on the message thread (the language list belongs to it).
#include "core/TranslationTable.h"
#include <initializer_list>

namespace Translation
{
    /// `key` in the loaded language with its places filled: each "%s" and
    /// "%d" takes the next of `args` (an empty text once they run out), "%%"
    /// is one "%", any other "%" stays as it is. A translation is never
    /// handed to printf: whatever a language file holds, the result is text.
    juce::String TrFormat(const juce::String& key, std::initializer_list<juce::String> args);

    /// The entry of `table`'s language list that the stored setting names:
    /// by its file name, or by its display name as older settings stored it;
    /// -1 for none. Only a listed file is ever loaded, so a stored path
    /// ("../../etc/passwd") names nothing.
    int FindStoredLanguage(const TranslationTable& table, const juce::String& stored);
}
