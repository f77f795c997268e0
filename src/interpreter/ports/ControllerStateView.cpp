#include "interpreter/ports/ControllerStateView.h"
#include <atomic>
#include "interpreter/InterpreterInstances.h"

namespace
{
class NoController final : public ControllerStateView
{
public:
    AxisVec GetAxes(Axes) const override { AxisVec v; v.SetAllNaN(); return v; }
    double GetNumber(Number) const override { return 0.0; }
    uint32_t GetWord(Word) const override { return 0; }
};

const NoController noController;
}

const ControllerStateView* ControllerStateViewInstance = nullptr;

const ControllerStateView& ControllerStateView::Current()
{
    const ControllerStateView* view = ControllerStateViewInstance;
    return view != nullptr ? *view : noController;
}
