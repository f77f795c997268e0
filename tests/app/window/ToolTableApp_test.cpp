// The tool-table dialog in the running application, with a profile whose tool
// table has a line that cannot be read: the dialog names that tool, its line
// and text, and OK, clicked through the window, writes the table without
// losing that line or the comments.
#include "AppWindowTest.h"
#include "dialogs/Form_ToolTable.h"
#include "gui/MainForm.h"
#include "interpreter/InterpCls.h"

namespace
{
class ToolTableApp : public AppWindowTest
{
protected:
    juce::File table;

    void PrepareProfile() override
    {
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        table = profile.getChildFile("ToolTable.txt");
        ASSERT_TRUE(table.replaceWithText("; shop tools\nT1 D6 Z-10;End mill\nT3 D 2.0 Z-5\n", false, false, "\n"));
    }
};
}

TEST_F(ToolTableApp, ToolsWhoseLinesCannotBeReadAreShownAndOkKeepsThem)
{
    ASSERT_NE(Interpreter::InterpreterInstance->setup.tools.Unreadable(3), nullptr) << "the profile's table was read";
    Cmd().ExecuteCommand(878);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() != nullptr; }, 3000));
    auto* form = dynamic_cast<Form_ToolTable*>(MainFormInstance->GetDialogWindow()->getContentComponent());
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->GetUnreadableNote(), nullptr);
    EXPECT_TRUE(form->GetUnreadableNote()->isShowing());
    EXPECT_TRUE(form->GetUnreadableNote()->getText().contains("T3 D 2.0 Z-5")) << form->GetUnreadableNote()->getText();
    EXPECT_EQ(form->GetList().size(), 1u);
    Shot("tooltable-unreadable.png");

    ClickCentre(form->GetAcceptButton());
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() == nullptr; }, 3000)) << "OK closes the dialog";
    const std::string written = table.loadFileAsString().toStdString();
    for (const char* kept : { "; shop tools\n", "T3 D 2.0 Z-5\n", "T1 D6.0" })
        EXPECT_NE(written.find(kept), std::string::npos) << kept << " lost from:\n" << written;
}
