// Imports in the whole application, driven through their option windows with
// the mouse: what the window tells the user when a file is not imported
// whole (a damaged Gerber file, a drawing with a spline that cannot be
// drawn), when the import script fails, and what the script's message box
// looks like; a fit-point spline and a drill file of a format outside the
// six buttons import as the file says.
#include "AppWindowTest.h"
#include "command/dispatch/Command.h"
#include "command/file/FileHandlers.h"
#include "core/SettingsData.h"
#include "dialogs/Form_DlgNCDrill.h"
#include "dialogs/ImportOptionsForm.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/MyDocumentWindow.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <gtest/gtest.h>

namespace
{
class ImportMessagesApp : public AppWindowTest
{
protected:
    static bool LogHas(const juce::String& text)
    {
        for (const juce::String& line : MainFormInstance->GetLogLines())
            if (line.contains(text)) return true;
        return false;
    }

    /// Opens `name` with `text` through the file command and waits for its
    /// option window; null when none came.
    template <class Form = ImportOptionsForm> Form* OpenImport(const char* name, const std::string& text)
    {
        const juce::File file = dir.getChildFile(name);
        if (!file.replaceWithData(text.data(), text.size())) return nullptr;
        if (!PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); })) return nullptr;
        Cmd().Files().OpenFile(file);
        if (!PumpUntil([] { return ImportWindow() != nullptr; })) return nullptr;
        Pump(100);
        return dynamic_cast<Form*>(ImportWindow()->getContentComponent());
    }
    /// OK clicked, then the import's end: an alert, or the loaded preview.
    void Accept(ImportOptionsForm& form)
    {
        ClickCentre(form.GetOkButton());
        ASSERT_TRUE(PumpUntil([] { return ImportWindow() == nullptr; })) << "the import window stayed";
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr || GCode_LoaderInstance->IsLoaded(); }));
        Pump(300);
    }
    void CloseAlert()
    {
        juce::AlertWindow* alert = OpenAlert();
        ASSERT_NE(alert, nullptr);
        alert->exitModalState(0);
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }));
    }
    /// The open message box of that title, null when there is none.
    static juce::AlertWindow* AlertNamed(const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)); alert != nullptr && alert->getName() == title)
                return alert;
        return nullptr;
    }
    /// The form's check box of that caption.
    static MyRadioButton* CheckBox(juce::Component& form, const juce::String& caption)
    {
        for (juce::Component* c : form.getChildren())
        {
            if (auto* box = dynamic_cast<MyRadioButton*>(c); box != nullptr && box->GetCaptionLabel()->getText() == caption)
                return box;
            if (MyRadioButton* inner = CheckBox(*c, caption)) return inner;
        }
        return nullptr;
    }
    void WriteScript(const char* text)
    {
        ASSERT_TRUE(Command::GetProfileFolder().getChildFile("Scripts.txt").replaceWithText(text));
    }
};

const char* const gerberHead = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\n";
}

TEST_F(ImportMessagesApp, ADamagedGerberFileSaysHowManyStatementsWereSkippedAndTheFirst)
{
    std::string text = gerberHead;
    text += "X1000Y1000D03*\nG00*\n%ADD11C,1e308*%\nX5000Y1000D03*\nM02*\n";
    ImportOptionsForm* form = OpenImport("board.gbr", text);
    ASSERT_NE(form, nullptr) << "no Gerber options window";
    Accept(*form);
    juce::AlertWindow* alert = OpenAlert();
    ASSERT_NE(alert, nullptr) << "the partial import said nothing";
    Shot("import-gerber-damaged.png");
    EXPECT_EQ(alert->getName(), "The import is incomplete!");
    EXPECT_TRUE(alert->getDescription().contains("2 statements were skipped")) << alert->getDescription();
    EXPECT_TRUE(alert->getDescription().contains("the first: ERROR: G; line:6")) << alert->getDescription();
    EXPECT_TRUE(LogHas("2 statements were skipped"));
    CloseAlert();
    // What could be read is the loaded program all the same.
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    EXPECT_GT(Interpreter::ProgramStoreInstance->GetLineCount(), 5);
}

