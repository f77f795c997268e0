// The comment reader: comment text, inserted parameter values and the
// comments that declare a program dialog.
#include "InterpTestSupport.h"
#include "interpreter/state/GCodeDialog.h"
#include "core/SList.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

using InterpTest::MakeInterp;
using InterpTest::Message;

namespace
{
// The comment a line leaves ("[comment]" or "(comment)" by its kind), or the
// error message.
std::string Comment(Interpreter::InterpCls& interp, const std::string& line)
{
    // A single interpreter reads a whole table of cases, so the error of one line is cleared here
    // before the next line is read.
    interp.ClearError();
    if (interp.ReadLine(line.c_str()) != 0) return "error: " + Message(interp);
    const LineBlock& b = interp.block;
    const std::string text = b.comment.CStr();
    // The brackets record which kind of comment was read: ";" and "//" comments come out in square
    // brackets, parenthesised ones in round ones. A line with no comment text gives an empty pair,
    // not an empty string.
    return b.commentInParens ? "(" + text + ")" : "[" + text + "]";
}
}

TEST(CommentReading, TextAndKinds)
{
    auto interp = MakeInterp();
    interp->state.params[1] = 2.5;
    interp->state.params[5] = 3.0;
    // A parameter inserted without a decimals item prints with three decimals, so 2.5 gives
    // "2.500". With an item, 1.23456 gives "1.23" at 2 and "1" at 0.
    interp->state.globals.Set("_my_value", 0, 0, 1.23456);
    // Chosen for its half: at 0 decimals -2.5 must print as -3, rounded away from zero. Rounding
    // halves to the even digit would give -2.
    interp->state.globals.Set("_neg", 0, 0, -2.5);
    struct Case { const char* line; const char* expected; };
    const Case cases[] = {
        { "(a (nested) comment)", "(a (nested) comment)" },
        { "G1 X1 (at the end)", "(at the end)" },
        { "(MSG,Hello)", "(MSG,Hello)" },
        { ";/note", "[note]" },
        { "//note", "[note]" },
        { "; rest", "[ rest]" },
        { "()", "()" },
        { "(value #1)", "(value 2.500)" },
        { "(count #5)", "(count 3.000)" },
        { "(value #<missing>)", "(value ######)" },
        { "(value #<_missing>)", "(value ######)" },
        { "(X is #<_my_value,2>)", "(X is 1.23)" },
        { "(n #<_my_value,0>)", "(n 1)" },
        { "(n #<_neg,0>)", "(n -3)" },
        { "(#1#5)", "(2.5003.000)" },
        { "; #1 is not inserted here", "[ #1 is not inserted here]" },
        { "(open", "error: Unclosed comment" },
        { "(a) (b)", "error: Multiple comments in one line" },
        { "(a) ;b", "error: Multiple comments in one line" },
        { "(bad #<>)", "error: Invalid parameter name" },
        { "(bad #9999)", "error: Parameter is out of range '9999'" },
    };
    // An unset parameter is not an error but prints as "######", while an empty name or a number
    // out of range makes ReadLine fail.
    for (const Case& c : cases) EXPECT_EQ(Comment(*interp, c.line), c.expected) << c.line;
}

TEST(CommentReading, InsertedValuesNeverRunPastTheCommentRoom)
{
    auto interp = MakeInterp();
    // 1e300 has 301 digits before the point, so eight insertions bring at least 2408 characters,
    // far more than the comment keeps.
    interp->state.globals.Set("_big", 0, 0, 1e300);
    // One value of more than 400 characters, and enough of them to overflow
    // any comment: the text is cut at what a comment record can carry.
    std::string line = "(";
    for (int i = 0; i < 8; ++i) line += "#<_big,60>";
    line += ")";
    ASSERT_EQ(interp->ReadLine(line.c_str()), 0) << Message(*interp);
    const std::string text = interp->block.comment.CStr();
    // Overflow is no error: ReadLine succeeds and the text is cut to exactly 1023 characters.
    EXPECT_EQ(text.size(), 1023u);
    // The start of the first value must survive, which shows that the cut falls on the tail.
    EXPECT_EQ(text.substr(0, 4), "1000");
}

