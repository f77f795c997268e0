// The tool table dialog edits a copy; OK makes the global tool table equal to
// it and saves the file, Cancel leaves both alone.
#include "DialogTestSupport.h"
#include "dialogs/Form_ToolTable.h"
#include "settings/widgets/MyTextEditor.h"
#include <cstring>
#include <juce_core/juce_core.h>

using DialogTest::UserSets;

namespace
{
struct ToolTableDialog : DialogTest::GlobalInterpreter
{
    // TemporaryFile only supplies an unused path here; SetUp makes a folder of it.
    juce::TemporaryFile tmp;
    juce::File dir;
    juce::File file;

    void SetUp() override
    {
        GlobalInterpreter::SetUp();
        dir = tmp.getFile();
        ASSERT_TRUE(dir.createDirectory());
        file = dir.getChildFile("ToolTable.txt");
        // Tool 2 carries I, J and Q, and tool 4 a Z offset, which later tests look for. Number 3
        // is left free so that a tool can be inserted between them.
        ASSERT_TRUE(file.replaceWithText("T2 D3 I1.5 J2.5 Q4;Drill\nT4 D6 Z-12.5;End mill\n"));
        // Load returns the number of tool lines it read. It also gives the table the path to which
        // OK later saves.
        ASSERT_EQ(Tools().Load(file.getFullPathName().toWideCharPointer()), 2);
    }
    void TearDown() override
    {
        // The folder has to go with its contents before tmp is destroyed, because TemporaryFile
        // cannot delete a folder that still holds files.
        dir.deleteRecursively();
        GlobalInterpreter::TearDown();
    }
    ToolTable& Tools() { return interp->setup.tools; }
    // Calls the handler directly, so it runs even for a disabled button, which a real click would
    // not reach.
    void Click(Form_ToolTable& d, juce::Button& b) { d.buttonClicked(&b); }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // numbers.
    std::vector<int> Numbers(const Form_ToolTable& d)
    {
        std::vector<int> n;
        for (const auto& e : d.GetList()) n.push_back(e.number);
        return n;
    }
};
}

TEST_F(ToolTableDialog, AddsInNumberOrderAndRefusesAListedNumber)
{
    Form_ToolTable d;
    EXPECT_EQ(Numbers(d), (std::vector<int>{2, 4}));
    EXPECT_FALSE(d.GetAdd().isEnabled());
    // The numbers come out of order on purpose: 7 goes to the end, 3 between 2 and 4, and 300
    // after 7.
    for (int n : {7, 3, 300})
    {
        UserSets(d.GetNumber(), n);
        EXPECT_TRUE(d.GetAdd().isEnabled());
        Click(d, d.GetAdd());
    }
    EXPECT_EQ(Numbers(d), (std::vector<int>{2, 3, 4, 7, 300}));
    // Choosing a listed number selects it and fills the editors.
    UserSets(d.GetNumber(), 4);
    // Rows count from 0: in 2, 3, 4, 7, 300 the tool 4 is in row 2.
    EXPECT_EQ(d.GetListBox().getSelectedRow(), 2);
    EXPECT_EQ(d.GetOffset(2).GetValue(), -12.5);
    EXPECT_FALSE(d.GetAdd().isEnabled());
    // The handler itself must refuse a number that is already listed, and not rely on the disabled
    // button: the list stays at five.
    Click(d, d.GetAdd());
    EXPECT_EQ(d.GetList().size(), 5u);
    // Number 0 is no tool, so no row is selected, which JUCE reports as -1, and there is nothing
    // to add.
    UserSets(d.GetNumber(), 0);
    EXPECT_EQ(d.GetListBox().getSelectedRow(), -1);
    EXPECT_FALSE(d.GetAdd().isEnabled());
}

TEST_F(ToolTableDialog, UpdateKeepsIJQAndANameKeeps39Bytes)
{
    Form_ToolTable d;
    UserSets(d.GetNumber(), 2);
    UserSets(d.GetDiameter(), 3.175);
    d.GetName().SetText(juce::String::repeatedString("n", 50));
    Click(d, d.GetUpdate());
    const ToolTableEntry& e = d.GetList()[0];
    EXPECT_NEAR(e.D, 3.175, 1e-12);
    EXPECT_EQ(std::strlen(e.comment), 39u);
    // I, J and Q come from the file's line for tool 2. Update must change the entry in place;
    // building a new one from the edited fields would lose them.
    EXPECT_EQ(e.I, 1.5);
    EXPECT_EQ(e.J, 2.5);
    EXPECT_EQ(e.Q, 4);
}

