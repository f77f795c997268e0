// The executor's comment step: Comment records for the motion engine and the
// "array," and "arrchr," lists. File and program commands are in
// CommentCommandRules_test.cpp.
#include "CommentTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

using InterpTest::Message;
using InterpTest::RecordingRun;

// Each keyword is run as the middle line of a small program, and the one record it makes is
// checked for subtype, text and line. Keywords match in either case, while the text keeps its own.
TEST(CommentCommand, EachRecordKeywordMakesOneCommentRecord)
{
    struct Case { const char* line; int subtype; const char* text; };
    // The log case fills in a parameter's value, and ",1" asks for one decimal: 1.375 becomes 1.4.
    // Words after logclose are dropped, but those after probeclose are kept with their leading
    // blank.
    const Case cases[] = {
        { "(msg,hello)", 1, "hello" },
        { "(MSG,Hello)", 1, "Hello" },
        { "(msgdlg,Title|Sensor is not configured)", 2, "Title|Sensor is not configured" },
        { "(print,ERROR)", 3, "ERROR" },
        { "(log,X#<_my_value> Y#<_my_value,1>)", 4, "X1.375 Y1.4" },
        { "(LogClose)", 7, "" },
        { "(logclose now)", 7, "" },
        { "(probeclose)", 9, "" },
        { "(probeclose now)", 9, " now" },
        { "G1 X1 F100 (msg,with a move)", 1, "with a move" },
    };
    for (const Case& c : cases)
    {
        RecordingRun run({ "#<_my_value> = 1.375", c.line, "M2" });
        ASSERT_EQ(run.Run(), -1) << c.line << ": " << Message(*run.interp);
        const auto comments = run.Comments();
        ASSERT_EQ(comments.size(), 1u) << c.line;
        EXPECT_EQ(comments[0]->comment.subtype, c.subtype) << c.line;
        EXPECT_STREQ(comments[0]->comment.text, c.text) << c.line;
        // Records count lines from 0, so the second line of the program is 1.
        EXPECT_EQ(comments[0]->line, 1) << c.line;
    }
}

TEST(CommentCommand, RecordsKeepProgramOrderWithTheMoves)
{
    RecordingRun run({ "G1 X1 F100", "(msg,between)", "G1 X2", "M2" });
    ASSERT_EQ(run.Run(), -1) << Message(*run.interp);
    std::vector<int> types;
    // Keeps only moves and comments, so other records the run may make do not disturb the
    // comparison.
    for (const MotionCmd::Data& r : run.records)
        if (r.type == MotionCmd::MoveLine || r.type == MotionCmd::Comment) types.push_back(r.type);
    EXPECT_EQ(types, (std::vector<int>{ MotionCmd::MoveLine, MotionCmd::Comment, MotionCmd::MoveLine }));
}

TEST(CommentCommand, PlainCommentsAndMessagesOffMakeNoRecord)
{
    // A keyword must be followed directly by its comma and stand in parentheses; after a semicolon
    // the same text is a plain comment.
    for (const char* line : { "(just a note)", "(message, not a keyword)", "(msgx,hello)", ";msg,hello" })
    {
        RecordingRun run({ line, "M2" });
        ASSERT_EQ(run.Run(), -1) << line << ": " << Message(*run.interp);
        EXPECT_TRUE(run.Comments().empty()) << line;
    }
    // With messages off even the logopen of a path outside the log folder passes without an error,
    // because the command is not carried out.
    RecordingRun quiet({ "(msg,hello)", "(print,x)", "(exec,anything)", "(logopen,/etc/passwd)", "M2" }, false);
    ASSERT_EQ(quiet.Run(), -1) << Message(*quiet.interp);
    EXPECT_TRUE(quiet.Comments().empty());
}

TEST(CommentCommand, RefusedRecordEndsTheLine)
{
    RecordingRun run({ "(msg,hello)", "M2" });
    run.refuse = true;
    // A record that the receiver refuses ends the run with 2, where the errors in the lines
    // themselves give 1.
    EXPECT_EQ(run.Run(), 2);
    EXPECT_NE(Message(*run.interp).find("Comment"), std::string::npos) << Message(*run.interp);
}

TEST(CommentCommand, DialogKeywordThatReachesTheExecutorIsUnexpected)
{
    auto interp = InterpTest::MakeInterp();
    for (const char* text : { "name,Setup", "DLG,X" })
    {
        // Clears the error of the previous text, which would otherwise let the second check pass
        // on an old message.
        interp->ClearError();
        interp->block.Reset();
        interp->block.comment.Assign(text, static_cast<int>(std::strlen(text)));
        interp->block.commentInParens = true;
        // Calls the comment step directly on a block filled by hand, so no earlier stage can deal
        // with the dialog keyword first.
        EXPECT_EQ(interp->exec.Comments().ExecCommentCommand(), 1) << text;
        EXPECT_EQ(Message(*interp), "Unexpected") << text;
    }
}

