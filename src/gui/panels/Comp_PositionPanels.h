#pragma once
// One page of the position view: a panel for each of the nine axes in one
// position kind, stacked in the settings' display order (an entry of -1, or
// any number that names no axis, leaves a gap). Registers its panels with
// the machine-state refresh while it lives. Message thread only.
#include "gui/panels/Comp_PositionPanel.h"
#include <array>
#include <memory>

class Comp_PositionPanels : public juce::Component
{
public:
    explicit Comp_PositionPanels(int mode);
    ~Comp_PositionPanels() override;
    int GetMode() const { return mode; }
    /// The panel of `axis` 0..8, null otherwise.
    Comp_PositionPanel* GetPanel(int axis) const;
    void resized() override;

private:
    int mode;
    std::array<std::unique_ptr<Comp_PositionPanel>, 9> panels;
};
