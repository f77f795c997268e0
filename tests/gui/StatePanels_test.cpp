// User panel files: the format's tokens, every row kind against the live
// interpreter, a malformed line that is named and skipped, and failing
// expressions that never leave an old or zero value on show.
#include "../motion/EngineTestMachine.h"
#include "FifoInPlace.h"
#include "LogCapture.h"
#include "core/SettingsData.h"
#include "gui/panels/Comp_StateParams.h"
#include "gui/panels/Comp_ValueExpr.h"
#include <gtest/gtest.h>

namespace
{
// Checks how panel files are split and parsed, and how the rows built from them show interpreter
// values. The format tests work on PanelFile alone and need no display. The fixture tests build a
// whole page or a single expression row, put it on screen and call UpdateState before they read
// the text. Rows take their values from the global interpreter, which a running EngineTestMachine
// provides; the last test starts none and expects dashes.
struct StatePanels : ::testing::Test
{
    SettingsData saved = SettingsDataInstance;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
    void TearDown() override { SettingsDataInstance = saved; }
    static void Show(juce::Component& c)
    {
        c.setSize(300, 400);
        c.addToDesktop(0);
        c.setVisible(true);
    }
    // An item that is no value row, such as the null one of a separator, gives "(none)", so a
    // wrong index shows up as a failed comparison and not as a crash.
    static juce::String Text(Comp_StateParams& page, int i)
    {
        auto* row = dynamic_cast<Comp_BaseValue*>(page.GetItem(i));
        return row != nullptr ? row->GetValueText() : juce::String("(none)");
    }
    static juce::String Caption(Comp_StateParams& page, int i)
    {
        auto* row = dynamic_cast<Comp_BaseValue*>(page.GetItem(i));
        return row != nullptr ? row->GetCaption() : juce::String("(none)");
    }
};
}

TEST(PanelFileFormat, TokensAtSingleBlanksWithQuotedGroups)
{
    // Each single blank ends a token, so two in a row leave an empty token between them and a
    // trailing blank leaves one at the end. A tab does not split, blanks inside quotes do not
    // split, and the quotes stay part of the token.
    struct Case { const char* line; std::vector<const char*> tokens; } cases[] = {
        { "param 1000 3 \"Start depth\"", { "param", "1000", "3", "\"Start depth\"" } },
        { "param 1000  3 \"Z\"", { "param", "1000", "", "3", "\"Z\"" } },
        { "name \"Probe\" ", { "name", "\"Probe\"", "" } },
        { "a\tb", { "a\tb" } },
        { "", {} },
    };
    for (const Case& c : cases)
    {
        const juce::StringArray t = PanelFile::Tokenise(c.line);
        // Has to stop the test on a mismatch, because the loop below indexes the expected tokens
        // by the actual count.
        ASSERT_EQ(t.size(), (int) c.tokens.size()) << c.line;
        for (int i = 0; i < t.size(); ++i) EXPECT_EQ(t[i], c.tokens[(size_t) i]) << c.line;
    }
    // More than one leading quote is removed, not just a matching pair.
    EXPECT_EQ(PanelFile::Unquote("\"\"A b\""), "A b");
}

TEST(PanelFileFormat, MalformedLinesAreNamedAndTheRestKept)
{
    PanelFile f;
    juce::StringArray lines;
    lines.addLines("name \"Depths\"\n; comment\nparam 1000 3 \"Start depth\"\nparam 1001\nwhat is this\n"
                   "---\n ;x\nparam 1001 B \"Flag set\"\nname \"Probe\" ");
    f.Parse(lines, "State1.txt");
    EXPECT_EQ(f.title, "Depths") << "a name line with a trailing blank is not a title";
    ASSERT_EQ(f.items.size(), 3u);
    EXPECT_EQ(f.items[1].kind, PanelFile::Item::Separator);
    // The B in place of a number of decimals marks a True/False row and is stored as -1.
    EXPECT_EQ(f.items[2].decimals, -1);
    std::vector<int> bad;
    for (const auto& p : f.problems) bad.push_back(p.line);
    EXPECT_EQ(bad, (std::vector<int> { 4, 5, 7, 9 }));
}