// A board as a CAD tool writes it, with the input code and a step and repeat
// of once: imported whole, no box; the notes are in the program.
TEST_F(ImportMessagesApp, ABoardWithStatementsThatChangeNothingImportsWithoutAWarning)
{
    const std::string text = "%FSLAX33Y33*%\n%MOMM*%\n%ICAS*%\n%SRX1Y1I0J0*%\n%ADD10C,0.5*%\nD10*\n"
                             "X1000Y1000D03*\nX5000Y1000D03*\nM02*\n";
    ImportOptionsForm* form = OpenImport("whole.gbr", text);
    ASSERT_NE(form, nullptr) << "no Gerber options window";
    Accept(*form);
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    Pump(300);
    Shot("import-gerber-notes.png");
    EXPECT_EQ(OpenAlert(), nullptr) << OpenAlert()->getName() << ": " << OpenAlert()->getDescription();
    EXPECT_FALSE(LogHas("The import is incomplete"));
    const juce::String program = Interpreter::ProgramStoreInstance->GetText(INT_MAX);
    EXPECT_TRUE(program.contains(";Unsupported & deprecated code IC; line:3")) << program;
}

// A coordinate that is no number was read as 0: a track to the origin that
// the isolation went round. It is skipped, and the window says the import is
// incomplete and which statement it left out.
TEST_F(ImportMessagesApp, AGerberCoordinateThatIsNoNumberIsSkippedAndSaid)
{
    std::string text = gerberHead;
    text += "X5000Y5000D02*\nX10000Y5000D01*\nXQQ7Y!!D01*\nM02*\n";
    ImportOptionsForm* form = OpenImport("phantom.gbr", text);
    ASSERT_NE(form, nullptr) << "no Gerber options window";
    Accept(*form);
    juce::AlertWindow* alert = OpenAlert();
    ASSERT_NE(alert, nullptr) << "the skipped statement was not said";
    Shot("import-gerber-not-a-number.png");
    EXPECT_EQ(alert->getName(), "The import is incomplete!");
    EXPECT_TRUE(alert->getDescription().contains("1 statement was skipped")) << alert->getDescription();
    EXPECT_TRUE(alert->getDescription().contains("Coordinate that is not a number: XQQ7Y!!D01; line:7"))
        << alert->getDescription();
    EXPECT_TRUE(LogHas("XQQ7Y!!D01"));
    CloseAlert();
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    // The isolation of the track from (5, 5) to (10, 5) only: no cut
    // towards the origin.
    const AxisVec low = GCode_LoaderInstance->GetFeedMin();
    EXPECT_GT(low.axis[0], 4.5) << low.axis[0];
    EXPECT_GT(low.axis[1], 4.5) << low.axis[1];
}

// Tracks closer together than the isolation tool can pass stay joined on the
// milled board: the window says so, with the place, in a box of its own and
// the log; the board was read whole, so no "incomplete" box, and the program
// is loaded with the warning among its notes.
TEST_F(ImportMessagesApp, CopperTheIsolationLeavesJoinedIsSaidWithThePlace)
{
    // Two 0.3 mm tracks 0.1 mm apart edge to edge; the tool is 0.2 mm.
    std::string text = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.3*%\nD10*\n";
    text += "X0Y0D02*\nX10000Y0D01*\nX0Y400D02*\nX10000Y400D01*\nM02*\n";
    ImportOptionsForm* form = OpenImport("narrow.gbr", text);
    ASSERT_NE(form, nullptr) << "no Gerber options window";
    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return ImportWindow() == nullptr; })) << "the import window stayed";
    ASSERT_TRUE(PumpUntil([] { return AlertNamed("Import warning") != nullptr; })) << "the joined copper was not said";
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    Pump(300);
    Shot("import-gerber-joined.png");
    const juce::String said = AlertNamed("Import warning")->getDescription();
    const juce::String warning = "Copper closer together than the 0.2 mm isolation tool can pass stays joined at 1 place: X";
    ASSERT_TRUE(said.contains(warning)) << said;
    // Midway along the tracks, between them.
    const juce::String place = said.fromFirstOccurrenceOf(warning, false, false);
    EXPECT_NEAR(place.getDoubleValue(), 5, 0.01) << said;
    EXPECT_TRUE(place.upToFirstOccurrenceOf(" (", false, false).endsWith(" Y0.200")) << said;
    EXPECT_TRUE(said.endsWith(" (the file's coordinates, in mm)")) << said;
    EXPECT_EQ(AlertNamed("The import is incomplete!"), nullptr);
    EXPECT_TRUE(LogHas(warning + place));
    EXPECT_TRUE(StoreText().contains(";" + warning + place + "\n")) << StoreText();
    AlertNamed("Import warning")->exitModalState(0);
    Pump(200);
}

