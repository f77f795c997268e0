#pragma once
// A named layer of an import: tool number and diameter and the owned paths
// in order. Owned by the writer's layer table; used by one thread.
#include "import/ImportPath.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

class NearestPathIndex;

class ImportLayer
{
public:
    explicit ImportLayer(const juce::String& layerName = {}) : name(layerName) {}

    const juce::String& GetName() const { return name; }
    int GetTool() const { return tool; }
    double GetToolDiameter() const { return toolDiameter; }
    void SetTool(int number, double diameter) { tool = number; toolDiameter = diameter; }

    int Count() const { return static_cast<int>(paths.size()); }
    ImportPath* Path(int i) { return i >= 0 && i < Count() ? paths[static_cast<size_t>(i)].get() : nullptr; }
    const ImportPath* Path(int i) const { return i >= 0 && i < Count() ? paths[static_cast<size_t>(i)].get() : nullptr; }
    /// Takes ownership; answers the path.
    ImportPath* AddPath(ImportPath* path);
    ImportPath* AddPath() { return AddPath(new ImportPath()); }
    void Clear() { paths.clear(); }

    /// Orders the paths to shorten traverses from the origin on; with `join`
    /// appends a path to the previous one when the gap lies in the ranges.
    /// `index` (may be null) is one to build in, for its memory.
    void OrderPaths(bool allowReverse, bool join = false, double gapXMin = 0, double gapXMax = 0,
                    double gapYMin = 0, double gapYMax = 0, NearestPathIndex* index = nullptr);
    /// Joins paths whose start lies within `tolerance` of the previous end.
    void JoinPaths(double tolerance);
    /// Cuts holding tabs: runs of `distance`, gaps of `size`, first after `offset`.
    void AddTabs(double distance, double size, double offset);
    void Extents(AxisVec& min, AxisVec& max) const;
    void Translate(const AxisVec& offset);

private:
    juce::String name;
    int tool = 0;
    double toolDiameter = 0.0;
    ImportPathList paths;
};
