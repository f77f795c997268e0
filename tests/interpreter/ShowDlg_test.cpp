// Showing a program dialog: straight into the parameters with dialogs off,
// through the installed hooks (standing in for the message thread here) with
// dialogs on.
#include "CommentTestSupport.h"
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/ports/ProgramDialogSession.h"
#include "record/MotionCtrl.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using Interpreter::ProgramDialogSession;
using InterpTest::MakeInterp;
using InterpTest::Message;

namespace
{
// What the test's "user interface" does with a posted dialog; it runs on a
// thread of its own, as the message thread would.
struct TestHost final : Interpreter::ProgramDialogHooks
{
    std::function<void(std::shared_ptr<ProgramDialogSession>)> onPost;
    std::shared_ptr<ProgramDialogSession> lastSession;
    std::atomic<int> cancels { 0 };
    std::thread worker;
    std::mutex lock;

    void Post(const std::shared_ptr<ProgramDialogSession>& session) override
    {
        std::lock_guard<std::mutex> guard(lock);
        lastSession = session;
        auto action = onPost;
        worker = std::thread([action, session] { action(session); });
    }
    void Cancel(const std::shared_ptr<ProgramDialogSession>&) override { ++cancels; }

    explicit TestHost(std::function<void(std::shared_ptr<ProgramDialogSession>)> action)
        : onPost(std::move(action)), hooks(*this)
    {
    }
    ~TestHost()
    {
        if (worker.joinable()) worker.join();
    }

    InterpTest::ScopedDialogHooks hooks;
};

std::unique_ptr<Interpreter::InterpCls> InterpWithDialog(bool dialogsOn)
{
    auto interp = MakeInterp();
    interp->setup.dialogsEnabled = dialogsOn;
    for (const char* line : { "(name,Setup)", "(dlg,X offset,2,5,-10,10)", "(dlg,Depth,1,-1)" })
        EXPECT_EQ(interp->ReadLine(line), 0) << line;
    return interp;
}

void Confirm(std::shared_ptr<ProgramDialogSession> s, std::vector<double> values)
{
    s->Accept(values);
    s->Closed();
}
}

TEST(ShowDlg, NothingPendingShowsNothing)
{
    auto interp = MakeInterp();
    interp->setup.dialogsEnabled = true;
    EXPECT_EQ(interp->exec.Comments().ShowDlg(), 0);
}

TEST(ShowDlg, DialogsOffSetTheValuesOrDefaults)
{
    auto interp = InterpWithDialog(false);
    interp->state.pendingDialog->FindField("Depth")->value = 2.5;
    EXPECT_EQ(interp->exec.Comments().ShowDlg(), 0);
    EXPECT_EQ(interp->state.globals.GetValue("_setup-x_offset"), 5.0);
    EXPECT_EQ(interp->state.globals.GetValue("_setup-depth"), 2.5);
}

TEST(ShowDlg, DialogsOnWithoutAUserInterfaceStopTheRun)
{
    auto interp = InterpWithDialog(true);
    EXPECT_EQ(interp->exec.Comments().ShowDlg(), 2);
    EXPECT_EQ(Message(*interp), "Program dialogs can not be shown here");
}

TEST(ShowDlg, ConfirmedValuesReachTheLineThatShowedTheDialog)
{
    TestHost host([](auto s) { Confirm(s, { 7.5, -3 }); });
    auto interp = InterpWithDialog(true);
    ASSERT_EQ(interp->ReadLine("G0 X#<_setup-x_offset> Z#<_setup-depth>"), 0) << Message(*interp);
    EXPECT_EQ(interp->block.Get(LineBlock::X, 0.0), 7.5);
    EXPECT_EQ(interp->block.Get(LineBlock::Z, 0.0), -3.0);
    EXPECT_FALSE(interp->state.pendingDialog);

    // The form saw the fields in order, with their decimals, values and limits.
    const auto& fields = host.lastSession->GetFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(host.lastSession->GetTitle(), "Setup");
    EXPECT_EQ(fields[0].label, "X offset");
    EXPECT_EQ(fields[0].paramName, "_setup-x_offset");
    EXPECT_EQ(fields[0].decimals, 2);
    EXPECT_EQ(fields[0].value, 5.0);
    EXPECT_EQ(fields[0].minimum, -10.0);
    EXPECT_EQ(fields[0].maximum, 10.0);
    EXPECT_EQ(fields[1].label, "Depth");
}

