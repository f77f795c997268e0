// A program dialog in a run on the engine thread with the real interpreter
// and the recording controller: it is handed to the user interface only once
// the machine has run every move before it, and the run goes on with its
// answer.
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include "EngineTestMachine.h"
#include "interpreter/ports/ProgramDialogHooks.h"
#include "interpreter/ports/ProgramDialogSession.h"

namespace {

using M = EngineTestMachine;

// Stands in for the message thread: notes where the machine stands when the
// dialog is handed over, then answers it from a thread of its own.
struct AnsweringHost final : Interpreter::ProgramDialogHooks
{
    std::mutex lock;
    double x = -1, y = -1;
    int64_t points = -1;
    int posts = 0;
    RecordingController* rec = nullptr;
    std::thread worker;

    void Post(const std::shared_ptr<Interpreter::ProgramDialogSession>& session) override
    {
        {
            std::lock_guard<std::mutex> g(lock);
            const ControllerStatus s = ControllerStateInstance->Snapshot();
            x = s.machinePos[0];
            y = s.machinePos[1];
            points = rec->GetPoints();
            ++posts;
        }
        if (worker.joinable()) worker.join();
        worker = std::thread([session] {
            session->Accept({ 7.0 });
            session->Closed();
        });
    }
    void Cancel(const std::shared_ptr<Interpreter::ProgramDialogSession>&) override {}
    ~AnsweringHost() override
    {
        if (worker.joinable()) worker.join();
    }
};

struct PublishedHooks
{
    explicit PublishedHooks(Interpreter::ProgramDialogHooks& h) { Interpreter::ProgramDialogHooksInstance = &h; }
    ~PublishedHooks() { Interpreter::ProgramDialogHooksInstance = nullptr; }
};

// Before, the interpreter, read ahead of the machine, came to the dialog while
// the machine was still at the start of the first move.
TEST(MotionEngineDialogWait, TheDialogIsShownOnceEveryMoveBeforeItHasRun)
{
    M m;
    AnsweringHost host;
    host.rec = m.OpenRecorder();
    PublishedHooks published(host);
    m.Load("G21 G90\nG1 X30 F3000\nG1 Y20\n(name,Check)\n(dlg,Value,2,1,0,10)\nG1 X#<_Check-Value>\nM2\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(m.WaitCompleted());
    EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
    std::lock_guard<std::mutex> g(host.lock);
    EXPECT_EQ(host.posts, 1);
    EXPECT_NEAR(host.x, 30.0, 1e-9) << "the dialog came before the moves above it ran";
    EXPECT_NEAR(host.y, 20.0, 1e-9) << "the dialog came before the moves above it ran";
    // 30 mm and 20 mm at 50 mm/s: about a thousand points before the dialog.
    EXPECT_GT(host.points, 900);
    EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[0], 7.0, 1e-9) << "the answer was not taken";
    EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[1], 20.0, 1e-9);
}

// Holds the dialog open, as an operator away from the window does.
struct SilentHost final : Interpreter::ProgramDialogHooks
{
    std::atomic<int> posts { 0 }, cancels { 0 };
    void Post(const std::shared_ptr<Interpreter::ProgramDialogSession>&) override { ++posts; }
    void Cancel(const std::shared_ptr<Interpreter::ProgramDialogSession>&) override { ++cancels; }
};

// Raises the emergency-stop input on its status reads once the test asks,
// as the controller's own status does.
class EStopInputController final : public RecordingController
{
public:
    using RecordingController::RecordingController;
    std::atomic<bool> inputActive { false };
    int32_t Update(int32_t periodMs) override
    {
        const int32_t rc = RecordingController::Update(periodMs);
        if (inputActive && MotionCtrlInstance != nullptr) MotionCtrlInstance->SetCtrlEStopInput(true);
        return rc;
    }
};

// The engine reads the controller while a dialog holds its thread. Before, no
// status was read until the dialog closed: the speed and the position of
// that moment stayed in every display, and the controller's emergency stop
// did not end the wait.
TEST(MotionEngineDialogWait, TheControllersEmergencyStopEndsTheWaitOfAnOpenDialog)
{
    M m;
    SilentHost host;
    PublishedHooks published(host);
    auto owned = std::make_unique<EStopInputController>(*ControllerStateInstance, m.Path("run.csv"), m.Path("run.calls"));
    EStopInputController* controller = owned.get();
    m.OpenController(std::move(owned));
    m.Load("G21 G90\nG1 X30 F3000\n(name,Check)\n(dlg,Value,2,1,0,10)\nG1 X0\nM2\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(M::WaitFor([&host] { return host.posts.load() == 1; }));
    const int64_t points = controller->GetPoints();
    controller->inputActive = true;
    ASSERT_TRUE(m.WaitCompleted()) << "the dialog's wait did not end";
    EXPECT_EQ(host.cancels.load(), 1) << "the dialog was not withdrawn";
    EXPECT_EQ(controller->GetPoints(), points) << "the line after the dialog ran";
    EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[0], 30.0, 1e-9);
    controller->inputActive = false;
    MotionCtrlInstance->SetCtrlEStopInput(false);
}

} // namespace