TEST(CommentReading, NameCommentStartsAPendingDialog)
{
    auto interp = MakeInterp();
    // The title ends at the second comma, so the trailing ", 1" must not become part of it.
    ASSERT_EQ(interp->ReadLine("(name,Probe settings, 1)"), 0);
    EXPECT_TRUE(interp->block.dialogLine);
    EXPECT_TRUE(interp->block.comment.IsEmpty());
    ASSERT_TRUE(interp->state.pendingDialog);
    // GetTitle needs a variable for its argument; the test compares only the returned text.
    int length = 0;
    EXPECT_STREQ(interp->state.pendingDialog->GetTitle(length), "Probe settings");

    // A second title replaces the dialog, fields and all.
    ASSERT_EQ(interp->ReadLine("(dlg,a)"), 0);
    // The keyword is matched in either case. The field "a" belonged to the replaced dialog, so the
    // count below must be 0.
    ASSERT_EQ(interp->ReadLine("(NAME,Other)"), 0);
    EXPECT_STREQ(interp->state.pendingDialog->GetTitle(length), "Other");
    EXPECT_EQ(interp->state.pendingDialog->GetFieldCount(), 0);
}

TEST(CommentReading, DlgCommentsAddFieldsFromTheirItems)
{
    auto interp = MakeInterp();
    ASSERT_EQ(interp->ReadLine("(name,Probe settings)"), 0);
    // The items after the label are read in the order decimals, default, minimum, maximum. A
    // missing or empty item falls back to 3, 0, -100000 and 100000. In the table, "3.6" decimals
    // round to 4, "abc" leaves the default at 0, a surplus sixth item is ignored, and "1e5" leaves
    // the minimum at -100000.
    struct Case { const char* line; const char* label; int decimals; double def, min, max; };
    const Case cases[] = {
        { "(dlg,Max. depth,2,-5,-10,0)", "Max. depth", 2, -5, -10, 0 },
        { "(dlg,X offset)", "X offset", 3, 0, -100000, 100000 },
        { "(dlg,Size X, 3.6, abc, 1, 2, 99)", "Size X", 4, 0, 1, 2 },
        { "(DLG,Feed,,100,1e5)", "Feed", 3, 100, -100000, 100000 },
    };
    for (const Case& c : cases)
    {
        // The four fields collect in the one dialog opened above, so each is found by its label
        // and not by position.
        ASSERT_EQ(interp->ReadLine(c.line), 0) << Message(*interp);
        EXPECT_TRUE(interp->block.dialogLine);
        EXPECT_TRUE(interp->block.comment.IsEmpty());
        const GCodeDialogField* f = interp->state.pendingDialog->FindField(c.label);
        ASSERT_NE(f, nullptr) << c.line;
        EXPECT_EQ(f->decimals, c.decimals) << c.line;
        EXPECT_EQ(f->defaultValue, c.def) << c.line;
        EXPECT_EQ(f->minimum, c.min) << c.line;
        EXPECT_EQ(f->maximum, c.max) << c.line;
    }
    // The label is found whatever its case.
    const GCodeDialogField* f = interp->state.pendingDialog->FindField("max. depth");
    // The parameter name is an underscore, the title, a dash and the label, in lower case. Spaces
    // and dots each become an underscore, so "Max. depth" gives "max__depth" with two.
    EXPECT_STREQ(f->paramName, "_probe_settings-max__depth");
}

TEST(CommentReading, DlgAgainResetsTheFieldAndMovesItToTheFront)
{
    auto interp = MakeInterp();
    // The last line names "X offset" again without items, so the earlier 2 decimals and the limits
    // of -10 and 10 must not survive.
    for (const char* line : { "(name,Setup)", "(dlg,X offset,2,0,-10,10)", "(dlg,Y offset)", "(dlg,X offset)" })
        ASSERT_EQ(interp->ReadLine(line), 0) << line;
    const GCodeDialog& d = *interp->state.pendingDialog;
    // NextField returns the field at the node and moves the node on, so the order of the calls
    // below is the order of the fields. After the last field it returns null.
    SList* node = d.GetFirstField();
    const GCodeDialogField* first = d.NextField(node);
    EXPECT_STREQ(first->label, "X offset");
    EXPECT_EQ(first->decimals, 3);
    EXPECT_EQ(first->minimum, -100000.0);
    EXPECT_EQ(first->maximum, 100000.0);
    EXPECT_STREQ(d.NextField(node)->label, "Y offset");
    EXPECT_EQ(d.NextField(node), nullptr);
}

