// Where comment commands may write files and which programs they may start:
// the rules on their own, then as the executor applies them.
#include "CommentTestSupport.h"
#include "interpreter/exec/comments/CommentCommandRules.h"
#include "core/AppServices.h"
#include "LogCapture.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

using Interpreter::CommentCommandRules;
using InterpTest::Message;
using InterpTest::RecordingRun;

namespace
{
// Writes a tiny shell script under folder and returns its File. A name such as "tools/probe.sh"
// may carry subfolders. With executable false the file exists but lacks the execute permission,
// which is how the tests get a program that is present and still must not resolve.
juce::File MakeProgram(const juce::File& folder, const char* name, bool executable = true)
{
    const juce::File f = folder.getChildFile(name);
    // Creates the parent folders first, because writing the script does not make them; bin and
    // other in ProgramFolders come into being only through this line.
    f.getParentDirectory().createDirectory();
    f.replaceWithText("#!/bin/sh\n");
    f.setExecutePermission(executable);
    return f;
}

// A folder layout for the program rules: a PATH folder with bash and sh, an
// impostor folder with another bash, and a profile folder.
struct ProgramFolders
{
    // The order of the members matters: bin, other and profile are initialised from dir, and path
    // from bin, so dir has to stay first and path after bin.
    InterpTest::TempDir dir;
    juce::File bin = dir.File("bin");
    juce::File other = dir.File("other");
    juce::File profile = dir.File("profile");
    // Only bin is on this search path. The bash in other can therefore be reached by its full path
    // but not by its bare name.
    juce::String path = bin.getFullPathName();

