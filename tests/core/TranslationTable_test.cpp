/*
 * Checks how language files become shown texts, using files written byte for byte into a temporary
 * folder. A test builds a TranslationTable on a folder, then calls ScanLanguages to fill the list
 * of languages or LoadLanguage to fill the texts; neither call needs the other first. Translate
 * answers a key that has no entry with the part after its last slash, which is how the tests tell
 * a refused load from a successful one. Tests of the Translation helpers point the global
 * TranslationTableInstance at a local table and put the old pointer back.
 */
#include "core/TranslationTable.h"
#include "core/TranslationFormat.h"
#include "TempFolderTest.h"
#include "BytesRead.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <sys/stat.h>

namespace
{
class LanguageFolder : public TempFolderTest
{
protected:
    // The bytes go to disk unchanged, so line ends, a byte order mark and broken UTF-8 reach the
    // parser as spelled. The ASSERT leaves only this helper; the calling test goes on after a
    // failed write.
    void Write(const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(dir.getChildFile(name).replaceWithData(bytes.data(), bytes.size()));
    }

    juce::StringArray Listed(const TranslationTable& t)
    {
        juce::StringArray names;
        for (int i = 0; i < t.GetLanguageCount(); ++i)
            names.add(t.GetLanguageName(i)->name + "|" + t.GetLanguageName(i)->fileName);
        names.sort(false);
        return names;
    }
};

struct FallbackCase { const char* key; const char* shown; };

class TranslateWithoutEntry : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(TranslateWithoutEntry, ShowsTheEnglishText)
{
    // No folder and no load leave the table without entries, so each case takes the fallback:
    // "File/Recent/a.nc" is cut after its last slash to "a.nc", "Cancel" has no slash and stays
    // whole, "Ends in/" has nothing after it.
    TranslationTable t(juce::File::getCurrentWorkingDirectory().getChildFile("no-such-folder"));
    EXPECT_EQ(t.Translate(GetParam().key), juce::String(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslateWithoutEntry, ::testing::Values(
    FallbackCase{ "Machine/Home", "Home" },
    FallbackCase{ "File/Recent/a.nc", "a.nc" },
    FallbackCase{ "Cancel", "Cancel" },
    FallbackCase{ "Ends in/", "" },
    FallbackCase{ "", "" }));

TEST_F(LanguageFolder, EntryLinesFollowTheFileFormat)
{
    // CR LF, CR alone and LF alone must each end a line. The literal for the O umlaut is split
    // before "ffnen" because a hex escape would swallow the letters f as further digits.
    Write("De.txt",
          "; comment\r\n"
          "(name, Deutsch )\r"
          "(version,3)\n"
          "\"a=b\"=c\n"
          "a=b=c\n"
          "@@Open=\xc3\x96" "ffnen\n"
          "   Save = Speichern   \n"
          "Machine/Home=Referenzfahrt\n"
          "Machine/Home=Nullpunkt\n"
          "=orphan\n"
          "noequals\n");
    TranslationTable t(dir);
    ASSERT_TRUE(t.LoadLanguage("De.txt"));
    EXPECT_EQ(t.Translate("\"a=b\""), "c");
    EXPECT_EQ(t.Translate("a"), "a");                                  // three parts: ignored
    // The leading @@ is dropped when the line is stored, not when a key is looked up: "Open" finds
    // the entry, while "@@Open" finds none and, having no slash, comes back whole.
    EXPECT_EQ(t.Translate("Open"), juce::String::fromUTF8("\xc3\x96" "ffnen"));
    EXPECT_EQ(t.Translate("@@Open"), "@@Open");
    EXPECT_EQ(t.Translate("Save "), " Speichern");                      // only the line is trimmed
    EXPECT_EQ(t.Translate("Machine/Home"), "Nullpunkt");                // a later line wins
    EXPECT_EQ(t.Translate(""), "");                                      // an empty key is no entry
    EXPECT_EQ(t.Translate("(version,3)"), "(version,3)");
}

TEST_F(LanguageFolder, ScanListsNamedFilesAndEnglishFirst)
{
    Write("de.txt", "; German\n\n(name,  Deutsch  ))\nOpen=Oeffnen\n");
    Write("fr.txt", "\xEF\xBB\xBF(info)\r\n(NAME,Fran\xc3\xa7" "ais)\r\n");   // byte order mark, any case
    Write("none.txt", "Open=Open\n(name,Late)\n");                            // an entry decides first
    Write("empty.txt", "; only a comment\n");
    Write("notes.md", "(name,Markdown)\n");
    TranslationTable t(dir);
    t.ScanLanguages();

    ASSERT_GE(t.GetLanguageCount(), 1);
    EXPECT_EQ(t.GetLanguageName(0)->name, "English");
    EXPECT_EQ(t.GetLanguageName(0)->fileName, "");
    juce::StringArray expected { "Deutsch|de.txt", "English|", juce::String::fromUTF8("Fran\xc3\xa7" "ais|fr.txt") };
    EXPECT_EQ(Listed(t), expected);
    EXPECT_EQ(t.GetLanguageName(-1), nullptr);
    EXPECT_EQ(t.GetLanguageName(t.GetLanguageCount()), nullptr);

    ASSERT_TRUE(t.LoadLanguage("de.txt"));
    EXPECT_EQ(t.Translate("Open"), "Oeffnen");
}

TEST_F(LanguageFolder, EnglishFileReplacesTheBuiltInEntry)
{
    Write("en.txt", "(name,English)\nFile/Open ...=Open a file ...\n");
    TranslationTable t(dir);
    t.ScanLanguages();
    ASSERT_EQ(t.GetLanguageCount(), 1);
    EXPECT_EQ(t.GetLanguageName(0)->name, "English");
    EXPECT_EQ(t.GetLanguageName(0)->fileName, "en.txt");
}

TEST_F(LanguageFolder, MissingFolderListsOnlyEnglish)
{
    TranslationTable t(dir.getChildFile("absent"));
    t.ScanLanguages();
    EXPECT_EQ(t.GetLanguageCount(), 1);
}

TEST_F(LanguageFolder, FailedLoadLeavesEnglishAndSaysSo)
{
    Write("de.txt", "(name,Deutsch)\nCancel=Abbrechen\n");
    Write("bad.txt", "(name,Bad)\na=b=c\nno entry here\n");
    TranslationTable t(dir);
    // German is loaded first so that the failed load has something to clear; a table that kept its
    // old texts would still answer "Abbrechen".
    ASSERT_TRUE(t.LoadLanguage("de.txt"));
    ASSERT_EQ(t.Translate("Cancel"), "Abbrechen");

    EXPECT_FALSE(t.LoadLanguage("bad.txt"));        // only malformed lines: nothing was loaded
    EXPECT_EQ(t.Translate("Cancel"), "Cancel");

    ASSERT_TRUE(t.LoadLanguage("de.txt"));
    EXPECT_FALSE(t.LoadLanguage("missing.txt"));
    EXPECT_EQ(t.Translate("Cancel"), "Cancel");
    EXPECT_FALSE(t.LoadLanguage(""));
}

// A file larger than a language file may be is refused by its size,
// unread, with a reason that names its size and the limit; the texts show in
// English. One of the limit's size loads.
TEST_F(LanguageFolder, AFileLargerThanTheLimitIsRefusedUnread)
{
    const std::string head = "(name, Gross)\nCancel=Abbrechen\n";
    struct Case { juce::int64 size; const char* said; };
    // An empty reason marks the case that must load. The limit is 2 * 1024 * 1024 = 2097152 bytes,
    // and one byte more would also round to "2.0 MB", so that reason gives the size in bytes.
    const Case cases[] = {
        { juce::int64(60) * 1024 * 1024, "it is 60.0 MB, more than the 2.0 MB a language file may hold" },
        { TranslationTable::maxFileSize + 1, "it is 2097153 bytes, more than the 2.0 MB a language file may hold" },
        { TranslationTable::maxFileSize, "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(BytesRead::SparseFile(dir.getChildFile("big.txt").getFullPathName().toStdString(), head, c.size));
        TranslationTable t(dir);
        t.ScanLanguages();
        ASSERT_EQ(t.GetLanguageCount(), 2) << "listed from its head";
        juce::String why = "not set";
        const juce::int64 before = BytesRead::SoFar();
        EXPECT_EQ(t.LoadLanguage("big.txt", &why), juce::String(c.said).isEmpty());
        EXPECT_EQ(why, c.said);
        EXPECT_EQ(t.Translate("Cancel"), juce::String(c.said).isEmpty() ? "Abbrechen" : "Cancel");
        // A negative counter value skips the check. The bound of 1 MB lies below the smallest
        // refused size, just over 2 MB, so reading a refused file whole would exceed it.
        if (juce::String(c.said).isNotEmpty() && before >= 0)
            EXPECT_LT(BytesRead::SoFar() - before, 1024 * 1024) << "the file was read";
    }
    juce::String why;
    EXPECT_FALSE(TranslationTable(dir).LoadLanguage("missing.txt", &why));
    EXPECT_TRUE(why.startsWith("it could not be read: ")) << why;
}

TEST_F(LanguageFolder, DamagedBytesDoNotLoseTheOtherLines)
{
    Write("de.txt", "(name,Deutsch)\nBad=x\xff\xc3(y\nCancel=Abbrechen\n");
    TranslationTable t(dir);
    ASSERT_TRUE(t.LoadLanguage("de.txt"));
    EXPECT_EQ(t.Translate("Cancel"), "Abbrechen");
    // 0xff cannot start a UTF-8 sequence, and 0xc3 needs a continuation byte but meets the
    // bracket. Each becomes one U+FFFD, written ef bf bd, and the bracket is kept.
    EXPECT_EQ(t.Translate("Bad"), juce::String::fromUTF8("x\xef\xbf\xbd\xef\xbf\xbd(y"));
}

TEST_F(LanguageFolder, TranslateIsSafeWhileTheLanguageSwitches)
{
    std::string a = "(name,A)\n", b = "(name,B)\n";
    // A key missing from the table would come back as itself, such as "Key7", which is neither A
    // nor B; that is how a reader notices a half-filled table.
    for (int i = 0; i < 300; ++i)
    {
        a += "Key" + std::to_string(i) + "=A\n";
        b += "Key" + std::to_string(i) + "=B\n";
    }
    Write("a.txt", a);
    Write("b.txt", b);
    TranslationTable t(dir);
    ASSERT_TRUE(t.LoadLanguage("a.txt"));

    std::atomic<bool> stop { false };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> readers;
    // No fatal assertion may stand between starting and joining the threads: it would return with
    // joinable threads, and destroying those ends the program. The readers therefore only count.
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&, r] {
            for (int n = r; ! stop; ++n)
            {
                auto s = t.Translate("Key" + juce::String(n % 300));
                // The new texts replace the old ones whole: never a missing entry.
                if (s != "A" && s != "B") ++wrong;
            }
        });
    for (int i = 0; i < 200; ++i)
        t.LoadLanguage(i % 2 ? "a.txt" : "b.txt");
    // Set before the joins, as the readers loop until they see it. The joins must precede the end
    // of the test, since the readers use its locals by reference.
    stop = true;
    for (auto& th : readers) th.join();
    EXPECT_EQ(wrong, 0);
}

TEST(TranslationTableDefault, UsesTheLangFolderBesideTheExecutable)
{
    TranslationTable t;
    EXPECT_EQ(t.GetFolder(), juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                                 .getParentDirectory().getChildFile("Lang"));
}
}

// The program's one translation helper: through the loaded table, and without
// a table the key whole (Tr) or its last part (TrShort).
TEST_F(LanguageFolder, HelperTranslatesThroughTheProgramTable)
{
    // The destructor puts the old pointer back even when an ASSERT leaves the test early, so later
    // tests do not find this test's table.
    struct Restore { TranslationTable* kept; ~Restore() { TranslationTableInstance = kept; } } restore { TranslationTableInstance };
    TranslationTableInstance = nullptr;
    EXPECT_EQ(Translation::Tr("DlgLog/Clear"), "DlgLog/Clear");
    EXPECT_EQ(Translation::TrShort("DlgLog/Clear"), "Clear");
    EXPECT_EQ(Translation::TrShort("Cancel"), "Cancel");

    Write("De.txt", "(name, Deutsch)\nDlgLog/Clear=Leeren\n");
    TranslationTable t(dir);
    ASSERT_TRUE(t.LoadLanguage("De.txt"));
    TranslationTableInstance = &t;
    EXPECT_EQ(Translation::Tr("DlgLog/Clear"), "Leeren");
    EXPECT_EQ(Translation::TrShort("DlgLog/Clear"), "Leeren");
    // With a table set, a key it lacks takes the table's own fallback, so Tr also gives the last
    // part here.
    EXPECT_EQ(Translation::Tr("Machine/Home"), "Home");
    EXPECT_EQ(Translation::TrShort("Machine/Home"), "Home");
}

namespace
{
// A translation fills in its places; it is never a printf format, so "%n",
// "%x" and extra places in a language file stay text.
TEST_F(LanguageFolder, FormattedTextsTakeTheirArgumentsAsText)
{
    Write("x.txt", "(name, X)\nTool %d of %s=%s hat %d %n %x %% %s %s\n");
    TranslationTable t(dir);
    t.ScanLanguages();
    ASSERT_TRUE(t.LoadLanguage("x.txt"));
    TranslationTable* const before = TranslationTableInstance;
    TranslationTableInstance = &t;
    // Places are filled from left to right whatever their letter: %s takes "3" and %d takes
    // "%s%n", which is not scanned again. %n and %x stay, %% becomes one %, and the last two %s,
    // with no arguments left, become empty, leaving two blanks at the end.
    const juce::String shown = Translation::TrFormat("Tool %d of %s", { "3", "%s%n" });
    TranslationTableInstance = nullptr;
    const juce::String english = Translation::TrFormat("Tool %d of %s", { "3", "ToolTable.txt" });
    TranslationTableInstance = before;
    EXPECT_EQ(shown, "3 hat %s%n %n %x %  ");
    EXPECT_EQ(english, "Tool 3 of ToolTable.txt");
}

// The stored language is the file's name; a name that leaves the folder
// loads nothing, and older settings that stored the display name still find it.
TEST_F(LanguageFolder, OnlyLanguagesOfTheFolderLoad)
{
    Write("de.txt", "(name, Deutsch)\nCancel=Abbrechen\n");
    ASSERT_TRUE(dir.getChildFile("sub").createDirectory());
    Write("sub/x.txt", "(name, X)\nCancel=X\n");
    // The table sits two levels down so that "../x.txt" and "../../sub/x.txt" name a file that
    // exists and has valid entries; the refusal must come from the name, not from a missing file.
    TranslationTable t(dir.getChildFile("sub").getChildFile("inner"));
    ASSERT_TRUE(dir.getChildFile("sub/inner").createDirectory());
    for (const char* name : { "../x.txt", "../../sub/x.txt", "..", ".", "/etc/passwd", "" })
    {
        EXPECT_FALSE(t.LoadLanguage(name)) << name;
        EXPECT_EQ(t.Translate("Cancel"), "Cancel") << name;
    }
    TranslationTable list(dir);
    list.ScanLanguages();
    EXPECT_EQ(Translation::FindStoredLanguage(list, "de.txt"), Translation::FindStoredLanguage(list, "Deutsch"));
    // Must be above 0, as 0 is the English entry and -1 means not found; either would let the
    // equality above hold for the wrong reason.
    ASSERT_GT(Translation::FindStoredLanguage(list, "de.txt"), 0);
    EXPECT_EQ(list.GetLanguageName(Translation::FindStoredLanguage(list, "de.txt"))->fileName, "de.txt");
    EXPECT_EQ(Translation::FindStoredLanguage(list, "English"), 0);
    EXPECT_EQ(Translation::FindStoredLanguage(list, "../../../../etc/passwd"), -1);
}

// The scan reads only the head of each file: a language named there is
// listed however long the file, and a file without a name in its head is not.
TEST_F(LanguageFolder, TheScanReadsOnlyTheHeadOfAFile)
{
    Write("big.txt", "(name, Big)\n" + std::string(200000, 'x') + "=y\n");
    Write("late.txt", std::string(100000, ' ') + "\n(name, Late)\n");
    TranslationTable t(dir);
    t.ScanLanguages();
    EXPECT_EQ(Listed(t), juce::StringArray({ "Big|big.txt", "English|" }));
}
}

// A FIFO in the language folder is no language: the scan does not wait on
// it (the start would hang), lists the other files and names it as skipped.
TEST_F(LanguageFolder, AFifoInTheFolderIsSkippedAndNamed)
{
    Write("de.txt", "(name,Deutsch)\nOpen=Oeffnen\n");
    const juce::File fifo = dir.getChildFile("Evil.txt");
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a scan that
    // simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    TranslationTable t(dir);
    t.ScanLanguages();
    EXPECT_EQ(Listed(t), (juce::StringArray { "Deutsch|de.txt", "English|" }));
    EXPECT_EQ(t.TakeSkipped(), juce::StringArray { fifo.getFullPathName() + ": a FIFO, not a regular file" });
    EXPECT_TRUE(t.TakeSkipped().isEmpty()) << "taken once";
    EXPECT_FALSE(t.LoadLanguage("Evil.txt"));
    EXPECT_EQ(t.Translate("Open"), "Open");
}
