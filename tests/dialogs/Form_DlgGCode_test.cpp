// The program-dialog form on its own: what it shows, and what OK and Cancel
// leave in the parameters. No window is needed for these.
#include "dialogs/Form_DlgGCode.h"
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/tables/NamedParamTable.h"
#include "interpreter/ports/ProgramDialogSession.h"
#include "settings/widgets/MySlider.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

using Interpreter::ProgramDialogSession;

namespace
{
struct FormFixture : ::testing::Test
{
    // Declared first and so destroyed last: the session writes the answers into this table and
    // must not outlive it.
    NamedParamTable globals;
    std::shared_ptr<ProgramDialogSession> session;
    std::unique_ptr<Form_DlgGCode> form;

    void SetUp() override
    {
        GCodeDialog dialog;
        // The second argument is the length of the title, 5 for "Setup".
        dialog.SetTitle("Setup", 5);
        GCodeDialogField* x = dialog.AddField("X offset");
        x->decimals = 2;
        // X offset gets only a default, while Depth below gets a value. The first test expects
        // both to appear, as 5.00 and 3.
        x->defaultValue = 5;
        x->minimum = -10;
        x->maximum = 10;
        GCodeDialogField* depth = dialog.AddField("Depth");
        depth->decimals = 0;
        depth->value = 3;
        depth->minimum = 0;
        depth->maximum = 100;
        session = std::make_shared<ProgramDialogSession>(dialog, globals);
        form = std::make_unique<Form_DlgGCode>(session);
    }
    // A parameter that was never written reads as NaN, which is how the cancel test recognises
    // that nothing was stored.
    double Param(const char* name) { return globals.GetValue(name); }
};

// The session is handed back through the reference argument, so the caller holds it as long as the
// form. Numbered captions keep the fields distinct.
std::unique_ptr<Form_DlgGCode> FormWithFields(NamedParamTable& globals, int n,
                                              std::shared_ptr<ProgramDialogSession>& session)
{
    GCodeDialog dialog;
    dialog.SetTitle("Many", 4);
    for (int i = 0; i < n; ++i)
    {
        GCodeDialogField* f = dialog.AddField(("F" + std::to_string(i)).c_str());
        f->maximum = 10;
    }
    session = std::make_shared<ProgramDialogSession>(dialog, globals);
    return std::make_unique<Form_DlgGCode>(session);
}
}

TEST_F(FormFixture, ShowsOneSliderPerFieldWithItsDecimals)
{
    EXPECT_EQ(form->getName(), "Setup");
    EXPECT_EQ(form->GetHeadingText(), "Setup");
    ASSERT_EQ(form->GetSliderCount(), 2);
    // The text follows the decimals of the field: two give "5.00", none gives "3". The caption
    // gets a colon added to the field name.
    EXPECT_EQ(form->GetSlider(0).GetTextBox()->getText(), "5.00");
    EXPECT_EQ(form->GetSlider(1).GetTextBox()->getText(), "3");
    EXPECT_EQ(form->GetSlider(0).GetCaptionLabel()->getText(), "X offset:");
    EXPECT_EQ(form->getWidth(), 310);
}

TEST_F(FormFixture, ConfirmWritesEveryValueAsShown)
{
    // The synchronous notification lets the form take in the new value before Confirm reads it.
    form->GetSlider(0).MySliderBase::SetValue(-2.5, juce::sendNotificationSync);
    form->GetSlider(1).MySliderBase::SetValue(6, juce::sendNotificationSync);
    EXPECT_TRUE(form->Confirm());
    EXPECT_TRUE(session->IsAccepted());
    EXPECT_EQ(form->GetCloseResult(), DialogFrame::resultAccepted);
    // The parameter name joins title and field name in lower case with a hyphen, after a leading
    // underscore; the space in "X offset" becomes an underscore.
    EXPECT_EQ(Param("_setup-x_offset"), -2.5);
    EXPECT_EQ(Param("_setup-depth"), 6.0);
}

TEST_F(FormFixture, ValuesStayWithinTheFieldLimits)
{
    // The maximum is 10, so an entry of 10.5 is stored as 10, and Confirm still succeeds instead
    // of refusing it.
    form->GetSlider(0).MySliderBase::SetValue(10.5, juce::sendNotificationSync);
    EXPECT_TRUE(form->Confirm());
    EXPECT_EQ(Param("_setup-x_offset"), 10.0);
}

TEST_F(FormFixture, CancelAndLateConfirmWriteNothing)
{
    // Cancel closes the form without accepting the session. After the session is abandoned, a late
    // Confirm must return false and leave the table untouched.
    form->Cancel();
    EXPECT_FALSE(session->IsAccepted());
    EXPECT_EQ(form->GetCloseResult(), DialogFrame::resultCancelled);
    // The run stopped waiting before the operator pressed OK.
    session->Abandon();
    EXPECT_FALSE(form->Confirm());
    EXPECT_TRUE(std::isnan(Param("_setup-x_offset")));
    EXPECT_TRUE(std::isnan(Param("_setup-depth")));
}

