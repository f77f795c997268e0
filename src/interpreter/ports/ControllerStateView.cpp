#include "interpreter/ports/ControllerStateView.h"
#include <atomic>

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
std::atomic<const ControllerStateView*> installed{ nullptr };
}

const ControllerStateView& ControllerStateView::Current()
{
    const ControllerStateView* view = installed.load(std::memory_order_acquire);
    return view != nullptr ? *view : noController;
}

void ControllerStateView::Install(const ControllerStateView* view)
{
    installed.store(view, std::memory_order_release);
}
