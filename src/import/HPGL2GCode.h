#pragma once
// Interprets an HPGL / HP-GL/2 plot (pen moves, circles, arcs, rectangles,
// polygon buffers, pens, input window, scaling, rotation, paper size) into
// the layers "Pen: N" of an import writer, then writes the program as the
// DXF importer does.
//
// The text is scanned as one stream: plot files often hold no line breaks,
// and a line of any length is read whole. Instructions the interpreter does
// not know are skipped up to their ";" (or past their numeric parameters)
// and the rest is imported; they are listed in a comment of the program.
//
// One object per import run, on the importer's thread only.
#include "import/CadProgram.h"
#include "core/Point3.h"
#include <map>
#include <string>
#include <vector>

class HPGL2GCode
{
public:
    static constexpr double unitMM = 0.025;
    static constexpr double unitsPerInch = 1016.0;

    using Progress = void (*)(double fraction);

    HPGL2GCode();

    /// Interprets the plot in memory. `progress` (may be null) is called at
    /// most every 100 ms with the part read.
    void Read(const char* data, size_t size, Progress progress);
    /// The largest plot read. A plot of a large drawing takes tens of
    /// megabytes; the drawing is held whole until its cuts are ordered, some
    /// ten times the file's size, so a file far beyond any plot is refused
    /// by its size before it is read.
    static constexpr juce::int64 maxFileBytes = juce::int64(128) * 1024 * 1024;
    /// "it is <size>, more than the 128.0 MB a plot file may hold".
    static std::string TooLargeText(juce::int64 size);
    /// The most points the drawing of a plot may hold (some 80 bytes each):
    /// more than a plot of the largest size draws with coordinates of four
    /// digits. Lower it only to test.
    static constexpr size_t maxPoints = 16000000;
    size_t pointLimit = maxPoints;
    std::string TooManyPointsText() const;

    /// The same for a file read whole; false when it cannot be read, with
    /// why in `why` (when given).
    bool ReadFile(const juce::File& file, Progress progress, std::string* why = nullptr);
    void Convert(const ImportCADOptions& o, ImportLineSink& out);

    GCodeImportWriter& Writer() { return writer; }
    juce::StringArray Notes() const;

private:
    struct P2
    {
        double x = 0, y = 0;
    };

    // scanning
    void Execute(const std::string& m);
    /// The numeric parameters at the scan position; `whole` false when one
    /// of them is not a number in the plotter's range or not read whole
    /// (the "1" of "1e12", "nan"), `gap` true when one is left empty (a
    /// comma with no number before or after it: "PD,1", "PD1,", "PD1,,2").
    bool NumericParameters(std::vector<double>& items, bool& whole, bool& gap);
    /// Names the instruction read from `start` to the scan position, with
    /// its line, as not carried out (whole) for `why`.
    void Refuse(const std::string& m, size_t start, const char* why);
    /// The 1-based line of the scan position.
    int LineAt();
    void SkipText(bool label);
    void SkipUnknown(const std::string& m);
    bool AtLineEnd() const;
    // state
    void PartialDefaults();
    void FullDefaults();
    Point3 T(const P2& p) const;
    void AddPath(const std::vector<Point3>& points);
    // commands
    void PenMoves(const std::vector<double>& items);
    void PenUp(const std::vector<double>& items);
    void Circle(const std::vector<double>& items);
    void Arc(const std::vector<double>& items, bool relative);
    void Rectangle(const std::vector<double>& items, bool relative);
    void InputWindow(const std::vector<double>& items, bool relative);
    void Scale(const std::vector<double>& items);

    GCodeImportWriter writer;
    const char* text = nullptr;
    size_t size = 0, pos = 0;

    bool initialised = false;
    P2 paper;
    int rotation = 0;
    bool relative = false;
    P2 p1, p2, userMin, userMax;
    double scaleX = unitMM, scaleY = unitMM;
    int pen = 0;
    bool penDown = false, dotPending = false;
    P2 penPos, prevPos;
    bool polygonMode = false;
    /// The pen's points; each drawn pair of a pen move appends where the
    /// pen was and where it went, but a point equal to the last one held is
    /// counted, not held again (the program drops repeated points): a plot
    /// of one long stroke takes half the memory. `strokeCount` counts the
    /// stroke's points as if each were held.
    std::vector<Point3> polygon, stroke;
    size_t strokeCount = 0;
    /// Points of the paths made so far; set when they and the buffers' went
    /// past maxPoints, and the reading stopped there.
    size_t pathPoints = 0;
    bool tooManyPoints = false;

    std::map<std::string, int> unknown;
    /// Instructions not carried out (whole) for a parameter not read whole,
    /// with why and their lines (the first ones), and how many there were.
    std::vector<std::string> refused;
    int refusedCount = 0;
    size_t lineCursor = 0;
    /// The first ";" or line end at or after where it was last looked for
    /// (while it lies at or after the scan position, it is the next one).
    size_t stopAt = 0;
    bool stopKnown = false;
    int lineAtCursor = 1;
    int rejectedScales = 0;
};