TEST(FormColumns, MoreThanTenFieldsTakeTwoColumns)
{
    // Up to ten fields fit in one column of 310. Beyond that the width doubles to 620 and the left
    // column takes the larger half: 11 fields split into 6 and 5, 12 into 6 and 6.
    struct Case { int fields, width, left; };
    for (const Case c : {Case{10, 310, 10}, Case{11, 620, 6}, Case{12, 620, 6}})
    {
        SCOPED_TRACE(c.fields);
        NamedParamTable globals;
        std::shared_ptr<ProgramDialogSession> session;
        auto form = FormWithFields(globals, c.fields, session);
        EXPECT_EQ(form->getWidth(), c.width);
        int left = 0;
        // 150 is the slider position in the left column, so this counts the sliders placed there.
        // With ten fields all of them are.
        for (int i = 0; i < form->GetSliderCount(); ++i) left += form->GetColumnX(i) == 150 ? 1 : 0;
        EXPECT_EQ(left, c.left);
    }
}

namespace
{
// One field "Depth" (3 decimals, default 5, limits -1000..1000) of dialog "Cut",
// shown with the global table as it is.
std::shared_ptr<ProgramDialogSession> CutSession(NamedParamTable& globals, bool inch)
{
    // The numeric limits are wide enough that none of the values in the tests below gets clipped.
    GCodeDialog dialog;
    dialog.SetTitle("Cut", 3);
    GCodeDialogField* f = dialog.AddField("Depth");
    dialog.BuildParamName(*f);
    f->decimals = 3;
    f->defaultValue = 5;
    f->minimum = -1000;
    f->maximum = 1000;
    return std::make_shared<ProgramDialogSession>(dialog, globals, inch);
}
}

TEST(FormPreset, EachFieldShowsItsStoredParameterElseItsDefault)
{
    // A unitKind of -1 means that no parameter is stored, 0 a plain number and 1 a length kept in
    // millimetres. Only a length is converted for inch mode: 50.8 / 25.4 is shown as 2.000, while
    // a plain 7.25 stays 7.250.
    struct Case { const char* what; double stored; int unitKind; bool inch; const char* shown; };
    const double none = std::nan("");
    for (const Case c : {Case{"no parameter", none, -1, false, "5.000"},
                         Case{"NaN parameter", none, 0, false, "5.000"},
                         Case{"last entry", 7.25, 0, false, "7.250"},
                         Case{"last entry, inch mode, plain", 7.25, 0, true, "7.250"},
                         Case{"length in inch mode", 50.8, 1, true, "2.000"},
                         Case{"length in mm mode", 50.8, 1, false, "50.800"}})
    {
        SCOPED_TRACE(c.what);
        NamedParamTable globals;
        // Stored before the form is built, since the form fills its sliders on opening. The NaN
        // case does create an entry, and the default must still win over it.
        if (c.unitKind >= 0) globals.Set("_cut-depth", 0, c.unitKind, c.stored);
        auto session = CutSession(globals, c.inch);
        Form_DlgGCode form(session);
        ASSERT_EQ(form.GetSliderCount(), 1);
        EXPECT_EQ(form.GetSlider(0).GetTextBox()->getText(), c.shown);
    }
}

TEST(FormPreset, OkKeepsAnUntouchedLengthAndStoresAnEditedOneInMillimetres)
{
    // One table serves all three showings, so each form starts from what the one before it left.
    NamedParamTable globals;
    globals.Set("_cut-depth", 0, 1, 10.0);    // 0.3937 in: rounded to 0.394 on screen
    {
        auto session = CutSession(globals, true);
        Form_DlgGCode form(session);
        EXPECT_EQ(form.GetSlider(0).GetTextBox()->getText(), "0.394");
        EXPECT_TRUE(form.Confirm());
        // Compared exactly: converting the rounded text back would give 0.394 * 25.4 = 10.0076, so
        // an untouched field must keep its stored value.
        EXPECT_EQ(globals.GetValue("_cut-depth"), 10.0);
    }
    {
        auto session = CutSession(globals, true);
        Form_DlgGCode form(session);
        // 0.5 inch is stored as 0.5 * 25.4 = 12.7 millimetres.
        form.GetSlider(0).MySliderBase::SetValue(0.5, juce::sendNotificationSync);
        EXPECT_TRUE(form.Confirm());
        EXPECT_DOUBLE_EQ(globals.GetValue("_cut-depth"), 12.7);
    }
    // The next showing offers what the operator entered last.
    auto session = CutSession(globals, true);
    Form_DlgGCode form(session);
    // Showing 0.500 and not 12.700 proves that the entry still counts as a length after it was
    // rewritten.
    EXPECT_EQ(form.GetSlider(0).GetTextBox()->getText(), "0.500");
}
