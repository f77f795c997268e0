// Programs whose codes need the operator, run on the simulator through the
// window as a machinist runs them: toolbar buttons and the jog pad, never
// handler calls.
//  - Cutter compensation and constant surface speed, which nothing applies,
//    stop the run at their line with a message that names it, before the
//    machine moves for them.
//  - G88 stops the program at each hole's bottom with the spindle off; the
//    operator takes the tool out by hand (the jog pad) and goes on with the
//    Pause button; the cycle finishes from there.
//  - Stop and the emergency stop end a program's script that never ends.
// Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "gui/GuiInstances.h"
#include "interpreter/InterpCls.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/gcodelist/Comp_MDI.h"
#include "gui/layout/Layout_Main.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/panels/Comp_Jog.h"
#include "gui/panels/Comp_JogDrawableButton.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>

namespace
{
class ProgramCodesApp : public AppWindowTest
{
protected:
    static double Machine(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }
    static bool Idle() { return Engine().GetState() == MotionEngine::EngineIdle; }
    static bool AtProgramPause()
    {
        return Engine().GetState() == MotionEngine::EngineRunning
               && Engine().GetInterpolatorState() == MotionCmd::StateProgramPause && Engine().GetCtrl() == MotionCmd::CtrlPause;
    }
    static juce::String AlertText()
    {
        juce::AlertWindow* alert = OpenAlert();
        return alert != nullptr ? alert->getName() + ": " + alert->getDescription() : juce::String();
    }
};
}

// Opening such a program shows the reason and the line at once; typed into
// the MDI line, the same. The machine never moves for it.
TEST_F(ProgramCodesApp, CompensationAndSurfaceSpeedAreRefusedWithTheirLine)
{
    struct Case { const char* name; const char* text; const char* reason; const char* line; int row; };
    const Case cases[] = {
        { "compensation", "G21 G90\nG10 L1 P1 D6\nG0 X0 Y0\nG41 D1\nG1 X20 F600\nM30\n",
          "Cutter compensation (G41, G42) is not available", "Line (4):\nG41 D1", 3 },
        { "surface-speed", "G21 G90\nG0 X0 Y0\nG96 S200 M3\nG1 X20 F600\nM30\n",
          "Constant surface speed (G96) is not available", "Line (3):\nG96 S200 M3", 2 },
        // A length offset of a tool the (empty) table lacks: named at load,
        // not after the tool change halfway through the run.
        { "tool-missing", "G21 G90\nG0 X0 Y0\nT5 M6\nG43 H5\nG1 X20 F600\nM30\n", "Tool 5 is not in the tool table",
          "Line (4):\nG43 H5", 3 },
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
        Cmd().Files().OpenFile(Program((juce::String(c.name) + ".nc").toRawUTF8(), c.text));
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 20000)) << "no message";
        Shot((juce::String(c.name) + "-refused.png").toRawUTF8());
        const juce::String text = AlertText();
        EXPECT_TRUE(text.contains(c.reason)) << text;
        EXPECT_TRUE(text.contains(c.line)) << text;
        EXPECT_EQ(CompGCodeInstance->ErrorRow(), c.row) << c.name;
        OpenAlert()->exitModalState(0);
        Pump(300);
        EXPECT_FALSE(Cmd().GetItem(228)->enabled.load()) << "a refused program can be started";
    }

    Comp_MDI& mdi = CompGCodeInstance->GetMDI();
    for (const char* line : { "G41.1 D6", "G96 S200 M3" })
    {
        MainWindowInstance->toFront(true);
        ASSERT_TRUE(PumpUntil([&] { mdi.grabKeyboardFocus(); return mdi.hasKeyboardFocus(true); }, 3000));
        mdi.setText(line);
        MainWindowInstance->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 5000)) << line;
        EXPECT_TRUE(AlertText().contains("is not available")) << AlertText();
        EXPECT_TRUE(AlertText().contains(line)) << AlertText();
        OpenAlert()->exitModalState(0);
        Pump(300);
    }
    EXPECT_TRUE(Idle());
    EXPECT_NEAR(Machine(0), 0.0, 1e-6);
    EXPECT_EQ(ControllerStateInstance->Snapshot().spindle, 0.0) << "the spindle started";
    EXPECT_EQ(Interpreter::InterpreterInstance->state.modal.toolCompMode, 0);
    EXPECT_EQ(Interpreter::InterpreterInstance->state.modal.spindleMode, 0);
}

