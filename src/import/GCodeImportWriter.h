#pragma once
// Turns the layers of paths an importer collected into G-code lines: plane and
// unit lines, a comment block per layer, tool change with length offset,
// spindle and coolant, the lift / traverse / descend / cut / lift cycle of a
// path with events at its four turning points, the tangential knife, arcs.
// Each motion step may be replaced by a hook of the profile's import script.
//
// Units: every value handed in (settings, coordinates times Scale) is
// millimetres; with UnitsInch the linear values are divided by 25.4 as they
// are written or compared. Numbers are written in the short plain form
// ("10.0", "-2.5"); an unset (NaN) value writes nothing.
//
// Lifecycle: one writer per import run, on the importer's thread only: set
// the output and the settings, fill layers, Prepare, Write, WriteLayer /
// WriteDrillLayer per layer and pass, End. A script that fails (throws in a
// hook, runs away, is stopped) ends the output: the error line is the last
// line written and Failed() answers true.
#include "core/Units.h"
#include "import/ImportLayer.h"
#include "import/ImportLineSink.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <map>
#include <memory>
#include <string>

class ImportScriptEngine;

struct ImportEventGroup
{
    bool Spindle = false, Flood = false, Mist = false;
    double Delay = 0.0;
    bool Pause = false;
};

class GCodeImportWriter
{
public:
    static constexpr int lineLimit = 511;

    GCodeImportWriter();
    ~GCodeImportWriter();
    GCodeImportWriter(const GCodeImportWriter&) = delete;
    GCodeImportWriter& operator=(const GCodeImportWriter&) = delete;

    // ---- settings (defaults of a new writer)
    juce::String name;
    bool ScriptEnabled = false;
    int Mode = 0;
    int Plane = 0;
    bool AxesXYZ = true, AxesABC = false, AxesUVW = false;
    double Scale = 1.0;
    int Extents = 0;
    bool TabEnabled = false;
    double TabDistance = 0.0, TabSize = 0.0;
    bool TangKnifeEnabled = false;
    double FeedSpeed = 1000.0, PlungeSpeed = 100.0;
    bool SafeHeightEnabled = true;
    double SafeHeight = 20.0, StartHeight = 0.0, CutHeight = -3.0;
    bool UseToolChange = false, UseToolChangePause = false, UseSpindle = true;
    double SpindleSpeed = -1.0;
    bool UseFlood = false, UseMist = false;
    ImportEventGroup BottomOff, TopOff, TopOn, BottomOn;
    /// The machine works in inches: taken from the settings record's unit flag.
    bool UnitsInch = false;
    /// The import script ("Scripts.txt" of the profile folder).
    juce::File scriptFile;
    /// The longest a script may run in one call before it counts as runaway.
    int scriptTimeLimitMs = 10000;
    /// Set from another thread to end a running script (the converter's stop).
    const std::atomic<bool>* externalStop = nullptr;

    // ---- line output
    void SetOutput(ImportLineSink* sink) { output = sink; }
    void AddText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendNumber(double value);
    /// The short plain form of `value` ("10.0", "-2.5"), as
    /// TextUtil::FormatNumber writes it: its length, 0 for NaN.
    static int FormatShort(char* text, size_t size, double value);
    void EndLine();
    /// EndLine for a comment that notes a statement of the file which
    /// changes nothing: the run's report does not count it as left out.
    void EndNote();
    /// EndLine for a comment that tells the user what the program does not
    /// do that the import was asked for (the file itself was read whole):
    /// the run's report passes it to the window at its end.
    void EndWarning();
    void AxisLetter(char letter);
    /// One whole line (cut to the line limit).
    void AddLine(const char* text);
    bool Failed() const { return failed; }
    const juce::String& FailureText() const { return failureText; }

