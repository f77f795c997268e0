#include "interpreter/ports/GCodePanelView.h"
#include <atomic>
#include "interpreter/InterpreterInstances.h"

namespace
{
class NoPanel final : public GCodePanelView
{
public:
    AxisVec GetSelectedPosition() const override { AxisVec v; v.SetAllNaN(); return v; }
    int GetSelectedRow() const override { return -1; }
};

const NoPanel noPanel;
}

const GCodePanelView* GCodePanelViewInstance = nullptr;

const GCodePanelView& GCodePanelView::Current()
{
    const GCodePanelView* view = GCodePanelViewInstance;
    return view != nullptr ? *view : noPanel;
}