TEST(PanelFileFormat, AFifoInTheFilesPlaceIsNamedAndNotRead)
{
    juce::TemporaryFile folder;
    const juce::File dir = folder.getFile();
    ASSERT_TRUE(dir.createDirectory());
    const juce::File fifo = dir.getChildFile("State1.txt");
    ASSERT_TRUE(MakeFifo(fifo));
    LogCapture log;
    PanelFile f;
    // Opening a fifo for reading blocks until something opens it for writing, so the read runs
    // under a time limit that turns a hang into a failure.
    EXPECT_TRUE(ReturnsWithin(fifo, std::chrono::seconds(5), [&] { f.Read(fifo); }));
    EXPECT_TRUE(f.items.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("State1.txt is not a regular file"), std::string::npos) << log.lines[0];
    // The folder still holds the fifo, and the TemporaryFile destructor is not made to remove a
    // directory with contents.
    dir.deleteRecursively();
}

TEST_F(StatePanels, EveryRowKindShowsTheInterpreterValues)
{
    EngineTestMachine m;
    ASSERT_TRUE(m.started);
    auto* in = Interpreter::InterpreterInstance;
    in->state.params[1000] = 2.5;
    in->state.params[1001] = 1;
    in->state.globals.Set("_depth", 0, 0, 4.25);
    SettingsDataInstance.units = 0;

    juce::TemporaryFile tmp(".txt");
    const juce::File file = tmp.getFile();
    ASSERT_TRUE(file.replaceWithText("name \"Depths\"\n"
                                     "param 1000 3 \"Start depth\"\n"
                                     "named _depth 2 \"Depth\"\n"
                                     "expr \"param(1000)*2\" 1 \"Twice\"\n"
                                     "this line is broken\n"
                                     "---\n"
                                     "label \"Checks\"\n"
                                     "param 1001 B \"Flag set\"\n"
                                     "param 99999 2 \"Outside\"\n"));
    // Must exist before the page, whose constructor reads the file and logs the bad line.
    LogCapture log;
    Comp_StateParams page(file);
    Show(page);
    EXPECT_EQ(page.GetTitle(), "Depths");
    ASSERT_EQ(page.GetItemCount(), 7);
    ASSERT_EQ(page.GetProblems().size(), 1u);
    EXPECT_EQ(page.GetProblems()[0].line, 5);
    const std::string named = (file.getFileName() + " line 5").toStdString();
    bool logged = false;
    for (const auto& l : log.lines) logged = logged || l.find(named) != std::string::npos;
    EXPECT_TRUE(logged) << "the log names the file and the line";

    // The separator has no component, hence the null check.
    for (int i = 0; i < page.GetItemCount(); ++i)
        if (Comp_Base* row = page.GetItem(i)) row->UpdateState();
    EXPECT_EQ(Text(page, 0), "2.500");
    EXPECT_EQ(Caption(page, 0), "Start depth");
    EXPECT_EQ(Text(page, 1), "4.25");
    // 2.5 * 2 is 5, written with the one decimal the line asks for.
    EXPECT_EQ(Text(page, 2), "5.0");
    EXPECT_EQ(page.GetItem(3), nullptr) << "the separator";
    EXPECT_EQ(Caption(page, 4), "Checks");
    EXPECT_EQ(Text(page, 4), "");
    EXPECT_EQ(Text(page, 5), "True");
    EXPECT_EQ(Text(page, 6), "---") << "a number outside the table";
}

TEST_F(StatePanels, FailingExpressionShowsTheMarkNeverAStaleValue)
{
    EngineTestMachine m;
    ASSERT_TRUE(m.started);
    Interpreter::InterpreterInstance->state.params[7] = 3;
    Comp_ValueExpr row;
    Show(row);
    row.SetDecimals(2);
    row.SetExpression("param(7) + 1");
    // A good value (3 + 1) is put on show first, so that a row which merely kept its old text
    // would be caught below.
    row.UpdateState();
    EXPECT_EQ(row.GetValueText(), "4.00");
    // An unfinished expression, an empty one and an unknown name must all end in the same mark.
    for (const char* broken : { "param(7) +", "", "nosuchname" })
    {
        row.SetExpression(broken);
        row.UpdateState();
        EXPECT_EQ(row.GetValueText(), "---") << broken;
    }
    row.SetExpression("param(7) + 1");
    row.UpdateState();
    EXPECT_EQ(row.GetValueText(), "4.00") << "back to the value once it evaluates again";
}

TEST_F(StatePanels, RowsReadNothingWithoutAnInterpreter)
{
    // An interpreter left over from another test would let the row evaluate to 2, so its absence
    // is asserted first.
    ASSERT_EQ(Interpreter::InterpreterInstance, nullptr);
    Comp_ValueExpr row;
    Show(row);
    row.SetExpression("1 + 1");
    row.UpdateState();
    EXPECT_EQ(row.GetValueText(), "---") << "not 0";
}