    // ---- writing
    void Write();
    /// "G64 P" with the curve tolerance (output units, rounded down), or
    /// "G61" (no blending) when there is none.
    void BlendTolerance();
    /// The same with the tolerance given (millimetres); with `joinLines`
    /// false also "Q0": no lines joined by the profile's CAM tolerance,
    /// whose deviation the tolerance would not count.
    void BlendTolerance(double tolerance, bool joinLines = true);
    void End();
    void LayerChange(const ImportLayer& layer, int loop);
    void LayerComments(const ImportLayer& layer, int loop);
    void ToolChange(int tool);
    void ToolLengthOn();
    void ToolLengthOff();
    void StartSpindleCoolant();
    void StopSpindleCoolant();
    void MoveUp();
    void MoveDown(const AxisVec& point);
    void Move(bool traverse, const AxisVec& target);
    void MoveTraverse(const AxisVec& target) { Move(true, target); }
    void MoveFeed(const AxisVec& target) { Move(false, target); }
    void MoveArc(bool counterClockwise, double i, double j, const AxisVec& target, double sweep);
    void KnifeAlign(const ImportVertex& from, const ImportVertex& to, bool inPlace);

    // ---- layers and preparation
    ImportLayer* GetLayer(const juce::String& layerName);
    bool HasLayer(const juce::String& layerName) const { return layers.count(layerName.toStdString()) != 0; }
    std::map<std::string, std::unique_ptr<ImportLayer>>& GetLayers() { return layers; }
    void BeginLayerIteration() { iter = layers.begin(); }
    ImportLayer* NextLayer();
    int GetElementCount() const;
    void ComputeExtents(AxisVec& min, AxisVec& max) const;
    void Translate(const AxisVec& offset);
    void OrderPaths(bool allowReverse);
    void JoinPaths(double tolerance);
    void AddTabs(double distance, double size, double offset);
    /// Chords for every arc, up to maxInterpolatedPoints in all (a drawing
    /// of a few bytes can ask for billions); returns the arcs left whole.
    int InterpolateArcs(double tolerance);
    static constexpr long long maxInterpolatedPoints = 1000000;
    void CopyXYZToUVW();
    void MirrorX(double value);
    void Prepare();
    void WriteLayer(const juce::String& layerName, int loop);
    void WriteDrillLayer(const juce::String& layerName);

    // ---- run state (read by the script objects)
    const AxisVec& Offset() const { return offset; }
    const AxisVec& Current() const { return current; }
    double CurrentFeed() const { return currentFeed; }
    bool SpindleOn() const { return spindleOn; }
    double CurrentSpindleSpeed() const { return spindleSpeed; }
    bool FloodOn() const { return floodOn; }
    bool MistOn() const { return mistOn; }
    /// A linear value in output units.
    double Out(double mm) const { return Units::ToShown(mm, UnitsInch); }

    // ---- what the script's native functions do (on the current writer)
    AxisVec scriptPosition;
    void ScriptMove(bool feed, double speed);
    void ScriptSpindleOn(double speed);
    void ScriptSpindleOff();
    void ScriptFloodOn();
    void ScriptMistOn();
    void ScriptMistFloodOff();

private:
    enum class Hook { False, True, Failed };
    /// `n` bytes of text onto the line (dropped whole when they do not fit).
    void Put(const char* text, int n);
    void ApplyEvent(const ImportEventGroup& g, bool on);
    void SpindleStartWords(double speed, const char* word);
    void StartScript();
    void DestroyScript();
    bool CallHook(const char* hook, const double* args, int count);
    void ScriptFailure(const juce::String& message);
    bool Differs(double cur, double target, double tolerance) const
    {
        return !AxisVec::IsSetValue(cur) || std::fabs(cur - target) > tolerance;
    }

    ImportLineSink* output = nullptr;
    char line[lineLimit + 1] = {};
    int length = 0;
    bool failed = false;
    juce::String failureText;

    AxisVec offset;
    AxisVec current;
    double knifeAngle;
    double currentFeed = 0.0;
    bool spindleOn = false, floodOn = false, mistOn = false;
    double spindleSpeed = 0.0;
    int currentTool = -1;
    int lengthTool = -1;
    bool firstLayer = true;
    bool forceXY = true;

    std::map<std::string, std::unique_ptr<ImportLayer>> layers;
    std::map<std::string, std::unique_ptr<ImportLayer>>::iterator iter;
    std::unique_ptr<ImportScriptEngine> engine;
    friend class ImportScriptEngine;
};
