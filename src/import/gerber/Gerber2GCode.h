#pragma once
// The Gerber (RS-274X) copper layer importer: reads the file into a list of
// drawn elements (flashes, tracks, region contours) with their apertures,
// then builds the milling layers from the copper (mark and drill points,
// centre lines, isolation contours, copper clearing) and writes them.
//
// A damaged statement never ends the import: its message goes into the
// program (";ERROR: ..." with the line number) and the statement is skipped;
// an element whose geometry cannot be made is reported and left out. So the
// program always holds everything that could be read.
//
// The file is read as a stream of statements ("...*" words and "%...%"
// blocks), whatever its line breaks: a board written as one long line reads
// whole.
//
// One object per import run, on the import thread. Lines go to the writer's
// output; progress to ConverterMessagesInstance.
#include "import/GCodeImportWriter.h"
#include "import/gerber/GerberAperture.h"
#include "import/gerber/GerberApertureMacro.h"
#include "import/gerber/GerberElement.h"
#include "import/gerber/GerberHeapReserve.h"
#include "import/gerber/GerberPassCrew.h"
#include "import/gerber/ImportGerberOptions.h"
#include <memory>
#include <set>
#include <string>
#include <vector>



class Gerber2GCode final : public GCodeImportWriter
{
public:
    Gerber2GCode() = default;

    /// Loads the options' file and converts it; false when the file cannot
    /// be loaded, a hook of the import script failed, or a stop was asked
    /// (externalStop).
    bool Convert(const ImportGerberOptions& options);
    /// The same on text in memory.
    bool ConvertText(const ImportGerberOptions& options, const char* text, size_t size);

    /// The steps of ConvertText, for tests and the benchmark: the reading
    /// phase alone (the elements stay), the milling layers from them, and
    /// the program with the closing "%".
    bool Read(const ImportGerberOptions& options, const char* text, size_t size);
    void BuildLayers();
    void WriteProgram();

    /// One statement or "%...%" block; false when it held an error (reported).
    bool ProcessLine(const std::string& text, int line);

    /// The run of digits, "+" and "-" at `pos` as an integer (none: 0);
    /// false only when `pos` is outside the text.
    static bool ParseInt(const std::string& text, size_t pos, long& value, size_t& after);
    /// The run of digits, signs and "." at `pos` (blanks skipped), padded on
    /// the right with "0" to `minLength` characters not counting a sign.
    static bool ParseNumber(const std::string& text, size_t pos, int minLength, double& value, size_t& after);
    /// Whether what ParseNumber read from `pos` up to `after` is one number
    /// (a sign, digits, one point; blanks among them): else it took a part
    /// of what the file wrote ("1.2.3", "1-2") for the whole.
    static bool WholeNumber(const std::string& text, size_t pos, size_t after);
    /// The position after the first `c` at or after `start`; npos when none.
    static size_t FindAfter(const std::string& text, char c, size_t start);

    /// Threads beside this one to grow `passes` isolation passes on: none
    /// unless the machine has processors to spare.
    static size_t PassHelpers(size_t passes);
    /// The copper (a union) grown by the offset and thinned; empty where the
    /// offset is refused.
    static void GrowPass(const ClipperLib::Paths& copper, double offset, ClipperLib::Paths& grown);
    /// GrowPass for every offset, on this thread and `helpers` more; the
    /// result does not depend on how many.
    static std::vector<ClipperLib::Paths> GrowPasses(const ClipperLib::Paths& copper, const std::vector<double>& offsets,
                                                     size_t helpers);
    static std::vector<ClipperLib::Paths> GrowPasses(const ClipperLib::Paths& copper, const std::vector<double>& offsets,
                                                     GerberPassCrew& crew);

    /// How far blending may take the isolation's corners in (millimetres).
    /// The machine's points may come to 0.003 mm less than the tool's radius
    /// from the copper; the outlines hold the copper, thinning moves them and
    /// the contours by 0.0001 each, rounding to the six places written a
    /// little more: the rest is the blending's.
    static constexpr double isolationBlend = 0.0025;
    /// Places named at most in the warning on copper left joined.
    static constexpr size_t joinsNamed = 5;

    /// The helper threads BuildLayers takes; below 0 (the default) as many
    /// as PassHelpers allows. For tests: the program does not depend on it.
    int passHelpers = -1;