// With Tool Change ticked and a tool table that defines no tool, the import
// says which tools its G43 lines need, and the load names the first such
// line instead of drawing a program that stops at its tool change.
TEST_F(ImportMessagesApp, ToolChangesOnAnEmptyToolTableAreSaidAndTheLineIsNamedAtLoad)
{
    std::string text = gerberHead;
    text += "X0Y0D02*\nX10000Y5000D01*\nM02*\n";
    ImportOptionsForm* form = OpenImport("tools.gbr", text);
    ASSERT_NE(form, nullptr) << "no Gerber options window";
    MyRadioButton* toolChange = CheckBox(*form, "Tool Change:");
    ASSERT_NE(toolChange, nullptr);
    if (!toolChange->GetButtonState(0)) ClickCentre(*toolChange->GetButton(0));
    ASSERT_TRUE(toolChange->GetButtonState(0));
    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return ImportWindow() == nullptr; })) << "the import window stayed";
    ASSERT_TRUE(PumpUntil([] { return AlertNamed("Tools missing from the tool table") != nullptr
                                      && AlertNamed("Error in G-code!") != nullptr; }))
        << "the missing tool was not said";
    Pump(300);
    Shot("import-gerber-tool-missing.png");
    const juce::String note = AlertNamed("Tools missing from the tool table")->getDescription();
    EXPECT_TRUE(note.contains("The tool table does not define tool 3, whose length the program's line G43 H3 takes"))
        << note;
    EXPECT_TRUE(LogHas("does not define tool 3"));
    const juce::String error = AlertNamed("Error in G-code!")->getDescription();
    EXPECT_TRUE(error.contains("Tool 3 is not in the tool table")) << error;
    EXPECT_TRUE(StoreText().contains("T3 M06\nG43 H3\n")) << StoreText();
    // The line list marks the G43 line; the program cannot be started.
    Comp_GCode* list = CompGCodeInstance;
    ASSERT_NE(list, nullptr);
    const int row = list->ErrorRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(Interpreter::ProgramStoreInstance->GetLineText(row).trim(), "G43 H3");
    EXPECT_FALSE(GCode_LoaderInstance->IsLoaded());
    EXPECT_FALSE(Cmd().GetItem(228)->enabled.load()) << "a program that stops at its G43 can be started";
    for (const char* title : { "Error in G-code!", "Tools missing from the tool table" })
    {
        AlertNamed(title)->exitModalState(0);
        Pump(200);
    }
}

