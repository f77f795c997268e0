// A program dialog shown for a waiting interpreter thread in a real window
// over the main form. Needs a display (run under xvfb-run); skipped without.
#include "dialogs/Form_DlgGCode.h"
#include "settings/widgets/MySlider.h"
#include "dialogs/ProgramDialogPresenter.h"
#include "gui/MainForm.h"
#include "gui/MyDocumentWindow.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "interpreter/ports/ProgramDialogHooks.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <functional>

namespace
{
// With an application factory set, JUCE installs its X error handlers when it
// opens the display, so a harmless X error cannot end the test program.
const bool factorySet = [] {
    // It is enough that a factory is set; it creates no application and returns null.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

// Reads one line on a thread of its own, because ReadLine does not return until the dialog is
// answered, while the test's thread has to keep running the message loop that shows the form.
struct Runner : juce::Thread
{
    Interpreter::InterpCls& interp;
    // Written by the runner and polled by the test thread, hence atomic. -99 means the line has
    // not returned yet; the tests expect 0 for a line that went on and 2 for one that was stopped.
    std::atomic<int> result { -99 };
    explicit Runner(Interpreter::InterpCls& i) : juce::Thread("program dialog"), interp(i) {}
    // The parameter's name joins the dialog's title and the field's label in lower case, with the
    // blank as an underscore: "Setup" and "X offset" give _setup-x_offset.
    void run() override { result = interp.ReadLine("G0 X#<_setup-x_offset>"); }
};

struct PresenterFixture : ::testing::Test
{
    // Members are destroyed in reverse order, so the presenter goes first, then the interpreter,
    // and the main form last.
    std::unique_ptr<MainForm> mainForm;
    std::unique_ptr<Interpreter::InterpCls> interp;
    ProgramDialogPresenter presenter;

    void SetUp() override
    {
        ASSERT_TRUE(factorySet);
        // Skipping leaves SetUp here, but TearDown still runs; it only clears two pointers, so it
        // does not need the objects created further down.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
        mainForm = std::make_unique<MainForm>();
        mainForm->setSize(400, 300);
        MainFormInstance = mainForm.get();
        Interpreter::ProgramDialogHooksInstance = &presenter;
        InitCodeTables();
        interp = std::make_unique<Interpreter::InterpCls>();
        interp->Init(nullptr, nullptr, nullptr);
        interp->state.readingState = 1;
        interp->setup.dialogsEnabled = true;
        // These lines only describe the dialog and return 0 on the message thread. The form opens
        // later, when the runner's line asks for the parameter.
        for (const char* line : { "(name,Setup)", "(dlg,X offset,2,5,-10,10)" }) ASSERT_EQ(interp->ReadLine(line), 0);
    }
    void TearDown() override
    {
        Interpreter::ProgramDialogHooksInstance = nullptr;
        MainFormInstance = nullptr;
    }

    // Runs the message loop until `done` holds or `ms` have passed.
    static bool PumpUntil(const std::function<bool()>& done, int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(ms);
        // The condition is tested before the clock, so one that already holds succeeds without
        // running the loop.
        while (!done())
        {
            if (juce::Time::getMillisecondCounter() > end) return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return true;
    }
    static MyDocumentWindow* OpenWindow()
    {
        // Takes the first match among the top-level components, so the tests rely on one dialog
        // window being open at a time.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<MyDocumentWindow*>(desktop.getComponent(i))) return w;
        return nullptr;
    }
};
}

TEST_F(PresenterFixture, ConfirmedFormLetsTheLineGoOnWithItsValue)
{
    Runner runner(*interp);
    runner.startThread();
    ASSERT_TRUE(PumpUntil([] { return OpenWindow() != nullptr; }, 3000));
    MyDocumentWindow* window = OpenWindow();
    EXPECT_EQ(window->getName(), "Vantrello Setup");
    EXPECT_TRUE(mainForm->IsBusy());
    auto* form = dynamic_cast<Form_DlgGCode*>(window->getContentComponent());
    ASSERT_NE(form, nullptr);
    form->GetSlider(0).SetValue(7.25);
    EXPECT_TRUE(form->Confirm());
    // The loop has to keep running while the line finishes, so the result is polled here and the
    // thread is joined only afterwards.
    ASSERT_TRUE(PumpUntil([&] { return runner.result != -99; }, 3000));
    EXPECT_EQ(runner.result, 0);
    EXPECT_TRUE(runner.waitForThreadToExit(1000));
    EXPECT_EQ(interp->block.Get(LineBlock::X, 0.0), 7.25);
    // The window may close later than the line returns, so its closing gets a wait of its own.
    ASSERT_TRUE(PumpUntil([] { return OpenWindow() == nullptr; }, 3000));
    EXPECT_FALSE(mainForm->IsBusy());
}

TEST_F(PresenterFixture, ClosedWindowStopsTheLine)
{
    Runner runner(*interp);
    runner.startThread();
    ASSERT_TRUE(PumpUntil([] { return OpenWindow() != nullptr; }, 3000));
    OpenWindow()->closeButtonPressed();
    ASSERT_TRUE(PumpUntil([&] { return runner.result != -99; }, 3000));
    EXPECT_EQ(runner.result, 2);
    // A closed window stores no value: the parameter still reads as NaN, as one never assigned.
    EXPECT_TRUE(std::isnan(interp->state.globals.GetValue("_setup-x_offset")));
    EXPECT_TRUE(runner.waitForThreadToExit(1000));
    EXPECT_FALSE(mainForm->IsBusy());
}

TEST_F(PresenterFixture, StoppedRunClosesTheWindowAndTheFormWritesNothing)
{
    Runner runner(*interp);
    runner.startThread();
    ASSERT_TRUE(PumpUntil([] { return OpenWindow() != nullptr; }, 3000));
    auto* form = dynamic_cast<Form_DlgGCode*>(OpenWindow()->getContentComponent());
    // The window may already close while the loop below waits for the result, deleting the form;
    // the safe pointer then turns null where a plain one would dangle.
    juce::Component::SafePointer<Form_DlgGCode> safeForm(form);
    // Only asks the thread to stop. The waiting line has to notice the request by itself and
    // return 2 within the second allowed below.
    runner.signalThreadShouldExit();
    ASSERT_TRUE(PumpUntil([&] { return runner.result != -99; }, 1000));
    EXPECT_EQ(runner.result, 2);
    EXPECT_TRUE(runner.waitForThreadToExit(1000));
    // The run is over; whatever the operator still does reaches nothing.
    if (safeForm != nullptr)
    {
        safeForm->GetSlider(0).SetValue(1);
        EXPECT_FALSE(safeForm->Confirm());
    }
    // The thread has ended, so the runner's reference is no longer used. Destroying the
    // interpreter before the window is known to be closed shows that closing does not depend on
    // it.
    interp.reset();
    ASSERT_TRUE(PumpUntil([] { return OpenWindow() == nullptr; }, 3000));
    EXPECT_FALSE(mainForm->IsBusy());
}