TEST(CommentCommand, ArrayFillsNumberedParameters)
{
    struct Case { const char* line; std::vector<std::pair<int, double>> expected; };
    // The named parameter gets the count and the values follow it: (array,100,5,6,7) puts 3 in
    // #100 and 5, 6, 7 in #101 to #103. A list at #0, or one without values, writes nothing and is
    // no error. From #4998 two values just fit, ending at #5000.
    const Case cases[] = {
        { "(array,100,5,6,7)", { { 100, 3 }, { 101, 5 }, { 102, 6 }, { 103, 7 }, { 104, -1 } } },
        { "(ARRAY, 10 , -1, 2.0 )", { { 10, 2 }, { 11, -1 }, { 12, 2 } } },
        { "(array,0,1,2)", { { 0, -1 }, { 1, -1 }, { 2, -1 } } },
        { "(array,4998,1,2)", { { 4998, 2 }, { 4999, 1 }, { 5000, 2 } } },
        { "(array,100)", { { 100, -1 } } },
    };
    for (const Case& c : cases)
    {
        // Messages off: the lists do not depend on them.
        RecordingRun run({ c.line, "M2" }, false);
        // Marks every parameter with -1, so that one left alone differs from one that was set to
        // 0.
        for (double& p : run.interp->state.params) p = -1;
        ASSERT_EQ(run.Run(), -1) << c.line << ": " << Message(*run.interp);
        for (const auto& [n, v] : c.expected) EXPECT_EQ(run.interp->state.params[n], v) << c.line << " #" << n;
    }
}

TEST(CommentCommand, ArrayItemThatIsNoWholeNumberIsAnError)
{
    for (const char* line : { "(array,100,x)", "(array,100,1.5)", "(array,100,1,,2)", "(array,)", "(arrchr,x,AB)" })
    {
        RecordingRun run({ line, "M2" });
        EXPECT_EQ(run.Run(), 1) << line;
        // rfind from position 0 tests only how the message begins; what follows may differ per
        // item.
        EXPECT_EQ(Message(*run.interp).rfind("Invalid number", 0), 0u) << line << ": " << Message(*run.interp);
    }
}

// A list that does not fit below #5000 is refused at its line with nothing
// written: cut short, the program would run on with values missing.
TEST(CommentCommand, AListPastTheLastParameterIsRefusedWholeAtItsLine)
{
    // Builds a list of 20 values at #4990, which would need #4991 to #5010 and so runs ten past
    // the end.
    std::string twenty = "(array,4990";
    for (int k = 1; k <= 20; ++k) twenty += "," + std::to_string(k);
    twenty += ")";
    struct Case { std::string line; const char* message; };
    // The count alone would fit in each of these cases, even at #5000; it is the last value that
    // goes too far.
    const Case cases[] = {
        { twenty, "(array) would fill #4991 to #5010: the last numbered parameter is #5000" },
        { "(array,4999,1,2,3)", "(array) would fill #5000 to #5002: the last numbered parameter is #5000" },
        { "(array,5000,1)", "(array) would fill #5001 to #5001: the last numbered parameter is #5000" },
        { "(arrchr,4998,ABC)", "(arrchr) would fill #4999 to #5001: the last numbered parameter is #5000" },
        { "(arrchr,5000,A)", "(arrchr) would fill #5001 to #5001: the last numbered parameter is #5000" },
    };
    for (const Case& c : cases)
    {
        RecordingRun run({ "G0 X1", c.line.c_str(), "G0 X2", "M2" }, false);
        for (double& p : run.interp->state.params) p = -1;
        EXPECT_EQ(run.Run(), 1) << c.line;
        EXPECT_EQ(Message(*run.interp), c.message) << c.line;
        const std::string error = run.interp->GetErrorText().toStdString();
        EXPECT_NE(error.find("Line (2):\n" + c.line), std::string::npos) << error;
        // Includes the parameters that were still in range and the one for the count, since a
        // refused list must not be written in part.
        for (int n = 4990; n <= 5000; ++n) EXPECT_EQ(run.interp->state.params[n], -1) << c.line << " #" << n;
    }
}

TEST(CommentCommand, ArrchrFillsNumberedParametersFromBytes)
{
    struct Case { const char* line; std::vector<std::pair<int, double>> expected; };
    // Bytes are stored as signed values: 0xE9 is 233, which becomes 233 - 256 = -23. A second
    // comma ends the text, so "AB,CD" stores two characters and leaves #203 alone.
    const Case cases[] = {
        { "(arrchr,200,AB\xe9)", { { 200, 3 }, { 201, 65 }, { 202, 66 }, { 203, -23 }, { 204, -1 } } },
        { "(arrchr,200,AB,CD)", { { 200, 2 }, { 201, 65 }, { 202, 66 }, { 203, -1 } } },
        { "(arrchr,4998,AB)", { { 4998, 2 }, { 4999, 65 }, { 5000, 66 } } },
        { "(arrchr,0,A)", { { 0, -1 }, { 1, -1 } } },
        { "(arrchr,200)", { { 200, -1 } } },
    };
    for (const Case& c : cases)
    {
        RecordingRun run({ c.line, "M2" }, false);
        for (double& p : run.interp->state.params) p = -1;
        ASSERT_EQ(run.Run(), -1) << c.line << ": " << Message(*run.interp);
        for (const auto& [n, v] : c.expected) EXPECT_EQ(run.interp->state.params[n], v) << c.line << " #" << n;
    }
}