TEST_F(ToolTableDialog, OkWritesTheTableAndTheFileDeletedToolsGone)
{
    Form_ToolTable d;
    UserSets(d.GetNumber(), 4);
    Click(d, d.GetDelete());
    UserSets(d.GetNumber(), 9);
    UserSets(d.GetDiameter(), 2);
    Click(d, d.GetAdd());
    Click(d, d.GetAcceptButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultAccepted);
    // A number without a tool still gives an entry, whose number is -1. OK has to remove tools
    // missing from the list as well as write those in it.
    EXPECT_EQ(Tools().GetEntry(4)->number, -1);
    EXPECT_EQ(Tools().GetEntry(9)->number, 9);
    EXPECT_EQ(Tools().GetEntry(9)->D, 2.0);
    // A second table reads the file back, so these checks see what was saved and not what is in
    // memory.
    ToolTable reread;
    ASSERT_EQ(reread.Load(file.getFullPathName().toWideCharPointer()), 2);
    EXPECT_EQ(reread.GetEntry(4)->number, -1);
    EXPECT_EQ(reread.GetEntry(2)->Q, 4);
    EXPECT_EQ(reread.GetEntry(9)->D, 2.0);
}

TEST_F(ToolTableDialog, CancelLeavesTableAndFileAsTheyWere)
{
    const juce::String before = file.loadFileAsString();
    Form_ToolTable d;
    UserSets(d.GetNumber(), 2);
    Click(d, d.GetDelete());
    UserSets(d.GetNumber(), 5);
    Click(d, d.GetAdd());
    Click(d, d.GetCancelButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultCancelled);
    EXPECT_EQ(Tools().GetEntry(2)->number, 2);
    EXPECT_EQ(Tools().GetEntry(5)->number, -1);
    // Even a save without edits would show here, since the table writes D3 as D3.0.
    EXPECT_EQ(file.loadFileAsString(), before);
}

TEST_F(ToolTableDialog, AnUnwritableFileIsReportedAndTheDialogStaysOpen)
{
    // A path below a plain file cannot be written, whoever runs the test.
    const juce::File blocker = dir.getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    // The result of this load does not matter; the call points the table at the path that OK will
    // try to write.
    Tools().Load(blocker.getChildFile("ToolTable.txt").getFullPathName().toWideCharPointer());
    Form_ToolTable d;
    Click(d, d.GetAcceptButton());
    EXPECT_FALSE(d.GetLastMessage().isEmpty());
    // Neither accepted nor cancelled: the dialog has not closed, so the edits are still there for
    // another attempt.
    EXPECT_EQ(d.GetCloseResult(), 0);
}

