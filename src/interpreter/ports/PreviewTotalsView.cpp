#include "interpreter/ports/PreviewTotalsView.h"
#include <atomic>

namespace
{
class NoPreview final : public PreviewTotalsView
{
public:
    double GetTotalLength() const override { return 0.0; }
    double GetTotalTime() const override { return 0.0; }
    int GetLimitLine() const override { return -1; }
    AxisVec GetExtent(Extent) const override { AxisVec v; v.SetAllNaN(); return v; }
};

const NoPreview noPreview;
std::atomic<const PreviewTotalsView*> installed{ nullptr };
}

const PreviewTotalsView& PreviewTotalsView::Current()
{
    const PreviewTotalsView* view = installed.load(std::memory_order_acquire);
    return view != nullptr ? *view : noPreview;
}

void PreviewTotalsView::Install(const PreviewTotalsView* view)
{
    installed.store(view, std::memory_order_release);
}
