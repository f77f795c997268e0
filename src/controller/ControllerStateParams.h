#pragma once
// The interpreter's view of the controller state (system parameters _hw_*,
// _probe*): every read takes one published snapshot, so the values of one
// read belong to one status. Any thread.
#include "controller/ControllerState.h"
#include "interpreter/ports/ControllerStateView.h"

class ControllerState::ParamView final : public ControllerStateView
{
public:
    explicit ParamView(const ControllerState& s) : state(s) {}
    AxisVec GetAxes(Axes which) const override;
    double GetNumber(Number which) const override;
    uint32_t GetWord(Word which) const override;

private:
    const ControllerState& state;
};
