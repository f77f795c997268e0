#include "interpreter/ports/GCodePanelView.h"
#include <atomic>

namespace
{
class NoPanel final : public GCodePanelView
{
public:
    AxisVec GetSelectedPosition() const override { AxisVec v; v.SetAllNaN(); return v; }
    int GetSelectedRow() const override { return -1; }
};

const NoPanel noPanel;
std::atomic<const GCodePanelView*> installed{ nullptr };
}

const GCodePanelView& GCodePanelView::Current()
{
    const GCodePanelView* view = installed.load(std::memory_order_acquire);
    return view != nullptr ? *view : noPanel;
}

void GCodePanelView::Install(const GCodePanelView* view)
{
    installed.store(view, std::memory_order_release);
}
