/*
 * Passes a slot index on to the published motion buffer, or answers -1 without one.
 */
#include "interpreter/ports/MotionBufferView.h"
#include <atomic>
#include "interpreter/InterpreterInstances.h"

MotionBufferView* MotionBufferViewInstance = nullptr;

int MotionBufferView::LineOfIndex(int index)
{
    MotionBufferView* view = MotionBufferViewInstance;
    return view != nullptr ? view->GetLineOfIndex(index) : -1;
}
