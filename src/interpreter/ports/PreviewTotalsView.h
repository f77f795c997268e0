#pragma once
// What the interpreter reads of the preview builder: the totals and extents of
// the last preview of the loaded program, behind the system parameters
// _file_totallen ... _file_maxfeed_<axis>. The preview builder implements it;
// start-up publishes it as PreviewTotalsViewInstance (InterpreterInstances.h);
// while that is null the totals are 0, the limit
// line -1 and every extent unset (NaN).
//
// Threads: published on the message thread; reads come from whatever
// thread runs an interpreter, without a lock.

#include "core/AxisVec.h"

class PreviewTotalsView
{
public:
    enum class Extent { FileMin, FileMax, TraverseMin, TraverseMax, FeedMin, FeedMax };

    virtual ~PreviewTotalsView() = default;
    /// Millimetres.
    virtual double GetTotalLength() const = 0;
    /// Seconds.
    virtual double GetTotalTime() const = 0;
    /// The line at which the last preview stopped at a limit, -1 when it did not.
    virtual int GetLimitLine() const = 0;
    virtual AxisVec GetExtent(Extent which) const = 0;

    /// The published view, or the "no preview" view.
    static const PreviewTotalsView& Current();
};
