// The G-code editor on the program store: a program with long lines and
// non-ASCII comments goes in and comes back unchanged, a program larger than
// forty blocks is loaded whole, and neither a failed check nor a refused
// update touches the edited text.
#include "dialogs/Form_Editor.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <gtest/gtest.h>

namespace
{
struct EditorFixture : ::testing::Test
{
    Interpreter::LineListCls store;
    Interpreter::LineListCls* savedStore = nullptr;
    Command* savedCommand = nullptr;
    std::unique_ptr<Command> command;

    void SetUp() override
    {
        savedStore = Interpreter::ProgramStoreInstance;
        savedCommand = CommandInstance;
        Interpreter::ProgramStoreInstance = &store;
        command = std::make_unique<Command>(Command::KeyMap{});
        CommandInstance = command.get();
    }
    void TearDown() override
    {
        CommandInstance = savedCommand;
        command.reset();
        Interpreter::ProgramStoreInstance = savedStore;
    }
    void Load(const juce::String& text, const wchar_t* name)
    {
        const std::string bytes = text.toStdString();
        ASSERT_GT(store.LoadFromMemory(bytes.data(), (int64_t) bytes.size(), name), 0);
        ASSERT_GT(store.BuildIndex(), 0);
    }
    /// The store's text in its own code page, as it would be saved.
    std::string StoreBytes()
    {
        std::string out;
        for (int k = 0; k < store.GetBlockCount(); ++k)
        {
            int n = 0;
            const char* b = store.GetBlock(k, n);
            out.append(b, (size_t) n);
        }
        return out;
    }
};

/// A program in the store's code page: a 6000-character line and comments
/// with characters beyond ASCII.
std::string ProgramBytes()
{
    std::string p = "G21 (Gr\xfc\xdf" "e \x96 1\xb5m)\nG0 X1 Y2\n";
    p += "G1 X1 (" + std::string(6000, 'a') + ")\n";
    p += "M3 S1000 ; caf\xe9\nM30\n";
    return p;
}
}

TEST_F(EditorFixture, ProgramComesBackUnchanged)
{
    const std::string bytes = ProgramBytes();
    ASSERT_GT(store.LoadFromMemory(bytes.data(), (int64_t) bytes.size(), L"/tmp/prog.nc"), 0);
    ASSERT_GT(store.BuildIndex(), 0);

    Form_Editor editor;
    editor.LoadProgram();
    EXPECT_EQ(editor.GetFileName(), "/tmp/prog.nc");
    EXPECT_TRUE(editor.GetDocument().getAllContent().contains(juce::CharPointer_UTF8("Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x93 1\xc2\xb5m")));
    EXPECT_EQ(editor.GetDocument().getLine(2).length(), 6000 + 9);  // the long line, its line feed included

    ASSERT_TRUE(editor.Update());
    EXPECT_EQ(StoreBytes(), bytes);
    ASSERT_NE(store.GetFileName(), nullptr);
    EXPECT_EQ(juce::String(store.GetFileName()), "/tmp/prog.nc");
}

TEST_F(EditorFixture, EditedTextGoesIntoTheStore)
{
    const std::string bytes = "G0 X0\n";
    ASSERT_GT(store.LoadFromMemory(bytes.data(), (int64_t) bytes.size(), L"a.nc"), 0);
    store.BuildIndex();
    Form_Editor editor;
    editor.LoadProgram();
    editor.GetDocument().replaceAllContent("G0 X5\nG1 Y2 (\xfc)\n");
    ASSERT_TRUE(editor.Update());
    EXPECT_EQ(store.GetLineCount(), 2);
    EXPECT_EQ(store.GetLineText(1), juce::CharPointer_UTF8("G1 Y2 (\xc3\xbc)"));
}

TEST_F(EditorFixture, ProgramBeyondFortyBlocksIsLoadedWhole)
{
    std::string big;
    const std::string line = "G1 X1.234 Y5.678 (" + std::string(80, 'x') + ")\n";
    while (big.size() < (size_t) Interpreter::LineListCls::blockTextLimit * 41) big += line;
    big += "M30\n";
    ASSERT_GT(store.LoadFromMemory(big.data(), (int64_t) big.size(), L"big.nc"), 0);
    ASSERT_GT(store.BuildIndex(), 0);
    ASSERT_GT(store.GetBlockCount(), 40);

    Form_Editor editor;
    editor.LoadProgram();
    const juce::String text = editor.GetDocument().getAllContent();
    EXPECT_FALSE(text.contains("ERROR: MEMORY LIMIT"));
    EXPECT_TRUE(text.endsWith("M30\n"));
    EXPECT_EQ((size_t) text.length(), big.size());
}

TEST_F(EditorFixture, FailedVerifyAndRefusedUpdateKeepTheText)
{
    Form_Editor editor;
    editor.GetDocument().replaceAllContent("");
    EXPECT_FALSE(editor.Verify(false).isEmpty());  // an empty program is an error

    const juce::String typed = "G1 X\n(unfinished";
    editor.GetDocument().replaceAllContent(typed);
    editor.Verify(false);
    EXPECT_EQ(editor.GetDocument().getAllContent(), typed);

    // A line the store refuses (longer than a block) leaves the store empty,
    // never half a program, and the editor's text untouched.
    const juce::String refused = "G0 X1\n(" + juce::String::repeatedString("b", 300000) + ")\nM30\n";
    editor.GetDocument().replaceAllContent(refused);
    EXPECT_FALSE(editor.Update());
    EXPECT_EQ(store.GetLineCount(), 0);
    EXPECT_EQ(editor.GetDocument().getAllContent(), refused);
}