TEST(CommentReading, DialogLinesThatDeclareNothing)
{
    auto interp = MakeInterp();
    // No pending dialog: the field is ignored and is no comment either.
    ASSERT_EQ(interp->ReadLine("(dlg,X offset,2)"), 0);
    EXPECT_FALSE(interp->block.dialogLine);
    EXPECT_TRUE(interp->block.comment.IsEmpty());
    EXPECT_FALSE(interp->state.pendingDialog);

    // The missing parenthesis is reported before any dialog is created, so a failed line leaves
    // nothing pending.
    EXPECT_EQ(Comment(*interp, "(name,Setup"), "error: Unclosed comment");
    EXPECT_FALSE(interp->state.pendingDialog);

    // After an O-word a comment cannot declare a dialog: it stays comment text
    // (which the executor refuses).
    EXPECT_EQ(Comment(*interp, "o100 sub (name,Setup)"), "(name,Setup)");
    EXPECT_FALSE(interp->state.pendingDialog);
}

TEST(CommentReading, PendingDialogIsShownBeforeTheFirstOrdinaryLine)
{
    // With dialogs off (a preview) showing puts the defaults into the named
    // parameters; the dialog is then gone.
    struct Case { const char* line; bool shows; };
    const Case cases[] = {
        { "G0 X#<_setup-x_offset>", true },
        { "(plain comment)", true },
        { "; comment", true },
        { "o100 sub", true },
        { "#<_a> = 1", true },
        { "N10", false },
        { "(dlg,Y offset)", false },
        { "   ", false },
    };
    for (const Case& c : cases)
    {
        // A fresh interpreter for each case is needed because showing uses up the dialog and sets
        // the parameter, which would spoil the next case.
        auto interp = MakeInterp();
        for (const char* line : { "(name,Setup)", "(dlg,X offset,2,5,-10,10)" }) ASSERT_EQ(interp->ReadLine(line), 0);
        ASSERT_EQ(interp->ReadLine(c.line), 0) << c.line << ": " << Message(*interp);
        EXPECT_EQ(!interp->state.pendingDialog, c.shows) << c.line;
        // GetValue gives NaN for a parameter that was never set. NaN compares unequal even to
        // itself, hence the isnan check for the lines that show nothing.
        const double v = interp->state.globals.GetValue("_setup-x_offset");
        if (c.shows) EXPECT_EQ(v, 5.0) << c.line;
        else EXPECT_TRUE(std::isnan(v)) << c.line;
    }
}

TEST(CommentReading, DialogValueReachesTheWordsOfTheLineThatShowsIt)
{
    auto interp = MakeInterp();
    for (const char* line : { "(name,Setup)", "(dlg,X offset,2,7.5)" }) ASSERT_EQ(interp->ReadLine(line), 0);
    // The dialog must be shown before the words are evaluated: only then does the parameter hold
    // 7.5 when X reads it on this same line.
    ASSERT_EQ(interp->ReadLine("G0 X#<_setup-x_offset>"), 0) << Message(*interp);
    EXPECT_EQ(interp->block.Get(LineBlock::X, 0.0), 7.5);
}

TEST(CommentReading, StateResetDropsThePendingDialog)
{
    auto interp = MakeInterp();
    ASSERT_EQ(interp->ReadLine("(name,Setup)"), 0);
    // Init alone must drop the dialog, even with no program handed in; otherwise it would appear
    // in the next run.
    interp->Init(nullptr, nullptr, interp.get());
    EXPECT_FALSE(interp->state.pendingDialog);
}
