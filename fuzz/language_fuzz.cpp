// Language files ("Lang/*.txt"): any text is scanned and loaded without
// fault, and every key the file's lines hold can be looked up.
#include "FuzzSupport.h"
#include "core/TranslationTable.h"

// The input becomes a language file in the scratch folder, a table scans and loads it from there,
// and keys cut from the same file are then looked up with their results ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    const juce::File folder = Fuzz::ScratchFolder().getChildFile("Lang");
    folder.createDirectory();
    const juce::File file = folder.getChildFile("Fuzz.txt");
    const Fuzz::Input in(data, size);
    Fuzz::WriteFile(file, in.data(), in.size());
    TranslationTable table(folder);
    table.ScanLanguages();
    Fuzz::Check(table.GetLanguageCount() >= 1, "English is not in the language list");
    for (int i = 0; i < table.GetLanguageCount(); ++i)
        Fuzz::Check(table.GetLanguageName(i) != nullptr, "a listed language has no entry");
    table.LoadLanguage("Fuzz.txt");
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    // Stops after 64 lines, so a file of many lines does not cost a lookup for each.
    for (int i = 0; i < lines.size() && i < 64; ++i)
    {
        // "@Open = x" is looked up as "@Open", then as "Open"; a line without "=" is its own key.
        const juce::String key = lines[i].upToFirstOccurrenceOf("=", false, false).trim();
        (void) table.Translate(key);
        (void) table.Translate(key.trimCharactersAtStart("@"));
    }
    (void) table.Translate("File/Open ...");
    file.deleteFile();
    return 0;
}
