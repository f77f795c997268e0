#pragma once
// The preview subsystem's program-wide objects and the interface through which
// the preview builder reports to the user interface above it. The rule is the
// program's (see core/CoreInstances.h): set and cleared only by the start-up
// and shut-down sequence; null means "not there".
#include "core/AxisVec.h"
#include <juce_core/juce_core.h>

class GCode_Loader;

/// Progress and end states of a worker job, as the main form shows them.
/// Called on the worker's thread: an implementation posts to the message
/// thread and returns at once.
class PreviewMessages
{
public:
    virtual ~PreviewMessages() = default;
    /// 0..1 a fraction; 100 the indeterminate "job started"; 0 the job ended
    /// (not busy any more).
    virtual void Progress(double value) = 0;
    /// End state: 0 preview cleared, 1 loaded (text: empty, or why the preview
    /// stopped early at a limit), 2 error in the program (text: the error),
    /// 3 aborted, 4 intermediate (toolpath flags changed).
    virtual void State(int code, const juce::String& text) = 0;
};

/// What the G-code panel and the simulation slider drive in the 3D view: the
/// simulated-tool marker and repaints. The 3D view implements it. Message
/// thread only.
class PreviewMarkerView
{
public:
    virtual ~PreviewMarkerView() = default;
    /// Shows the simulated tool at `p` (path coordinates, display origins
    /// included, as the preview vertices hold them) or hides it.
    virtual void SetSimPosition(bool show, const AxisVec& p) = 0;
    virtual void RequestRepaint() = 0;
    /// The extents boxes are rebuilt from the new preview at the next frame.
    virtual void InvalidateExtents() = 0;
};

/// The one preview builder; null before start-up and after shut-down.
extern GCode_Loader* GCode_LoaderInstance;
/// Where the builder posts its messages; null: they go nowhere.
extern PreviewMessages* PreviewMessagesInstance;
/// The 3D view's marker; null: nothing is shown.
extern PreviewMarkerView* PreviewMarkerViewInstance;