    ProgramFolders()
    {
        MakeProgram(bin, "bash");
        MakeProgram(bin, "sh");
        MakeProgram(bin, "plain", false);
        MakeProgram(other, "bash");
        MakeProgram(profile, "tools/probe.sh");
        profile.createDirectory();
    }
    // Resolves the program first and then looks it up in the whitelist, with the same profile and
    // path for both steps. A program that does not resolve reaches IsWhitelisted as an empty File
    // and is refused, even when the whitelist has the same word, as the "missing" case shows.
    bool Allowed(const char* program, const juce::String& whitelist) const
    {
        const juce::File p = CommentCommandRules::ResolveProgram(program, profile, path);
        return CommentCommandRules::IsWhitelisted(p, whitelist, profile, path);
    }
};

// Restores an environment variable at the end of a test.
struct ScopedEnv
{
    std::string name, saved;
    // Tells a variable that was not set from one set to an empty text; the destructor removes the
    // first and writes back the second.
    bool had;
    ScopedEnv(const char* n, const juce::String& value) : name(n), had(std::getenv(n) != nullptr)
    {
        // Copies the old value before setenv runs, since the pointer from getenv may no longer
        // hold that value afterwards.
        if (had) saved = std::getenv(n);
        ::setenv(n, value.toRawUTF8(), 1);
    }
    ~ScopedEnv()
    {
        if (had) ::setenv(name.c_str(), saved.c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

// Catches the log and status lines of one test.
struct ScopedLog : LogCapture
{
    // Both kinds of line land in one list, told apart by their prefix, so a test can check their
    // order as well as their text.
    ScopedLog() : LogCapture("log: ", "status: ") {}
};
}

TEST(CommentCommandRules, CommandLineSplitsAtWhiteSpaceKeepingQuotes)
{
    // firstEnd is the offset just behind the first token in the raw text, with leading blanks and
    // quotes counted. In the second case that is 2 blanks, 2 quotes and 16 characters of path,
    // giving 20. Quotes may also start inside a word: a"b c"d is one token of 5 characters that
    // ends at offset 7.
    struct Case { const char* text; std::vector<std::string> tokens; size_t firstEnd; };
    const Case cases[] = {
        { "tool --flag x", { "tool", "--flag", "x" }, 4 },
        { "  \"/opt/my tool/run\" a  \"b c\"", { "/opt/my tool/run", "a", "b c" }, 20 },
        { "a\"b c\"d e", { "ab cd", "e" }, 7 },
        { "", {}, 0 },
        { "   ", {}, 0 },
    };
    for (const Case& c : cases)
    {
        // Starts at a value that no case expects, so the 0 wanted for empty and blank texts must
        // have been written by the call.
        size_t end = 99;
        EXPECT_EQ(CommentCommandRules::SplitCommandLine(c.text, "", &end), c.tokens) << c.text;
        EXPECT_EQ(end, c.firstEnd) << c.text;
    }
    // The extra separators work in addition to white space, and a run of them counts as one: the
    // comma and blank before c leave no empty token.
    EXPECT_EQ(CommentCommandRules::SplitCommandLine("a;b, c", ",;"), (std::vector<std::string>{ "a", "b", "c" }));
}

TEST(CommentCommandRules, ProgramsResolveToOneFullPath)
{
    ProgramFolders f;
    // An empty File stands for "not found". Bare names are looked up in the search path, names
    // with a folder part below the profile, and the result has its ".." steps worked out, so that
    // two spellings of one program compare equal.
    struct Case { const char* name; juce::File expected; };
    const Case cases[] = {
        { "bash", f.bin.getChildFile("bash") },
        { "plain", juce::File() },  // not executable: the start would not find it either
        { "missing", juce::File() },
        { "", juce::File() },
        { "tools/probe.sh", f.profile.getChildFile("tools/probe.sh") },
        { "tools/../tools/probe.sh", f.profile.getChildFile("tools/probe.sh") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommentCommandRules::ResolveProgram(c.name, f.profile, f.path), c.expected) << c.name;
    const juce::String dotted = f.other.getFullPathName() + "/../bin/sh";
    EXPECT_EQ(CommentCommandRules::ResolveProgram(dotted, f.profile, f.path), f.bin.getChildFile("sh"));
    // Relative PATH folders are never searched.
    EXPECT_EQ(CommentCommandRules::ResolveProgram("bash", f.profile, ".:" + f.other.getFullPathName()),
              f.other.getChildFile("bash"));
}

TEST(CommentCommandRules, WhitelistNamesTheVeryProgram)
{
    ProgramFolders f;
    // These strings must outlive the cases: toRawUTF8 gives a pointer into the string's own
    // storage, not a copy.
    const juce::String fullBash = f.bin.getChildFile("bash").getFullPathName();
    const juce::String otherBash = f.other.getChildFile("bash").getFullPathName();
    // Whitelist entries go through the same lookup as the program, so a bare name and a full path
    // match when both lead to one file. "probe.sh" does not match "tools/probe.sh" because without
    // a folder part it is looked for in bin, which has no such file. Semicolons, commas and blanks
    // all separate entries.
    struct Case { const char* program; juce::String whitelist; bool allowed; };
    const Case cases[] = {
        { "bash", "bash", true },
        { "sh", "bash", false },                // a name inside another is no match
        { "bash", "bashful", false },
        { "bash", fullBash, true },
        { fullBash.toRawUTF8(), "bash", true },
        { otherBash.toRawUTF8(), "bash", false },  // same name, another folder
        { "bash", otherBash, false },
        { "sh", "python3; sh", true },
        { "sh", "python3,sh", true },
        { "sh", "python3 sh", true },
        { "sh", "", false },
        { "tools/probe.sh", "tools/probe.sh", true },
        { "tools/probe.sh", "probe.sh", false },
        { "missing", "missing", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Allowed(c.program, c.whitelist), c.allowed) << c.program << " in [" << c.whitelist << "]";
}

TEST(CommentCommandRules, DataFilesStayInsideTheLogFolder)
{
    InterpTest::TempDir dir;
    const juce::File logs = dir.File("profile/Logs");
    logs.createDirectory();
    dir.File("outside").createDirectory();
    // The link lies inside Logs but leads out of it, so "link/x.txt" looks fine as text and is
    // refused only if links are followed.
    ASSERT_TRUE(dir.File("outside").createSymbolicLink(logs.getChildFile("link"), true));
    // What counts is where the name ends up, not how it is spelled: "run/../b.txt" stays in Logs
    // and is accepted, as is a full path into Logs, while "." and ".." name folders and give an
    // empty File.
    struct Case { juce::String name; juce::File expected; };
    const Case cases[] = {
        { "MeasureSurface.txt", logs.getChildFile("MeasureSurface.txt") },
        { "  probe.txt ", logs.getChildFile("probe.txt") },
        { "run/a.txt", logs.getChildFile("run/a.txt") },
        { "run/../b.txt", logs.getChildFile("b.txt") },
        { logs.getChildFile("c.txt").getFullPathName(), logs.getChildFile("c.txt") },
        { "../Parameters.txt", juce::File() },
        { "/etc/passwd", juce::File() },
        { "~/x.txt", juce::File() },
        { "link/x.txt", juce::File() },
        { "..", juce::File() },
        { ".", juce::File() },
        { "", juce::File() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommentCommandRules::ResolveDataFile(c.name, logs), c.expected) << c.name;
    EXPECT_EQ(CommentCommandRules::ResolveDataFile("a.txt", juce::File()), juce::File());
}

TEST(CommentCommandRules, FileRecordsCarryTheFullPathInTheLogFolder)
{
    InterpTest::TempDir dir;
    const juce::File profile = dir.File("My Profile");
    InterpTest::ScopedProfile scoped(profile, "");
    ASSERT_EQ(CommentCommandRules::LogFolder(), profile.getChildFile("Logs"));
    // The blank before run/b.txt is dropped. The blank in "My Profile" stays in the record's path
    // without quotes around it, unlike in the program records.
    RecordingRun run({ "(logopen,MeasureSurface.txt)", "(logappend, run/b.txt)", "(probeopen,probe.txt)", "M2" });
    ASSERT_EQ(run.Run(), -1) << Message(*run.interp);
    const auto comments = run.Comments();
    ASSERT_EQ(comments.size(), 3u);
    const juce::File logs = profile.getChildFile("Logs");
    EXPECT_EQ(comments[0]->comment.subtype, 5);
    EXPECT_EQ(juce::String(comments[0]->comment.text), logs.getChildFile("MeasureSurface.txt").getFullPathName());
    EXPECT_EQ(comments[1]->comment.subtype, 6);
    EXPECT_EQ(juce::String(comments[1]->comment.text), logs.getChildFile("run/b.txt").getFullPathName());
    EXPECT_EQ(comments[2]->comment.subtype, 8);
    EXPECT_EQ(juce::String(comments[2]->comment.text), logs.getChildFile("probe.txt").getFullPathName());
    // The test does not make this subfolder itself; running the logappend line did.
    EXPECT_TRUE(logs.getChildFile("run").isDirectory());
}

TEST(CommentCommandRules, FileOutsideTheLogFolderStopsTheRun)
{
    InterpTest::TempDir dir;
    const juce::File profile = dir.File("profile");
    InterpTest::ScopedProfile scoped(profile, "");
    // The empty name is refused like the paths outside, with nothing between the quotes of the
    // message.
    for (const char* name : { "../Parameters.txt", "/etc/passwd", "" })
    {
        RecordingRun run({ "(msg,before)", std::string("(logopen,") + name + ")", "(msg,after)", "M2" });
        EXPECT_EQ(run.Run(), 1) << name;
        EXPECT_EQ(Message(*run.interp), "File '" + std::string(name) + "' is not in the log folder '"
                                            + profile.getChildFile("Logs").getFullPathName().toStdString() + "'");
        // Only "before" was recorded: the run ended at the refused line and did not get to
        // "after".
        EXPECT_EQ(run.Comments().size(), 1u) << name;
    }
    // Without a profile there is no log folder at all.
    InterpTest::ScopedProfile none(juce::File(), "");
    RecordingRun run({ "(probeopen,probe.txt)", "M2" });
    EXPECT_EQ(run.Run(), 1);
    EXPECT_EQ(Message(*run.interp), "File 'probe.txt' can not be opened without a profile's log folder");
}

TEST(CommentCommandRules, ProgramRecordsStartTheWhitelistedPath)
{
    ProgramFolders f;
    // The executor is given no search path here, so the bare name sh is found through the PATH
    // variable, which must be set before the run.
    ScopedEnv path("PATH", f.path);
    InterpTest::ScopedProfile scoped(f.profile, "sh; tools/probe.sh");
    ScopedLog log;
    // The first two are whitelisted and the last two are not. The other folder's bash is given by
    // its full path, yet its refusal names just "bash", so both refusals log the same text.
    RecordingRun run({ "(exec,sh -c \"echo hi\")", "(execwait,tools/probe.sh 1 2)", "(exec,bash x)",
                       "(execwait," + f.other.getChildFile("bash").getFullPathName().toStdString() + ")", "M2" });
    ASSERT_EQ(run.Run(), -1) << Message(*run.interp);
    const auto comments = run.Comments();
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0]->comment.subtype, 10);
    // Only the program word is replaced by its full path; the arguments follow as they were
    // written, quotes included.
    EXPECT_EQ(std::string(comments[0]->comment.text), f.bin.getChildFile("sh").getFullPathName().toStdString()
                                                          + " -c \"echo hi\"");
    EXPECT_EQ(comments[1]->comment.subtype, 11);
    EXPECT_EQ(std::string(comments[1]->comment.text),
              f.profile.getChildFile("tools/probe.sh").getFullPathName().toStdString() + " 1 2");
    // The refused ones are reported and the run goes on without them.
    EXPECT_EQ(log.lines, (std::vector<std::string>{ "log: bash is not on whitelist!", "status: bash is not on whitelist!",
                                                    "log: bash is not on whitelist!",
                                                    "status: bash is not on whitelist!" }));
}

TEST(CommentCommandRules, ProgramPathWithBlanksIsQuoted)
{
    InterpTest::TempDir dir;
    const juce::File profile = dir.File("profile");
    const juce::File tool = MakeProgram(profile, "my tools/run it");
    // The whitelist entry needs its own quotes, or its blanks would split it into three entries.
    InterpTest::ScopedProfile scoped(profile, "\"my tools/run it\"");
    RecordingRun run({ "(exec,\"my tools/run it\" now)", "M2" });
    ASSERT_EQ(run.Run(), -1) << Message(*run.interp);
    const auto comments = run.Comments();
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(std::string(comments[0]->comment.text), "\"" + tool.getFullPathName().toStdString() + "\" now");
    // Splitting the record's text again has to give the path back as one token, which is what the
    // added quotes are for.
    EXPECT_EQ(CommentCommandRules::SplitCommandLine(comments[0]->comment.text)[0], tool.getFullPathName().toStdString());
}
