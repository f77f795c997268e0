#pragma once
// The drill-file (Excellon) importer: one writer layer per tool, one drilling
// cycle per hole. In detect-only mode it finds units, zero suppression and
// digit format, writes nothing and touches no program store: the dialog runs
// it before the user decides. What the file states is taken as stated: the
// units and zeros of its INCH/METRIC line (with a "00.0000" pattern), M71 and
// M72, a format comment (";FILE_FORMAT=2:4", ";FORMAT={2:4/ ...}"). What it
// leaves open is found from its texts: units from the tool sizes, zeros from
// the coordinate texts, and the digits from the usual defaults (inch 2.4,
// metric 3.3) unless the holes read with them make no board (beyond any
// machine, holes drilled into each other, or spread like no board's), when
// the format that makes the most plausible board is taken.
//
// Holes are taken as the file states them; a tool without a stated diameter
// still drills, and the program says the diameter was not given. Codes that
// are not interpreted (slots, routing) are reported in the program. A Gerber
// drawing (drill drawings share the drill files' extensions) is refused
// whole: its stroke points are no holes.
//
// One object per run, on one thread (the dialog's for detection, the import
// thread for the import).
#include "import/drill/ImportNCDrillOptions.h"
#include <string>
#include <vector>

class GCodeImportWriter;
class ImportLineSink;

class NCDrill2GCode
{
public:
    NCDrill2GCode() = default;
    /// The import reader: every field from the options.
    explicit NCDrill2GCode(const ImportNCDrillOptions& o);

    void SetDetectOnly(bool on) { DetectOnly = on; }
    /// Loads the record's file; false when it cannot be loaded, a hook of the
    /// import script failed or a stop was asked. Detection fills the format
    /// fields; the import writes to `out`.
    bool Convert(const ImportNCDrillOptions& record, ImportLineSink* out = nullptr);
    /// The same on text in memory (false: the script failed, a stop was
    /// asked, or the file is no drill file, when Failure says why and
    /// nothing was written).
    bool ConvertText(const std::string& fileName, const char* text, size_t size, ImportLineSink* out);
    /// Why the last import refused the file; empty when it did not.
    const std::string& Failure() const { return failure; }
    /// Puts the format detected in the record's file into the record. A file
    /// that cannot be read leaves the record's format as it was.
    static void DetectFormat(ImportNCDrillOptions& record);

    bool IsMetric() const { return Metric; }
    bool GetKeepLeadingZeros() const { return KeepLeadingZeros; }
    bool GetKeepTrailingZeros() const { return KeepTrailingZeros; }
    int GetIntegerDigits() const { return IntegerDigits; }
    int GetDecimalDigits() const { return DecimalDigits; }

    /// Stop request read between lines; may be null.
    const std::atomic<bool>* externalStop = nullptr;

    /// A coordinate format: what turns a coordinate text into a value.
    struct Format
    {
        bool metric = false, keepLeading = true, keepTrailing = true;
        int intDigits = 0, decDigits = 0;
    };
    /// The value of one coordinate text in file units; `plain`: the text is
    /// taken as written (it or its line's other text has a decimal point).
    static double CoordinateValue(std::string s, const Format& f, bool plain);

    /// Detection keeps at most this many holes and tools to weigh formats by.
    static constexpr size_t maxDetectedHoles = 20000, maxDetectedTools = 1000;
    /// The most holes one repeat code makes, and all repeat codes of a file
    /// together: more is a damaged file (each repeat is a few bytes, so a
    /// small file could otherwise ask for billions of holes).
    static constexpr long maxRepeat = 100000;
    /// Tool numbers beyond this are refused with their holes.
    static constexpr long maxTool = 1000000;
    /// Coordinates and tool sizes beyond a kilometre (millimetres) are no
    /// board's: refused with their line.
    static constexpr double maxLength = 1.0e6;

private:
    /// What detection gathers: what the header states, and the file's tools
    /// and coordinate texts for what it does not.
    struct Detection
    {
        bool formatSeen = false, unitsSeen = false, zeroSeen = false;
        struct Hole { std::string x, y; int tool; };
        std::vector<Hole> holes;
        /// Diameters as written (file units), by tool number.
        std::vector<std::pair<int, double>> tools;
    };

    bool Header(const std::string& line, Detection& d);
    bool FormatComment(const std::string& line, Detection& d);
    void UnitsLine(const std::string& line, Detection& d);
    void Body(const std::string& line, int number, Detection& d, GCodeImportWriter* w);
    void Tool(const std::string& line, int number, Detection& d, GCodeImportWriter* w);
    void Hole(const std::string& line, int number, Detection& d, GCodeImportWriter* w);
    /// "R3X1.0": the last hole drilled again 3 times, each a step away from the one before.
    void Repeat(const std::string& line, int number, GCodeImportWriter& w);
    /// A hole at the current position with the current tool; false (reported)
    /// when it is out of range.
    bool Drill(int number, GCodeImportWriter& w);
    double Coordinate(const std::string& s, bool plain) const;
    void DecideZeros(const Detection& d);
    /// How unlikely the holes are a board's when read with `f` (0: plausible).
    static int Implausibility(const Detection& d, const Format& f, bool unitsKnown);
    void EndDetection(Detection& d);
    /// False when a hook of the import script failed.
    bool EndImport(GCodeImportWriter& w, const std::string& fileName);

    bool DetectOnly = true;
    bool Metric = false, KeepLeadingZeros = true, KeepTrailingZeros = true;
    int IntegerDigits = 0, DecimalDigits = 0;
    ImportNCDrillOptions o;

    /// The current tool; refusedTool after a tool line that was refused.
    int tool = 0;
    static constexpr int refusedTool = -1;
    double currentX = 0, currentY = 0;
    bool drilled = false;
    /// Holes the file's repeat codes may still make.
    long repeatsLeft = maxRepeat;
    std::vector<std::string> warnings;
    std::string failure;
};