TEST_F(ToolTableDialog, SaveAndLoadCarryTheListThroughAFile)
{
    const juce::File other = dir.getChildFile("List.tbl");
    Form_ToolTable d;
    UserSets(d.GetNumber(), 6);
    Click(d, d.GetAdd());
    ASSERT_TRUE(d.SaveList(other));
    // A new dialog starts from the global table with tools 2 and 4. OK was not pressed in the
    // first one, so the 6 can only come from the file.
    Form_ToolTable fresh;
    ASSERT_TRUE(fresh.LoadList(other));
    EXPECT_EQ(Numbers(fresh), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(fresh.GetList()[0].Q, 4);
    // A failed load must leave the list as it was, not empty it.
    EXPECT_FALSE(fresh.LoadList(dir.getChildFile("missing.tbl")));
    EXPECT_EQ(Numbers(fresh), (std::vector<int>{2, 4, 6}));
}

// A tool whose line cannot be read is in no row; the dialog names it, its
// line and text, and OK writes the table without losing that line or the
// comments.
TEST_F(ToolTableDialog, ToolsWhoseLinesCannotBeReadAreNamedAndKeptByOk)
{
    {
        // The note exists only when there is something to report. This has to be checked while the
        // table still holds the readable file from SetUp.
        Form_ToolTable clean;
        EXPECT_EQ(clean.GetUnreadableNote(), nullptr);
    }
    // Plain line feeds are asked for because JUCE writes a carriage return too by default, and the
    // searches below expect lines ending in a line feed. Tool 3 has a gap between D and its
    // number, tool 5 a letter after it.
    ASSERT_TRUE(file.replaceWithText("; shop\nT2 D3;Drill\nT3 D 2.0 Z-5\nT5 D1e1x\n", false, false, "\n"));
    Tools().Clear();
    ASSERT_EQ(Tools().Load(file.getFullPathName().toWideCharPointer()), 1);
    Form_ToolTable d;
    EXPECT_EQ(Numbers(d), (std::vector<int>{2}));
    ASSERT_NE(d.GetUnreadableNote(), nullptr);
    EXPECT_TRUE(d.GetUnreadableNote()->isVisible());
    const juce::String note = d.GetUnreadableNote()->getText();
    EXPECT_EQ(juce::StringArray::fromLines(note).size(), 2) << note;
    EXPECT_TRUE(note.contains("3: ") && note.contains(" 3 ") && note.contains("T3 D 2.0 Z-5")) << note;
    EXPECT_TRUE(note.contains("5: ") && note.contains(" 4 ") && note.contains("T5 D1e1x")) << note;
    EXPECT_LE(d.GetUnreadableNote()->getBottom(), d.GetAcceptButton().getY()) << "the note sits above the buttons";

    UserSets(d.GetNumber(), 9);
    UserSets(d.GetDiameter(), 2);
    Click(d, d.GetAdd());
    Click(d, d.GetAcceptButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultAccepted);
    const std::string written = file.loadFileAsString().toStdString();
    for (const char* kept : { "; shop\n", "T3 D 2.0 Z-5\n", "T5 D1e1x\n" })
        EXPECT_NE(written.find(kept), std::string::npos) << kept << " lost from:\n" << written;
    ToolTable reread;
    // Tools 2 and 9 are read. Tool 3 is still known as unreadable, so its line survives further
    // rounds of loading and saving.
    ASSERT_EQ(reread.Load(file.getFullPathName().toWideCharPointer()), 2);
    EXPECT_NE(reread.Unreadable(3), nullptr);
    EXPECT_EQ(reread.GetEntry(9)->D, 2.0);
}

// A tool defined twice shows the later line's values; the note names the
// earlier line, which OK keeps in the file. A file loaded through the
// dialog names its own such lines.
TEST_F(ToolTableDialog, AnEarlierLineOfAToolDefinedAgainIsNamedAndKeptByOk)
{
    ASSERT_TRUE(file.replaceWithText("T2 D3 Z-5;old\nT4 D6\nT2 D3 Z-7;new\n", false, false, "\n"));
    Tools().Clear();
    // The count is of lines, not of different tools: three lines, but only tools 2 and 4 in the
    // list.
    ASSERT_EQ(Tools().Load(file.getFullPathName().toWideCharPointer()), 3);
    Form_ToolTable d;
    EXPECT_EQ(Numbers(d), (std::vector<int>{2, 4}));
    EXPECT_EQ(d.GetList()[0].offset.axis[2], -7);
    ASSERT_NE(d.GetUnreadableNote(), nullptr);
    const juce::String note = d.GetUnreadableNote()->getText();
    EXPECT_EQ(juce::StringArray::fromLines(note).size(), 1) << note;
    EXPECT_TRUE(note.contains("Tool 2: ") && note.contains("line 1 ") && note.contains("defined again on line 3 ")
                && note.endsWith(": T2 D3 Z-5;old"))
        << note;
    Click(d, d.GetAcceptButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultAccepted);
    const std::string written = file.loadFileAsString().toStdString();
    // A search for the last match at position 0 tests how the file begins. The old line stays
    // directly above the tool's new one; in the other order the next load would take the old
    // values.
    EXPECT_EQ(written.rfind("T2 D3 Z-5;old\nT2 D3.0 ", 0), 0u) << written;

    const juce::File other = dir.getChildFile("other.tbl");
    ASSERT_TRUE(other.replaceWithText("T5 D1\nT5 D2\nT6 D x\n", false, false, "\n"));
    ASSERT_TRUE(d.LoadList(other));
    EXPECT_EQ(Numbers(d), (std::vector<int>{5}));
    EXPECT_EQ(d.GetList()[0].D, 2);
    const juce::StringArray notes = juce::StringArray::fromLines(d.GetLoadNotes());
    ASSERT_EQ(notes.size(), 2) << d.GetLoadNotes();
    EXPECT_TRUE(notes[0].contains("Tool 6: ") && notes[0].contains("can not be read") && notes[0].endsWith(": T6 D x"))
        << notes[0];
    EXPECT_TRUE(notes[1].contains("Tool 5: ") && notes[1].contains("defined again on line 2 ") && notes[1].endsWith(": T5 D1"))
        << notes[1];
}
