#include "interpreter/ports/PreviewTotalsView.h"
#include <atomic>
#include "interpreter/InterpreterInstances.h"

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
}

const PreviewTotalsView* PreviewTotalsViewInstance = nullptr;

const PreviewTotalsView& PreviewTotalsView::Current()
{
    const PreviewTotalsView* view = PreviewTotalsViewInstance;
    return view != nullptr ? *view : noPreview;
}
