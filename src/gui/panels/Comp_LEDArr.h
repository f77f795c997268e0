#pragma once
// A row (or rows) of numbered lamps laid out from the right edge in groups of
// four; the input/output rows colour them on each refresh. Owns its lamps.
// Message thread only.
#include "gui/panels/Comp_LED.h"
#include <memory>
#include <vector>

class Comp_LEDArr : public juce::Component
{
public:
    /// `n` lamps labelled 1..n in theme role 7; all of them shown.
    explicit Comp_LEDArr(int n);
    int GetCount() const { return (int) lamps.size(); }
    /// Null when `i` is outside 0..count-1.
    Comp_LED* GetLED(int i) const;
    /// 0 puts every lamp in one row.
    void SetPerRow(int n);
    int GetPerRow() const { return perRow; }
    /// Lamps from index `n` on are hidden (kept within 0..count).
    void SetShown(int n);
    int GetShown() const { return shown; }
    /// Width of the first row from the right edge; valid after a layout.
    int GetUsedWidth() const { return usedWidth; }
    void resized() override;

private:
    std::vector<std::unique_ptr<Comp_LED>> lamps;
    int perRow = 0;
    int shown = 0;
    int usedWidth = 0;
};