    // Read-only views for tests and the benchmark.
    const std::vector<std::unique_ptr<GerberElement>>& Elements() const { return elements; }
    const std::vector<std::unique_ptr<GerberAperture>>& Apertures() const { return apertures; }

private:
    // ---- reading (Gerber2GCode.cpp)
    void ResetReader();
    bool ReadStream(const char* text, size_t size);
    /// One item of a statement; `item` is used up (changed).
    bool Item(std::string& item, int line);
    bool Command(const std::string& item, int line);
    bool Deprecated(const std::string& item, int line);
    void ParseFormat(const std::string& item);
    bool ParseGCode(const std::string& item, size_t& after, int line);
    void Message(const char* format, int line);
    /// A message on a statement that changes nothing in the image: written
    /// as Message writes it, not counted as left out.
    void Note(const char* format, int line);
    /// Whether a statement the reader does not know changes nothing in the
    /// image (the input code, attributes, identity transformations).
    static bool ChangesNothing(const std::string& item);
    /// The repeat count after `letter` of a step-and-repeat statement: 1
    /// when absent, 0 when it is no whole number.
    static long RepeatCount(const std::string& item, char letter);
    void EndPath();
    /// The number after `letter`; `keep` when the letter is absent, not a
    /// number when what follows it is none.
    double ReadAB(const std::string& item, char letter, double keep) const;

    // ---- coordinates and D codes (Gerber2GCode_Coordinates.cpp)
    enum class CoordinateFault { None, NotANumber, Twice, OutOfRange };
    /// Whether every letter of a coordinate item (X, Y, I, J, D) is followed
    /// by a number, and each is given once: anything else in it was read as
    /// 0 or as another number (a track to the origin).
    static CoordinateFault CheckCoordinates(const std::string& item);
    void CoordinateMessage(CoordinateFault fault, const std::string& item, int line);
    void ParseCoordinates(const std::string& item);
    double ReadAxis(const std::string& item, char letter, int intDigits, int decDigits, bool& found) const;
    void DCode(int line);
    void Interpolate(int line);
    /// The arc to (x, y); an arc whose centre does not fit both ends is
    /// reported and ends the track.
    void AddArc(int line);

    // ---- apertures and macros (Gerber2GCode_Apertures.cpp)
    bool DefineAperture(const std::string& item, int line);
    bool ReadStandard(GerberAperture& a, char kind, const std::string& item, size_t comma, bool& broken);
    void DefineMacro(const std::string& item);
    const GerberAperture* FindAperture(int d) const;
    /// How far the copper's outlines will be grown where gaps must stay
    /// open: the isolation tool's radius (0 without isolation).
    double CurveReach() const;

    // ---- passes and output (Gerber2GCode_Passes.cpp)
    void PointWalk(const char* layerName, int tool, const bool* byType);
    void Centerlines();
    /// False (reported once) when a point of the element lies out of range.
    bool InRange(const GerberElement& e);
    static bool PointsInRange(const GerberElement& e);
    /// The copper of the elements the flags take, at its true size: dark
    /// outlines united and clear ones cut away in file order; `room` grown
    /// for each run of the polygon library. The crew makes the outlines
    /// beside this thread, and its first `passRooms` helpers the room for
    /// their passes while the copper is combined.
    void BuildCopper(bool usePolygons, bool useTracks, bool usePads, bool usePadsWithHoles, ClipperLib::Paths& copper,
                     GerberHeapReserve& room, GerberPassCrew& crew, size_t passRooms);
    /// Says where pieces of the copper lie closer together than the tool of
    /// `radius` passes: the isolation goes round them both.
    void ReportJoins(const ClipperLib::Paths& copper, double radius);
    /// One outline pass from its grown copper, as closed contours of the layer.
    void AddPass(const ClipperLib::Paths& grown, const juce::String& layerName);
    bool ElementSet(const GerberElement& e, bool usePolygons, bool useTracks, bool usePads, bool usePadsWithHoles,
                    ClipperLib::Paths& set) const;
    void Raster();
    void Output();
    void Progress(double value);

    ImportGerberOptions o;

    // reader state
    int interpolation = 0;  // 0 linear, 1 clockwise, 2 counter-clockwise
    bool regionMode = false;
    bool metric = false;
    bool multiQuadrant = false;
    bool incremental = false;
    bool trailingOmitted = false;
    int xInt = 2, xDec = 3, yInt = 2, yDec = 3;
    bool clearPolarity = false;
    int dCode = 0, previousD = 0;
    double x = 0, y = 0, i = 0, j = 0, previousX = 0, previousY = 0;
    const GerberAperture* currentAperture = nullptr;
    GerberElement* currentPath = nullptr;
    std::set<int> reportedApertures;
    std::set<const GerberElement*> reportedElements;

    std::vector<std::unique_ptr<GerberAperture>> apertures;
    std::vector<std::unique_ptr<GerberApertureMacro>> macros;
    std::vector<std::unique_ptr<GerberElement>> elements;

    double phases = 1, progressBase = 0;
    juce::uint32 lastPost = 0;
};
