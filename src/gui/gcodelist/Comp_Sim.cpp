/*
 * Turns a slider value into a tool position on the previewed path. A user's drag and SetPosition
 * both reach Simulate through the slider's change callback, while SetPositionSilently moves only
 * the thumb. Simulate finds a vertex by path length, selects its line in the panel, walks back to
 * the exact point and hands that to the panel. Where no point can be given, an all-NaN position
 * takes its place.
 */
#include "gui/gcodelist/Comp_Sim.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "interpreter/store/LineListCls.h"
#include <algorithm>

namespace
{
void RequestRepaint()
{
    if (PreviewMarkerView* view = PreviewMarkerViewInstance) view->RequestRepaint();
}

AxisVec Coordinates(const PreviewVertex& v)
{
    AxisVec p;
    for (int k = 0; k < 9; ++k) p.axis[k] = v.Axis(k);
    return p;
}
}

Comp_Sim::Comp_Sim(Comp_GCode& owner) : panel(owner)
{
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // This range is only a placeholder: until a wider one is set on the slider, both setters clamp
    // to it, so SetPosition(0.5) ends at 0.000001.
    slider.setRange(0.0, 0.000001, 0.000001);
    slider.setValue(0.0, juce::dontSendNotification);
    slider.addListener(this);
    addAndMakeVisible(slider);
    setSize(100, 20);
}

Comp_Sim::~Comp_Sim() { slider.removeListener(this); }

void Comp_Sim::resized() { slider.setBounds(getLocalBounds()); }

void Comp_Sim::SetPositionSilently(double v)
{
    slider.setValue(std::clamp(v, slider.getMinimum(), slider.getMaximum()), juce::dontSendNotification);
}

void Comp_Sim::SetPosition(double v)
{
    slider.setValue(std::clamp(v, slider.getMinimum(), slider.getMaximum()), juce::sendNotificationAsync);
}

void Comp_Sim::sliderValueChanged(juce::Slider*) { Simulate(slider.getValue()); }

void Comp_Sim::HideTool()
{
    AxisVec none;
    panel.SetSelectedPathPosition(none.SetAllNaN());
    RequestRepaint();
}

void Comp_Sim::Simulate(double v)
{
    GCode_Loader* loader = panel.GetLoader();
    if (loader == nullptr) return HideTool();
    const double target = v * loader->GetTotalLength();
    int i = 0, count = 0;
    AxisVec P;
    int line = -1;
    float len = 0.0f;
    double clearance = AxisVec::Nan();
    double plungeFeed = AxisVec::Nan();
    Comp_GCode::PointTool tool;
    {
        // Everything needed later is copied while the lock is held, since the vertex pointer must
        // not be used once a rebuild can run.
        const juce::ScopedReadLock sl(loader->GetLock());
        i = loader->FindVertexByLength(static_cast<float>(target));
        const PreviewVertex* vertex = loader->GetVertex(i);
        count = loader->GetVertexCount();
        if (vertex == nullptr) return HideTool();
        clearance = loader->TraverseHeightBefore(i);
        plungeFeed = loader->PlungeFeedAt(i);
        tool = Comp_GCode::ToolOfVertex(*loader, i);
        P = Coordinates(*vertex);
        line = vertex->line;
        len = vertex->length;
    }
    // Only the last vertex can leave the target beyond its length; the 0.001 keeps rounding from
    // counting as past the end. With 500 lines and v = 0.9, row 450 is selected.
    if (i == count - 1 && target - 0.001 > len)
    {
        // Past the end of the path: the row at that fraction of the program.
        const int row = static_cast<int>(panel.GetLineCount() * v);
        if (row >= 0) panel.SelectRowNoSimUpdate(row);
        return HideTool();
    }
    // Line 0 is a line like any other.
    if (line < 0) return HideTool();
    panel.SelectRowNoSimUpdate(line);
    // With a total length of 200 and v = 0.25 the target is 50. If the vertex found lies at 60 and
    // the one before is 20 away, walked drops to 40 and the point is (50 - 40) / 20 = 0.5 of the
    // way between them.
    double walked = len;
    while (i > 0 && walked > target)
    {
        AxisVec Q;
        {
            const juce::ScopedReadLock sl(loader->GetLock());
            const PreviewVertex* prev = loader->GetVertex(--i);
            if (prev == nullptr) break;
            Q = Coordinates(*prev);
        }
        const double d = P.Distance(Q);
        walked -= d;
        // Vertices at the same place give d = 0; the test keeps that out of the division and the
        // walk goes on to the one before.
        if (target >= walked && d > 0.0)
        {
            AxisVec at;
            at.Lerp(Q, P, (target - walked) / d);
            P = at;
            break;
        }
        P = Q;
    }
    panel.SetSelectedPathPosition(P, clearance, plungeFeed, tool);
    RequestRepaint();
}
