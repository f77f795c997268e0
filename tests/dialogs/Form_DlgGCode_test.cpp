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
    NamedParamTable globals;
    std::shared_ptr<ProgramDialogSession> session;
    std::unique_ptr<Form_DlgGCode> form;

    void SetUp() override
    {
        GCodeDialog dialog;
        dialog.SetTitle("Setup", 5);
        GCodeDialogField* x = dialog.AddField("X offset");
        x->decimals = 2;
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
    double Param(const char* name) { return globals.GetValue(name); }
};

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
    EXPECT_EQ(form->GetSlider(0).GetTextBox()->getText(), "5.00");
    EXPECT_EQ(form->GetSlider(1).GetTextBox()->getText(), "3");
    EXPECT_EQ(form->GetSlider(0).GetCaptionLabel()->getText(), "X offset:");
    EXPECT_EQ(form->getWidth(), 310);
}

TEST_F(FormFixture, ConfirmWritesEveryValueAsShown)
{
    form->GetSlider(0).MySliderBase::SetValue(-2.5, juce::sendNotificationSync);
    form->GetSlider(1).MySliderBase::SetValue(6, juce::sendNotificationSync);
    EXPECT_TRUE(form->Confirm());
    EXPECT_TRUE(session->IsAccepted());
    EXPECT_EQ(form->GetCloseResult(), DialogFrame::resultAccepted);
    EXPECT_EQ(Param("_setup-x_offset"), -2.5);
    EXPECT_EQ(Param("_setup-depth"), 6.0);
}

TEST_F(FormFixture, ValuesStayWithinTheFieldLimits)
{
    form->GetSlider(0).MySliderBase::SetValue(10.5, juce::sendNotificationSync);
    EXPECT_TRUE(form->Confirm());
    EXPECT_EQ(Param("_setup-x_offset"), 10.0);
}

TEST_F(FormFixture, CancelAndLateConfirmWriteNothing)
{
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
    struct Case { int fields, width, left; };
    for (const Case c : {Case{10, 310, 10}, Case{11, 620, 6}, Case{12, 620, 6}})
    {
        SCOPED_TRACE(c.fields);
        NamedParamTable globals;
        std::shared_ptr<ProgramDialogSession> session;
        auto form = FormWithFields(globals, c.fields, session);
        EXPECT_EQ(form->getWidth(), c.width);
        int left = 0;
        for (int i = 0; i < form->GetSliderCount(); ++i) left += form->GetColumnX(i) == 150 ? 1 : 0;
        EXPECT_EQ(left, c.left);
    }
}