TEST(ShowDlg, ALineThatDeclaresAndShowsReadsOnWithTheConfirmedValues)
{
    // The reader stops where the dialog must be shown and reads on after it:
    // words before the stop are read once (one Count field, not two), words
    // after it see the operator's values.
    struct Case { const char* line; const char* comment; double z; };
    const Case cases[] = {
        { "(dlg,Count,0,4) (x is #<_setup-x_offset,1>) G0 Z#<_setup-count>", "x is 7.5", 2.0 },
        { "N5 (dlg,Count,0,4) G0 Z#<_setup-depth> (#<_setup-count,0> holes)", "2 holes", -3.0 },
    };
    for (const Case& c : cases)
    {
        TestHost host([](auto s) { Confirm(s, { 7.5, -3, 2 }); });
        auto interp = InterpWithDialog(true);
        ASSERT_EQ(interp->ReadLine(c.line), 0) << c.line << ": " << Message(*interp);
        EXPECT_EQ(host.lastSession->GetFields().size(), 3u) << c.line;
        EXPECT_STREQ(interp->block.comment.CStr(), c.comment) << c.line;
        EXPECT_EQ(interp->block.Get(LineBlock::Z, 0.0), c.z) << c.line;
        EXPECT_FALSE(interp->block.dialogRequested) << c.line;
        EXPECT_FALSE(interp->state.pendingDialog) << c.line;
    }
}

TEST(ShowDlg, CancelStopsTheLineWhateverItHolds)
{
    for (const char* line : { "G0 X1", "(a comment)", "; a comment", "o100 sub", "#<_a> = 1" })
    {
        TestHost host([](auto s) { s->Closed(); });
        auto interp = InterpWithDialog(true);
        EXPECT_EQ(interp->ReadLine(line), 2) << line;
        EXPECT_FALSE(interp->state.pendingDialog) << line;
        EXPECT_TRUE(std::isnan(interp->state.globals.GetValue("_setup-x_offset"))) << line;
    }
}

