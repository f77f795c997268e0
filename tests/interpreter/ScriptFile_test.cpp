// Include and the file helper behind it: regular files that the whitelist
// names are evaluated in the calling script's heap; anything else is refused
// at once, without blocking and without reading for ever.
#include "ScriptTestSupport.h"
#include "CommentTestSupport.h"
#include "interpreter/script/ScriptFile.h"
#include "interpreter/script/ScriptHeap.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
struct IncludeTest : testing::Test
{
    InterpTest::TempDir dir;
    // The temporary folder is the profile, and its files are on the whitelist.
    InterpTest::ScopedProfile profile{ dir.File("x").getParentDirectory(),
                                       "lib.js broken.js throwing.js latin.js missing.js folder fifo /dev/zero" };
    std::unique_ptr<Interpreter::InterpCls> interp = InterpTest::MakeInterp();

    std::string Write(const char* name, const std::string& bytes)
    {
        const juce::File f = dir.File(name);
        f.replaceWithData(bytes.data(), bytes.size());
        return f.getFullPathName().toStdString();
    }
    std::string Include(const std::string& path)
    {
        return ScriptTest::Run(interp->script, "Include('" + path + "')");
    }
};
}

TEST_F(IncludeTest, AnIncludedFileDefinesIntoTheSameHeap)
{
    const std::string path = Write("lib.js", "function Twice(x) { return 2 * x; }\nvar loaded = 'yes';\n");
    EXPECT_EQ(Include(path), "");
    // Still defined in the next script block of the run.
    EXPECT_EQ(ScriptTest::Number(*interp, "Twice(21)"), 42.0);
    EXPECT_EQ(ScriptTest::Text(interp->script, "loaded"), "yes");
}

TEST_F(IncludeTest, FilesThatCannotBeReadAreRefused)
{
    const std::string missing = dir.File("missing.js").getFullPathName().toStdString();
    const std::string folder = dir.File("folder").getFullPathName().toStdString();
    dir.File("folder").createDirectory();
    const std::string fifo = dir.File("fifo").getFullPathName().toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a writer or /dev/zero would block or never end.
    for (const std::string& path : { missing, folder, fifo, std::string("/dev/zero"), std::string() })
        EXPECT_EQ(Include(path), "Error: Unable to open file '" + path + "'") << path;
    EXPECT_EQ(ScriptTest::Run(interp->script, "Include()"), "Error: Unable to open file ''");
}

TEST_F(IncludeTest, AFailingFileFailsTheIncludeWithItsMessage)
{
    const std::string broken = Write("broken.js", "var x = ;\n");
    EXPECT_EQ(Include(broken).rfind("Error: Include '" + broken + "' failed: SyntaxError: ", 0), 0u)
        << Include(broken);
    const std::string throwing = Write("throwing.js", "throw new Error('inside');\n");
    EXPECT_EQ(Include(throwing), "Error: Include '" + throwing + "' failed: Error: inside");
    // The caller may catch it and go on.
    EXPECT_EQ(ScriptTest::Run(interp->script, "try { Include('" + throwing + "'); } catch (e) { SetParam(1, 6); }"), "");
    EXPECT_EQ(interp->state.params[1], 6.0);
}

TEST_F(IncludeTest, AnIncludedFileInTheProgramCodePageRuns)
{
    const std::string path = Write("latin.js", "var word = 'd\xE9j\xE0'; // \xA9\n");
    EXPECT_EQ(Include(path), "");
    EXPECT_EQ(ScriptTest::Number(*interp, "word.length"), 4.0);
}

// Evaluated code can do all a started program can: a program's script
// includes only a file that an entry of the whitelist names, reached however
// it is (a relative name from the profile folder, "..", a link).
TEST(IncludeWhitelist, OnlyTheFilesTheWhitelistNamesAreEvaluated)
{
    InterpTest::TempDir dir;
    const juce::File profile = dir.File("profile");
    ASSERT_TRUE(profile.getChildFile("lib").createDirectory());
    for (const char* name : { "lib/ok.js", "lib/other.js", "outside.js" })
    {
        const juce::File f = name[0] == 'o' ? dir.File(name) : profile.getChildFile(name);
        ASSERT_TRUE(f.replaceWithText("SetParam(1, GetParam(1) + 1);\n"));
    }
    ASSERT_TRUE(dir.File("outside.js").createSymbolicLink(profile.getChildFile("link.js"), true));
    const std::string outside = dir.File("outside.js").getFullPathName().toStdString();
    struct Case { juce::String whitelist; std::string include; bool evaluated; };
    const Case cases[] = {
        { "lib/ok.js", "lib/ok.js", true },
        { "lib/ok.js", profile.getChildFile("lib/ok.js").getFullPathName().toStdString(), true },
        { "lib/ok.js", "lib/../lib/ok.js", true },
        { profile.getChildFile("lib/ok.js").getFullPathName(), "lib/ok.js", true },
        { "lib/ok.js", "lib/other.js", false },
        { "ok.js", "lib/ok.js", false },
        { "lib", "lib/ok.js", false },
        { "lib/ok.js", "lib/ok.js/../other.js", false },
        { "lib/ok.js", "../outside.js", false },
        { "lib/ok.js", outside, false },
        { "lib/ok.js", "link.js", false },
        { "link.js", outside, true },
        { "", "lib/ok.js", false },
    };
    for (const Case& c : cases)
    {
        InterpTest::ScopedProfile scoped(profile, c.whitelist);
        auto interp = InterpTest::MakeInterp();
        const std::string error = ScriptTest::Run(interp->script, "Include('" + c.include + "')");
        const std::string label = c.include + " with \"" + c.whitelist.toStdString() + "\"";
        EXPECT_EQ(interp->state.params[1], c.evaluated ? 1.0 : 0.0) << label;
        EXPECT_EQ(error, c.evaluated ? "" : "Error: " + c.include + " is not on whitelist!") << label;
    }
}

TEST(ScriptFile, AFileBeyondTheHeapsMemoryCapIsTooLarge)
{
    InterpTest::TempDir dir;
    const juce::File f = dir.File("big.js");
    const std::string big(size_t(2) << 20, ' ');
    f.replaceWithData(big.data(), big.size());
    std::atomic<bool> stop{ false };
    ScriptHeap heap(nullptr, &stop, size_t(1) << 20);
    ASSERT_TRUE(heap.IsValid());
    char* text = nullptr;
    size_t length = 0;
    EXPECT_EQ(ScriptFile::Read(heap, f.getFullPathName().toRawUTF8(), text, length), ScriptFile::TooLarge);
    EXPECT_EQ(text, nullptr);

    ScriptHeap roomy(nullptr, &stop);
    ASSERT_EQ(ScriptFile::Read(roomy, f.getFullPathName().toRawUTF8(), text, length), ScriptFile::Ok);
    EXPECT_EQ(length, big.size());
    roomy.Release(text);
}
