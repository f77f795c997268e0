#pragma once
// A user page of the state view, built from one panel file: value rows,
// label rows and separators in file order. Rows are registered with the
// machine-state refresh while the page lives. Message thread only.
#include "gui/panels/Comp_BaseValue.h"
#include "gui/panels/PanelFile.h"
#include <memory>
#include <vector>

class Comp_StateParams : public juce::Component
{
public:
    /// Reads `file`; a missing file gives an empty page (GetItemCount 0).
    explicit Comp_StateParams(const juce::File& file);
    /// Builds from lines already read (the title starts as `defaultTitle`).
    Comp_StateParams(const juce::StringArray& lines, const juce::String& defaultTitle);
    ~Comp_StateParams() override;

    const juce::String& GetTitle() const { return title; }
    int GetItemCount() const { return (int) items.size(); }
    /// The row at `index`; null for a separator or an index outside the list.
    Comp_Base* GetItem(int index) const;
    /// Lines the file did not understand (already written to the log).
    const std::vector<PanelFile::Problem>& GetProblems() const { return problems; }
    int GetTotalHeight() const;
    void resized() override;

private:
    void Build(const PanelFile& parsed);
    juce::String title;
    std::vector<std::unique_ptr<Comp_Base>> items;
    std::vector<PanelFile::Problem> problems;
};