TEST_F(ImportMessagesApp, AFitPointSplineIsImportedAndASplineThatCannotBeDrawnIsSaid)
{
    std::string fit = "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\nS\n70\n8\n71\n3\n72\n0\n73\n0\n74\n4\n";
    for (const char* p : { "0\n21\n0", "10\n21\n8", "20\n21\n0", "30\n21\n8" }) fit += std::string("11\n") + p + "\n31\n0\n";
    fit += "0\nENDSEC\n0\nEOF\n";
    ImportOptionsForm* form = OpenImport("curve.dxf", fit);
    ASSERT_NE(form, nullptr) << "no DXF options window";
    Accept(*form);
    EXPECT_EQ(OpenAlert(), nullptr) << OpenAlert()->getDescription();
    EXPECT_TRUE(StoreText().contains("X30.0 Y8.0")) << StoreText();

    // Control points beyond any drawing: the spline is left out, and said.
    const std::string broken = "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\nS\n70\n8\n71\n1\n72\n4\n73\n2\n74\n0\n"
                               "40\n0\n40\n0\n40\n1\n40\n1\n10\n0\n20\n0\n30\n0\n10\n1e300\n20\n0\n30\n0\n"
                               "0\nLINE\n8\nL\n10\n0\n20\n0\n30\n0\n11\n5\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n";
    form = OpenImport("broken.dxf", broken);
    ASSERT_NE(form, nullptr);
    Accept(*form);
    juce::AlertWindow* alert = OpenAlert();
    ASSERT_NE(alert, nullptr) << "the lost spline was not said";
    EXPECT_TRUE(alert->getDescription().contains("SPLINE with a value that is not finite or out of range"))
        << alert->getDescription();
    CloseAlert();
}

// Text in the model is not cut: the window says so, naming the kinds and
// their counts, and loads the program of the lines.
TEST_F(ImportMessagesApp, TextADrawingHoldsIsNamedAsLeftOut)
{
    std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nCut\n10\n0\n20\n0\n30\n0\n11\n25\n21\n0\n31\n0\n";
    for (const char* type : { "TEXT", "MTEXT", "TEXT" })
        dxf += std::string("0\n") + type + "\n8\nNote\n10\n5\n20\n5\n30\n0\n40\n3\n1\nDEBURR\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    ImportOptionsForm* form = OpenImport("noted.dxf", dxf);
    ASSERT_NE(form, nullptr) << "no DXF options window";
    Accept(*form);
    juce::AlertWindow* alert = OpenAlert();
    ASSERT_NE(alert, nullptr) << "the text left out was not said";
    EXPECT_EQ(alert->getName(), "The import is incomplete!");
    EXPECT_TRUE(alert->getDescription().contains("DXF: 2 TEXT and 1 MTEXT entities left out: text is not imported"))
        << alert->getDescription();
    CloseAlert();
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    EXPECT_TRUE(StoreText().contains("X25.0")) << StoreText();
}

TEST_F(ImportMessagesApp, AThrowingImportScriptFailsTheImportWithItsErrorAndItsMessageBoxIsTitledScript)
{
    const std::string drawing = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
                                "0\nENDSEC\n0\nEOF\n";
    WriteScript("function onImportHeader(name) { msg('importing'); }\n"
                "function onImportMoveFeed() { throw new Error('no feed moves here'); }\n");
    ImportOptionsForm* form = OpenImport("part.dxf", drawing);
    ASSERT_NE(form, nullptr);
    if (!form->GetScripts().GetButtonState(0)) ClickCentre(*form->GetScripts().GetButton(0));
    ASSERT_TRUE(form->GetScripts().GetButtonState(0));
    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; })) << "the script's message never came";
    juce::AlertWindow* box = OpenAlert();
    Shot("import-script-msg.png");
    EXPECT_EQ(box->getName(), "Script");
    EXPECT_EQ(box->getAlertType(), juce::MessageBoxIconType::NoIcon);
    // The framework describes a box by its title and its text.
    EXPECT_EQ(box->getDescription(), "Script. importing");
    juce::TextButton* ok = nullptr;
    for (juce::Component* c : box->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*>(c)) ok = b;
    ASSERT_NE(ok, nullptr);
    ClickCentre(*ok);

    ASSERT_TRUE(PumpUntil([] {
        juce::AlertWindow* a = OpenAlert();
        return a != nullptr && a->getName() == "Error in import file!";
    })) << "the failed import said nothing";
    juce::AlertWindow* alert = OpenAlert();
    Shot("import-script-error.png");
    EXPECT_TRUE(alert->getDescription().contains("Script error: Error: no feed moves here")) << alert->getDescription();
    EXPECT_TRUE(LogHas("no feed moves here"));
    CloseAlert();
    EXPECT_FALSE(GCode_LoaderInstance->IsLoaded());
}

