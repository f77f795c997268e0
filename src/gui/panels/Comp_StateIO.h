#pragma once
// The input/output page of the state view: the lamp rows of the outputs,
// inputs, limits, pendant, control inputs, auxiliary signals and both
// extension boards. Registers its rows with the machine-state refresh while
// it lives. Message thread only.
#include "gui/panels/Comp_ValueIO.h"
#include <memory>
#include <vector>

class Comp_StateIO : public juce::Component
{
public:
    Comp_StateIO();
    ~Comp_StateIO() override;
    int GetRowCount() const { return (int) rows.size(); }
    /// Row `i` in page order (outputs first); null outside the list.
    Comp_ValueIO* GetRow(int i) const;
    int GetTotalHeight() const;
    void resized() override;

private:
    std::vector<std::unique_ptr<Comp_ValueIO>> rows;
};
