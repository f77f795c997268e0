#include "interpreter/state/MoveModes.h"
#include "interpreter/state/InterpState.h"

void GiveBackMoveModes(InterpState& st, const ModalState& modal, const CannedCycleState& cycle)
{
    // The motion mode alone would not do: a canned cycle needs its values,
    // and the feed goes with the mode.
    ModalState& m = st.modal;
    m.motionMode = modal.motionMode;
    m.distanceMode = modal.distanceMode;
    m.distanceModeIJK = modal.distanceModeIJK;
    m.distanceModeABC = modal.distanceModeABC;
    m.feedMode = modal.feedMode;
    m.feedPerMinute = modal.feedPerMinute;
    m.feedInverseTime = modal.feedInverseTime;
    m.feedPerRevolution = modal.feedPerRevolution;
    st.cycle = cycle;
}
