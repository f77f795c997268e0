#pragma once
// The language table: every text the user sees is written in English in the
// code and passed through Translate, which answers from the loaded language
// file, or shows the English text (the part after the last "/" of a menu path)
// when the language has no entry for it.
//
// Language files are UTF-8 text files "*.txt" in the language folder:
//   ; a comment
//   (name, Deutsch)
//   File/Open ...=Datei öffnen ...
// Lines are trimmed; a line is split at each "=" outside double quotes and is
// an entry only when that gives exactly two parts; leading "@" of the key are
// dropped; other lines beginning with "(" are headers and skipped.
//
// Threads: ScanLanguages, LoadLanguage and the language list belong to the
// message thread. Translate may be called from any thread at any time: a
// language switch builds the new map aside and publishes it whole, and a
// caller keeps the map it started with until its lookup is done.
#include "core/CoreInstances.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <unordered_map>

class TranslationTable
{
public:
    struct Language
    {
        juce::String name;       // display name
        juce::String fileName;   // without folder; empty for the built-in English
    };

    /// Uses the "Lang" folder beside the host executable.
    TranslationTable();
    explicit TranslationTable(const juce::File& languageFolder);
    ~TranslationTable();

    static juce::File DefaultFolder();
    const juce::File& GetFolder() const noexcept { return folder; }

    /// Rebuilds the language list: English first, then every file of the
    /// folder that names its language. A file naming itself "English" takes
    /// the place of the built-in English instead of adding an entry.
    void ScanLanguages();
    /// The files the last scan could not read (a FIFO or a device in the
    /// folder is never opened), each "path: why"; the list is emptied.
    juce::StringArray TakeSkipped();
    int GetLanguageCount() const;
    /// The entry at `index`, or nullptr outside the list.
    const Language* GetLanguageName(int index) const;

    /// The largest language file loaded. One that translates every text of
    /// the program takes a few hundred kilobytes; a larger file is no
    /// language file, and read whole it would hold the start for seconds and
    /// hundreds of megabytes.
    static constexpr juce::int64 maxFileSize = 2 * 1024 * 1024;

    /// Replaces the loaded texts by those of `fileName` in the language folder.
    /// True when at least one entry was taken; otherwise the table is empty
    /// and every text shows in English. When the file could not be read
    /// (larger than maxFileSize, which is refused by its size before a byte is
    /// read; or not a readable regular file), `why` (when given) says so;
    /// it is left empty when the file was read.
    bool LoadLanguage(const juce::String& fileName, juce::String* why = nullptr);
    /// "it is <size>, more than the 2 MB a language file may hold".
    static juce::String TooLargeText(juce::int64 size);

    /// The translation of `key`; without one, the part after the last "/" of
    /// the key, or the key itself when it holds no "/".
    juce::String Translate(const juce::String& key) const;

private:
    using Map = std::unordered_map<juce::String, juce::String>;

    juce::File folder;
    juce::OwnedArray<Language> languages;
    juce::StringArray skipped;
    std::shared_ptr<const Map> texts;   // replaced whole, read through std::atomic_load

    JUCE_DECLARE_NON_COPYABLE(TranslationTable)
};

/// The one way code translates a text it shows: through the program's
/// language table (`TranslationTableInstance`) when there is one. Any thread.
namespace Translation
{
    /// `key` in the loaded language; without a language table, `key` itself.
    juce::String Tr(const juce::String& key);
    /// The same, but without a language table the part after the last "/" of
    /// the key, as a table shows a key it has no entry for ("DlgLog/Clear"
    /// shows "Clear").
    juce::String TrShort(const juce::String& key);
}