// Two holes of a G88: at each bottom the machine waits with the spindle off.
// At the first the operator jogs Z up by hand, at the second leaves it; Pause
// goes on each time. The cycle then ends at the clear level over its holes.
TEST_F(ProgramCodesApp, ManualRetractWaitsForTheOperatorAtEachHole)
{
    SettingsDataInstance.displayJogPanel = 1;
    SettingsDataInstance.jogSpeed = 20;
    SettingsDataInstance.jogStep = 5;
    MainFormInstance->ApplySettings();
    Open(Program("g88.nc", "G21 G90\nG0 X0 Y0 Z5\nM3 S1000\nG98 G88 X10 Y0 Z-3 R1 F600\nX20\nG80\nG0 Z10\nM30\n"));
    ClickToolbar(228);

    ASSERT_TRUE(PumpUntil(AtProgramPause, 20000)) << "no stop at the first hole";
    EXPECT_NEAR(Machine(0), 10.0, 1e-3);
    EXPECT_NEAR(Machine(2), -3.0, 1e-3);
    Pump(1500);
    EXPECT_NEAR(Machine(2), -3.0, 1e-3) << "the tool left the hole by itself";
    EXPECT_TRUE(AtProgramPause());
    EXPECT_EQ(ControllerStateInstance->Snapshot().spindle, 0.0) << "the spindle turns at the bottom";
    Shot("g88-waiting.png");

    // By hand: a 5 mm step up through the jog pad takes the tool out.
    Comp_Jog& pad = MainFormInstance->GetLayoutMain().GetLayoutMainLeft().GetJog();
    ASSERT_TRUE(pad.isShowing());
    ASSERT_NE(pad.GetGroup(2), nullptr);
    Comp_JogDrawableButton* up = pad.GetGroup(2)->FindButton("Z+ Step");
    ASSERT_NE(up, nullptr);
    ClickCentre(*up);
    ASSERT_TRUE(PumpUntil([] { return Machine(2) > 1.9; }, 10000)) << "the jog did not move Z";
    ASSERT_TRUE(PumpUntil(AtProgramPause, 5000)) << "the jog ended the stop";
    const double leftAt = Machine(2);
    Shot("g88-retracted.png");

    ClickToolbar(230);
    ASSERT_TRUE(PumpUntil([] { return Machine(0) > 10.5; }, 10000)) << "the cycle did not go on";
    EXPECT_GT(Machine(2), leftAt - 1e-3) << "the tool went back down into the first hole";
    ASSERT_TRUE(PumpUntil(AtProgramPause, 20000)) << "no stop at the second hole";
    EXPECT_NEAR(Machine(0), 20.0, 1e-3);
    EXPECT_NEAR(Machine(2), -3.0, 1e-3);
    EXPECT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().spindle == 0.0; }, 1000))
        << "the spindle turns at the bottom";

    ClickToolbar(230);
    ASSERT_TRUE(PumpUntil(Idle, 20000)) << "the run did not end";
    EXPECT_TRUE(OpenAlert() == nullptr) << AlertText();
    EXPECT_NEAR(Machine(0), 20.0, 1e-3);
    EXPECT_NEAR(Machine(2), 10.0, 1e-3);
    EXPECT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().spindle == 1000.0; }, 1000))
        << "the spindle does not turn again after the cycle";
}

// A script that never ends holds the machine's thread: Stop and the emergency
// stop end it at once, and the machine runs the next program.
TEST_F(ProgramCodesApp, StopAndEmergencyStopEndAnEndlessScript)
{
    for (const int stop : { 229, 227 })
    {
        Open(Program("endless.nc", "G21 G90\n!while (true) {}\nG0 X50\nM30\n"));
        ClickToolbar(228);
        ASSERT_TRUE(PumpUntil([] { return Engine().GetState() == MotionEngine::EngineRunning; }, 5000));
        Pump(1000);
        ASSERT_FALSE(Idle()) << "the script ended by itself";
        const juce::uint32 pressed = juce::Time::getMillisecondCounter();
        ClickToolbar(stop);
        ASSERT_TRUE(PumpUntil(Idle, 3000)) << "the run went on after " << stop;
        EXPECT_LT(juce::Time::getMillisecondCounter() - pressed, 2000u);
        EXPECT_LT(Machine(0), 1.0) << "the program went on past its script";
        EXPECT_TRUE(OpenAlert() == nullptr) << AlertText();
        Shot(stop == 229 ? "script-stopped.png" : "script-estopped.png");
        if (stop == 227)
        {
            // Released by a later click: a second click within the double-click
            // time of the engage would be taken for a panicked double click.
            Pump(juce::MouseEvent::getDoubleClickTimeout() + 50);
            ClickToolbar(227);      // released
            ASSERT_TRUE(PumpUntil([] { return Engine().GetCtrl() == 0; }, 5000));
        }
    }
    // The machine is free: the next program runs to its end.
    Open(Program("after.nc", "G21 G90\nG0 X7\nM30\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return std::abs(Machine(0) - 7.0) < 1e-3; }, 10000));
    ASSERT_TRUE(PumpUntil(Idle, 5000));
}

// An error of a line with a "/" inside (a division, a comment) is shown with
// the whole line and the reason: typed into the MDI line it showed
// "Error in G-Code: 0]" for "#<_z>=[1/0]". A program line says the same. A
// "/" at the start of the MDI line keeps its meaning there: it names a
// command by its MDI text, and none has this one.
TEST_F(ProgramCodesApp, ErrorsOfLinesWithASlashShowTheWholeLine)
{
    ASSERT_NE(TranslationTableInstance, nullptr) << "the texts the window shows go through the language table";
    Comp_MDI& mdi = CompGCodeInstance->GetMDI();
    for (const char* line : { "#<_z>=[1/0]", "G0 X[10/0] (feed 1/2)", "#1=[1/0] ; a/b" })
    {
        ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
        MainWindowInstance->toFront(true);
        TypeLine(mdi, line);
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 5000)) << line;
        Shot("mdi-slash-error.png");
        EXPECT_EQ(OpenAlert()->getName(), "Error in G-Code") << line;
        EXPECT_TRUE(OpenAlert()->getDescription().endsWith("Invalid argument for '/'\n\nLine (1):\n" + juce::String(line)))
            << OpenAlert()->getDescription();
        ClickAlertButton("OK");
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));
    }
    TypeLine(mdi, "/#<_z>=[1/0]");
    Pump(500);
    EXPECT_EQ(OpenAlert(), nullptr) << AlertText();
    EXPECT_TRUE(Idle());

    Cmd().Files().OpenFile(Program("slash.nc", "G21 G90\n#<_z>=[1/0]\nM2\n"));
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 20000)) << "no message";
    EXPECT_TRUE(AlertText().endsWith("Invalid argument for '/'\n\nLine (2):\n#<_z>=[1/0]")) << AlertText();
    OpenAlert()->exitModalState(0);
    Pump(200);
    EXPECT_NEAR(Machine(0), 0.0, 1e-6);
}