TEST(ShowDlg, StopWhileOpenReturnsWithinAPollAndTheLateFormWritesNothing)
{
    std::atomic<bool> stopped { false };
    // The operator confirms only after the run has been stopped.
    TestHost host([&stopped](auto s) {
        while (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(s->Accept({ 1.0, 2.0 }));
        s->Closed();
    });
    auto interp = InterpWithDialog(true);

    struct Runner : juce::Thread
    {
        Interpreter::InterpCls& interp;
        std::atomic<int> result { -99 };
        explicit Runner(Interpreter::InterpCls& i) : juce::Thread("dialog test"), interp(i) {}
        void run() override { result = interp.exec.Comments().ShowDlg(); }
    } runner(*interp);
    runner.startThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(runner.result, -99);
    const auto asked = std::chrono::steady_clock::now();
    runner.signalThreadShouldExit();
    ASSERT_TRUE(runner.waitForThreadToExit(2000));
    const auto took = std::chrono::steady_clock::now() - asked;
    stopped = true;
    EXPECT_EQ(runner.result, 2);
    EXPECT_LT(took, std::chrono::milliseconds(300));
    EXPECT_EQ(host.cancels, 1);
    // The interpreter is gone before the form answers; the session the form
    // holds is all it touches.
    interp.reset();
    host.worker.join();
    EXPECT_FALSE(host.lastSession->IsAccepted());
}

TEST(ShowDlg, LateConfirmationNeverReachesTheParameters)
{
    auto interp = InterpWithDialog(true);
    auto session = std::make_shared<ProgramDialogSession>(*interp->state.pendingDialog, interp->state.globals);
    session->Abandon();
    EXPECT_TRUE(session->IsFinished());
    EXPECT_FALSE(session->Accept({ 1.0, 2.0 }));
    EXPECT_TRUE(std::isnan(interp->state.globals.GetValue("_setup-x_offset")));

    auto fresh = std::make_shared<ProgramDialogSession>(*interp->state.pendingDialog, interp->state.globals);
    EXPECT_FALSE(fresh->Accept({ 1.0 })) << "one value per field";
    EXPECT_TRUE(fresh->Accept({ 1.0, 2.0 }));
    EXPECT_TRUE(fresh->IsAccepted());
    EXPECT_EQ(interp->state.globals.GetValue("_setup-depth"), 2.0);
}

TEST(ShowDlg, TheNextShowingOffersTheValuesConfirmedLast)
{
    auto interp = MakeInterp();
    interp->setup.dialogsEnabled = true;
    auto declare = [&] {
        for (const char* line : { "(name,Setup)", "(dlg,X offset,2,5,-10,10)", "(dlg,Depth,1,-1)" })
            ASSERT_EQ(interp->ReadLine(line), 0) << line;
    };
    {
        TestHost host([](auto s) { Confirm(s, { 7.5, -3 }); });
        declare();
        ASSERT_EQ(interp->ReadLine("G0 X#<_setup-x_offset>"), 0) << Message(*interp);
        EXPECT_EQ(host.lastSession->GetFields()[0].value, 5.0);  // first showing: the default
    }
    TestHost host([](auto s) { s->Closed(); });
    declare();
    interp->ReadLine("G0 X#<_setup-x_offset>");
    const auto& fields = host.lastSession->GetFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].value, 7.5);
    EXPECT_EQ(fields[1].value, -3.0);
}

// The engine's thread waits in the dialog and is never asked to exit by a
// Stop: the machine's stop request ends the wait, and the form is told to
// close. A run already stopping shows nothing. A pause asks nothing of it.
TEST(ShowDlg, ARunBeingStoppedEndsTheWaitAndClosesTheForm)
{
    struct Machine final : MotionCtrl
    {
        MotionCtrl* saved = MotionCtrlInstance;
        Machine() { MotionCtrlInstance = this; }
        ~Machine() override { MotionCtrlInstance = saved; }
    };
    for (const bool stoppedFirst : { false, true })
    {
        SCOPED_TRACE(stoppedFirst ? "stopped before the dialog" : "stopped while it is open");
        Machine machine;
        if (stoppedFirst) machine.SetCtrlStopSoftBegin();
        else ASSERT_TRUE(machine.SetCtrlPauseBegin());
        std::atomic<int> posts { 0 };
        // Nobody answers; the window closes when the wait has given up (or,
        // should it never give up, after two seconds).
        TestHost host([&posts](auto s) {
            ++posts;
            for (int waited = 0; waited < 2000 && !s->IsFinished(); waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            s->Closed();
        });
        auto interp = InterpWithDialog(true);
        std::atomic<int> result { -99 };
        std::thread runner([&] { result = interp->exec.Comments().ShowDlg(); });
        if (!stoppedFirst)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            EXPECT_EQ(result, -99) << "the dialog waits for its answer through a pause";
            machine.SetCtrlStopSoftBegin();
        }
        const auto asked = std::chrono::steady_clock::now();
        runner.join();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(300));
        EXPECT_EQ(result, 2);
        EXPECT_EQ(posts, stoppedFirst ? 0 : 1);
        EXPECT_EQ(host.cancels, stoppedFirst ? 0 : 1);
        EXPECT_TRUE(std::isnan(interp->state.globals.GetValue("_setup-x_offset")));
    }
}
