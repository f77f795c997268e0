// The program-dialog form on its own: what it shows, and what OK and Cancel
// leave in the parameters. No window is needed for these.
#include "dialogs/Form_DlgGCode.h"
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/tables/NamedParamTable.h"
#include "interpreter/ports/ProgramDialogSession.h"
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
        session = std::make_shared<ProgramDialogSession>(dialog, globals);
        form = std::make_unique<Form_DlgGCode>(session);
    }
    double Param(const char* name) { return globals.GetValue(name); }
};
}

TEST_F(FormFixture, ShowsOneEditorPerFieldWithItsDecimals)
{
    EXPECT_EQ(form->getName(), "Setup");
    ASSERT_EQ(form->GetEditorCount(), 2);
    EXPECT_EQ(form->GetEditor(0).getText(), "5.00");
    EXPECT_EQ(form->GetEditor(1).getText(), "3");
}

TEST_F(FormFixture, ConfirmWritesEveryValue)
{
    form->GetEditor(0).setText("-2.5");
    form->GetEditor(1).setText("2*3");
    EXPECT_TRUE(form->Confirm());
    EXPECT_TRUE(session->IsAccepted());
    EXPECT_EQ(Param("_setup-x_offset"), -2.5);
    EXPECT_EQ(Param("_setup-depth"), 6.0);
}

TEST_F(FormFixture, BadValuesKeepTheFormOpenAndWriteNothing)
{
    struct Case { const char* x; const char* why; };
    const Case cases[] = {
        { "abc", "X offset: Please enter a number" },
        { "", "X offset: Please enter a number" },
        { "1/0", "X offset: Please enter a number" },
        { "10.5", "X offset: The value must be between -10.00 and 10.00" },
    };
    for (const Case& c : cases)
    {
        form->GetEditor(0).setText(c.x);
        EXPECT_FALSE(form->Confirm()) << c.x;
        EXPECT_EQ(form->GetProblemText(), c.why) << c.x;
        EXPECT_FALSE(session->IsAccepted()) << c.x;
        EXPECT_TRUE(std::isnan(Param("_setup-x_offset"))) << c.x;
    }
}

TEST_F(FormFixture, CancelAndLateConfirmWriteNothing)
{
    form->Cancel();
    EXPECT_FALSE(session->IsAccepted());
    // The run stopped waiting before the operator pressed OK.
    session->Abandon();
    EXPECT_FALSE(form->Confirm());
    EXPECT_TRUE(std::isnan(Param("_setup-x_offset")));
    EXPECT_TRUE(std::isnan(Param("_setup-depth")));
}