TEST_F(ImportMessagesApp, TheDrillWindowOffersTheFilesOwnFormatAgainAfterAnother)
{
    const std::string drill = "M48\n;FILE_FORMAT=3:3\nMETRIC\nT1C0.8\n%\nT1\nX001000Y001000\nX002000Y001000\nM30\n";
    auto* form = OpenImport<Form_DlgNCDrill>("board.drl", drill);
    ASSERT_NE(form, nullptr) << "no drill options window";
    ASSERT_TRUE(form->HasOtherFormat());
    MyRadioButton& other = form->GetOtherFormat();
    EXPECT_EQ(other.GetButton(0)->getButtonText(), "3:3");
    EXPECT_TRUE(other.GetButtonState(0));
    Shot("import-drill-format.png");
    ClickCentre(*form->GetFormatRow(1).GetButton(0));
    EXPECT_TRUE(form->GetFormatRow(1).GetButtonState(0));
    EXPECT_FALSE(other.GetButtonState(0));
    ClickCentre(*other.GetButton(0));
    EXPECT_TRUE(other.GetButtonState(0));
    EXPECT_FALSE(form->GetFormatRow(1).GetButtonState(0));
    Accept(*form);
    EXPECT_EQ(OpenAlert(), nullptr);
    EXPECT_TRUE(StoreText().contains(";  Format: 3 : 3")) << StoreText();
    EXPECT_TRUE(StoreText().contains("X2.0")) << StoreText();
}

// A Gerber drill drawing shares the drill files' extensions: given to the
// drill import it is refused with that reason in the import's message box,
// nothing is drilled and the program loaded before comes back. A drill file
// imported next goes in as ever.
TEST_F(ImportMessagesApp, AGerberDrawingGivenToTheDrillImportIsRefusedAndTheProgramBeforeStays)
{
    OpenProgram("kept.nc", "G21 G90\nG1 X5 F300\nM2\n");
    const std::string drawing = std::string(gerberHead) + "X1000Y1000D02*\nX2000Y1000D01*\nX2000Y2000D01*\nM02*\n";
    auto* form = OpenImport<Form_DlgNCDrill>("drawing.drd", drawing);
    ASSERT_NE(form, nullptr) << "no drill options window";
    Accept(*form);
    juce::AlertWindow* alert = OpenAlert();
    ASSERT_NE(alert, nullptr) << "the refused import said nothing";
    Shot("import-drill-gerber.png");
    EXPECT_EQ(alert->getName(), "Error in import file!");
    EXPECT_TRUE(alert->getDescription().contains("The file is a Gerber drawing, not a drill file (line 1: %FSLAX33Y33*%): "
                                                 "nothing was drilled. Import it as a Gerber file."))
        << alert->getDescription();
    EXPECT_TRUE(alert->getDescription().contains("The program loaded before the import is loaded again.")) << alert->getDescription();
    CloseAlert();
    EXPECT_EQ(StoreText().replace("\r\n", "\n").toStdString(), "G21 G90\nG1 X5 F300\nM2\n");
    EXPECT_TRUE(LogHas("not a drill file"));

    auto* drill = OpenImport<Form_DlgNCDrill>("board.drl", "M48\nMETRIC\nT1C0.8\n%\nT1\nX10000Y10000\nM30\n");
    ASSERT_NE(drill, nullptr) << "no drill options window";
    Accept(*drill);
    EXPECT_EQ(OpenAlert(), nullptr);
    EXPECT_TRUE(StoreText().contains("X10.0 Y10.0")) << StoreText();
}
