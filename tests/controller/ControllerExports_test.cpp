// The machine_* exports answer 0 without a controller-state object and report
// the open controller once there is one.
#include "ControllerTestSupport.h"
#include "controller/ControllerExports.h"

namespace
{
using ControllerExportsTest = ControllerTest;

// Filled by position in both Ask and the stage table, so the field order must match in all three
// places.
struct Answers { int type, serial, version, avail, empty; };

Answers Ask()
{
    // Runs in each stage, so the first one also exercises an update while there is no
    // controller-state object.
    machine_Update();
    return { machine_GetControllerType(), machine_GetControllerSerial(), machine_GetControllerVersion(),
             machine_IsControllerBufferAvailable(), machine_IsControllerBufferEmpty() };
}

TEST_F(ControllerExportsTest, AnswerZeroUntilTheObjectExistsThenReportTheController)
{
    struct Stage { const char* name; bool create; bool open; Answers expected; };
    const Stage stages[] = {
        { "no object",        false, false, { 0, 0, 0, 0, 0 } },
        { "object, closed",   true,  false, { 0, 0, 0, 0, 0 } },
        { "simulator open",   true,  true,  { 1, 65535, 20180110, 1, 1 } },
    };
    for (const Stage& st : stages)
    {
        SCOPED_TRACE(st.name);
        // Declared inside the loop so that no stage inherits an object from the one before.
        std::unique_ptr<ControllerState> state;
        if (st.create)
        {
            state = std::make_unique<ControllerState>();
            ControllerStateInstance = state.get();
        }
        // A stage with open set needs create set too, since state is null otherwise.
        if (st.open) state->Open(ControllerState::Simulation, 0, 0, "", 0, 0);
        const Answers a = Ask();
        EXPECT_EQ(a.type, st.expected.type);
        EXPECT_EQ(a.serial, st.expected.serial);
        EXPECT_EQ(a.version, st.expected.version);
        EXPECT_EQ(a.avail, st.expected.avail);
        EXPECT_EQ(a.empty, st.expected.empty);
        // Cleared before state is destroyed at the end of the pass, or the global would point at a
        // dead object.
        ControllerStateInstance = nullptr;
    }
}

TEST_F(ControllerExportsTest, BufferAvailableIsZeroWhenTheRingIsFull)
{
    SettingsDataInstance.cycleTime = 0.5;   // nothing drains during the test
    HandIn();
    ControllerState state;
    ControllerStateInstance = &state;
    state.Open(ControllerState::Simulation, 0, 0, "", 0, 0);
    // Seven markers bring the available count from 7 to 0, which is what counts as full here.
    for (int slot = 0; slot < 7; ++slot) ASSERT_EQ(state.SendMarker(slot), 1);
    EXPECT_EQ(machine_IsControllerBufferAvailable(), 0);
    EXPECT_EQ(machine_IsControllerBufferEmpty(), 0);
    ControllerStateInstance = nullptr;
}
}
