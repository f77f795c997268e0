#include "interpreter/ports/MotionBufferView.h"
#include <atomic>

namespace
{
std::atomic<MotionBufferView*> installed{ nullptr };
}

int MotionBufferView::LineOfIndex(int index)
{
    MotionBufferView* view = installed.load(std::memory_order_acquire);
    return view != nullptr ? view->GetLineOfIndex(index) : -1;
}

void MotionBufferView::Install(MotionBufferView* view)
{
    installed.store(view, std::memory_order_release);
}
