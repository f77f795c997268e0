#pragma once
// The drill-file (Excellon) importer: one writer layer per tool, one drilling
// cycle per hole. In detect-only mode it reads the header and the coordinate
// texts to guess units, zero suppression and digit format, writes nothing
// and touches no program store: the dialog runs it before the user decides.
//
// Holes are taken as the file states them; a tool without a stated diameter
// still drills, and the program says the diameter was not given. Codes that
// are not interpreted (slots, routing) are reported in the program.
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
    /// Loads the record's file; false only when it cannot be loaded.
    /// Detection fills the format fields; the import writes to `out`.
    bool Convert(const ImportNCDrillOptions& record, ImportLineSink* out = nullptr);
    /// The same on text in memory.
    void ConvertText(const std::string& fileName, const char* text, size_t size, ImportLineSink* out);

    bool IsMetric() const { return Metric; }
    bool GetKeepLeadingZeros() const { return KeepLeadingZeros; }
    bool GetKeepTrailingZeros() const { return KeepTrailingZeros; }
    int GetIntegerDigits() const { return IntegerDigits; }
    int GetDecimalDigits() const { return DecimalDigits; }

    /// Stop request read between lines; may be null.
    const std::atomic<bool>* externalStop = nullptr;

private:
    struct Detection
    {
        bool formatSeen = false, unitsSeen = false, zeroSeen = false;
        bool leadingZero = false, trailingZero = false;
        size_t longest = 0;
    };

    bool Header(const std::string& line, Detection& d);
    void Body(const std::string& line, int number, Detection& d, GCodeImportWriter* w);
    void Tool(const std::string& line, Detection& d, GCodeImportWriter* w);
    void Hole(const std::string& line, int number, Detection& d, GCodeImportWriter* w);
    double Coordinate(std::string s, bool plain) const;
    void EndDetection(Detection& d);
    void EndImport(GCodeImportWriter& w, const std::string& fileName);

    bool DetectOnly = true;
    bool Metric = false, KeepLeadingZeros = true, KeepTrailingZeros = true;
    int IntegerDigits = 0, DecimalDigits = 0;
    ImportNCDrillOptions o;

    int tool = 0;
    double currentX = 0, currentY = 0;
    std::vector<std::string> warnings;
};
