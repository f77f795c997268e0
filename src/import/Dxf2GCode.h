#pragma once
// Reads a DXF drawing through dxflib into the layers of an import writer and
// writes the program. Every supported entity (POINT, LINE, ARC, CIRCLE,
// ELLIPSE, POLYLINE with its VERTEXes, LWPOLYLINE, SPLINE, INSERT of BLOCKs)
// of the model space becomes an ImportPath of the layer its layer attribute
// names (or of the block being defined). Nothing is made of the other
// entities (text, dimensions, hatches, ...): those of the model, and of the
// blocks it inserts, are counted by kind and said as left out.
//
// Paper space (the layouts: a title block, a frame, a viewport's border) is
// no part of the work: its entities (group 67 set) and the entities of its
// blocks ("*Paper_Space", "*Paper_Space0", ..., R12's "$PAPER_SPACE", or a
// BLOCK marked with group 67) are counted and left out, and so are the
// INSERTs placed there.
//
// The groups are split and checked here before dxflib reads them, so that
// a file dxflib cannot read (a group code that is not a number), an entity
// with a missing or non-finite value, a spline that cannot be evaluated and
// a count that would make dxflib allocate far more than the file holds are
// found and reported as comment lines of the program. The groups of ignored
// entities never reach dxflib; reading never runs past the data and the work
// is bounded by the file's size.
//
// One object per import run, on the importer's thread only.
#include "import/CadProgram.h"
#include "import/DxfBlock.h"
#include "import/SplineEval.h"
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <bitset>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Dxf2GCode final : public DL_CreationAdapter
{
public:
    /// Coordinates beyond this are not drawings but broken files; scaled and
    /// written they would no longer be numbers.
    static constexpr double coordinateLimit = 1e15;
    /// Notes beyond this many are counted in one last note.
    static constexpr int noteLimit = 100;
    /// Sampled curves (splines, ellipses) get at most this many points.
    static constexpr int sampleLimit = 100000;
    /// And all of a drawing's sampled curves together about this many: a
    /// curve is a few hundred bytes, so a small file of large curves would
    /// otherwise ask for billions of points. Curves beyond it get their
    /// least (a spline two points per control point, an ellipse
    /// leastEllipseSteps steps), noted once.
    static constexpr long long sampleBudget = 1000000;
    static constexpr long leastEllipseSteps = 64;
    /// Highest spline degree evaluated: the basis costs 2^degree per point.
    static constexpr int degreeLimit = 10;
    /// Nested INSERTs deeper than this are not expanded (nor is an INSERT
    /// of a block inside itself).
    static constexpr int insertDepthLimit = 16;
    /// At most this many vertices are made by INSERTs in one drawing: a
    /// program of about as many lines. Blocks that insert each other make
    /// copies by the power of their nesting from a few bytes of file; the
    /// drawing's memory and time stay within this many copied vertices.
    static constexpr long long insertVertexLimit = 2000000;
    /// At most this many block items (paths and INSERTs) are expanded by
    /// INSERTs in one drawing: blocks that insert each other multiply the
    /// work without making a single vertex.
    static constexpr long long insertItemLimit = 20000000;

    using Progress = void (*)(double fraction);

    Dxf2GCode();
    ~Dxf2GCode() override;

    /// Reads the whole drawing from memory. `progress` (may be null) is
    /// called at most every 100 ms with the part read.
    void Read(const char* data, size_t size, Progress progress);
    /// The same for a file, read a piece at a time; false when it cannot be
    /// opened or reading it broke off.
    bool ReadFile(const juce::File& file, Progress progress, std::string* why = nullptr);
    /// Writes the program (see CadProgram::Write) with the reading notes.
    void Convert(const ImportCADOptions& o, ImportLineSink& out);

    GCodeImportWriter& Writer() { return writer; }
    const juce::StringArray& Notes() const { return notes; }
    void AddNote(const juce::String& text);
    /// Text from the file for a note: printable ASCII, the rest "?".
    static juce::String Printable(const std::string& s);

    // ---- dxflib callbacks
    void addLayer(const DL_LayerData&) override {}
    void addText(const DL_TextData&) override {}
    void addMText(const DL_MTextData&) override {}
    void addMTextChunk(const std::string&) override {}
    void addComment(const std::string&) override {}
    void addBlock(const DL_BlockData& data) override;
    void endBlock() override;
    void addPoint(const DL_PointData& data) override;
    void addLine(const DL_LineData& data) override;
    void addArc(const DL_ArcData& data) override;
    void addCircle(const DL_CircleData& data) override;
    void addEllipse(const DL_EllipseData& data) override;
    void addPolyline(const DL_PolylineData& data) override;
    void addVertex(const DL_VertexData& data) override;
    void addSpline(const DL_SplineData& data) override;
    void addControlPoint(const DL_ControlPointData& data) override;
    void addFitPoint(const DL_FitPointData& data) override;
    void addKnot(const DL_KnotData& data) override;
    void addInsert(const DL_InsertData& data) override;
    void endEntity() override;

private:
    // reading
    class GroupFeed;
    class LineSource;
    void ReadLines(LineSource& lines, Progress progress);
    void FinishPlain();
    static double PlainReal(DL_Dxf& dxf, const std::string& text);
    static int PlainInt(const std::string& text);
    bool PositiveRadius(const char* kind, double radius);
    bool Usable(const char* kind, std::initializer_list<int> required, std::initializer_list<double> values);
    void BeginEntity(const std::string& type, long line);
    /// Whether the entity dxflib completes now is left out: it belongs to
    /// paper space (counted), or to a block whose header was unusable.
    bool LeftOut();
    // paths
    /// A new path; `vertices` (when known) is room made for them.
    ImportPath* NewPath(int vertices = 0);
    ImportLayer* EntityLayer();
    /// The block being defined (made when its header was lost); marked as
    /// changed, for the caller changes it.
    DxfBlock& BlockBeingDefined();
    bool MirroredOCS();
    void EndPolyline();
    void EndSpline();
    /// The spline read: sampled into the current path, or noted as skipped.
    void SampleSpline();
    // blocks
    void CopyBlock(const DxfInsert& ins, ImportLayer& layer, std::vector<const DxfInsert*>& chain, int depth);
    /// What expanding a block at a depth makes, counted without expanding.
    struct InsertCount
    {
        long long items = 0;       // block items met (at most insertItemLimit + 1)
        bool paths = false;        // a path among them
        std::string deepBlock;     // the first block met nested too deep; empty: none
        std::string missingBlock;  // the first undefined block met; empty: none
    };
    /// Counts `ins` instead of expanding it when its expansion makes no path
    /// and stays within the item limit: true when so (or when there is no
    /// such block), with the counters and notes as the expansion leaves them.
    bool CountInsteadOfCopy(const DxfInsert& ins, int depth);
    const InsertCount& Count(const DxfBlock& b, int depth);
    /// Whether a block reaches a block that inserts itself (through others).
    bool ReachesCycle(const DxfBlock& b);
    void BlocksChanged() { ++blocksGeneration; }
    /// One more item made by INSERTs (`path`: the path copied, null for an
    /// insert); false (noted) once a limit is reached or a stop was asked.
    bool CountItem(const ImportPath* path);
    /// An INSERT of a block the drawing does not define: noted once per name.
    void NoteMissingBlock(const std::string& name);
    void PlaceCopy(ImportPath& copy, const std::vector<const DxfInsert*>& chain);

    GCodeImportWriter writer;
    ImportLayer* lastLayer = nullptr;
    std::string lastLayerName;
    /// The writer's layer of each layer name met (the layers stay where they are).
    std::unordered_map<std::string, ImportLayer*> layerOfName;
    juce::StringArray notes;
    int droppedNotes = 0;
    /// Points the sampled curves may still take, and whether a curve got
    /// fewer than its tolerance asked for (noted once, at the first).
    long long samplesLeft = sampleBudget;
    bool coarseCurves = false;
    /// How many points a sampled curve gets of the `wanted` (at most
    /// sampleLimit): within what is left, but never fewer than `least`.
    long SampleCount(long wanted, long least);

    std::string blockName;
    /// The block being defined belongs to paper space.
    bool paperBlock = false;
    /// The block being defined has a value that is no number: its entities
    /// are left out (noted once, with the block).
    bool brokenBlock = false;
    /// Entities of paper space left out.
    long long paperEntities = 0;
    /// Model-space entities of the kinds nothing is made of (text,
    /// dimensions, hatches, ...): each kind with its count, in the order
    /// first met.
    using KindCounts = std::vector<std::pair<std::string, long long>>;
    KindCounts ignoredKinds;
    /// `n` more of `kind` (counts stop at a bound: they are only said).
    static void AddKind(KindCounts& to, const std::string& kind, double n);
    /// The ignored entities one copy of `b` inserted at `depth` holds, its
    /// nested inserts counted as CopyBlock expands them. For a block that
    /// reaches no cycle; memoised while no block changes.
    const KindCounts& IgnoredIn(const DxfBlock& b, int depth);
    std::map<std::pair<const DxfBlock*, int>, KindCounts> ignoredCounts;
    /// An entity of such a kind was read whole: counted where it was drawn.
    void IgnoredEntity(const std::string& type, bool inPaperSpace);
    /// What the ignored kinds come to, for the program and the window;
    /// empty when there were none.
    juce::String IgnoredNote() const;
    std::unordered_map<std::string, std::unique_ptr<DxfBlock>> blocks;
    long long insertVertices = 0;
    long long insertItems = 0;
    /// Set once a limit was reached or a stop was asked: no INSERT expands
    /// any more.
    bool insertsEnded = false;
    /// A cyclic INSERT and one nested too deep are each noted once.
    bool insertCycleNoted = false;
    bool insertDepthNoted = false;
    std::set<std::string> missingBlocks;
    /// The counts and cycles known, valid while no block changes.
    long long blocksGeneration = 0, countedGeneration = -1;
    std::map<std::pair<const DxfBlock*, int>, InsertCount> insertCounts;
    std::unordered_map<const DxfBlock*, bool> cyclic;

    // the entity dxflib completes at the next 0 group: its type, line and
    // codes, and whether one of its real values was no number (dropped: read
    // in part, or as its default, it would be another shape)
    std::string entityType, lastType;
    long entityLine = 0, lastLine = 0;
    std::bitset<1072> entityCodes, lastCodes;
    bool entityBad = false, lastBad = false;

    // the plain entity being read here: its kind, values by slot, layer and
    // its groups as dxflib would have read them
    int plainKind = 0;
    unsigned plainHas = 0;
    double plainValues[12] = {};
    bool plainHasLayer = false;
    bool plainPaper = false;
    std::string plainLayer;
    std::string plainText;
    int plainGroups = 0;

    bool inPolyline = false;
    int polylineFlags = 0;
    bool polylineMirrored = false;
    ImportPath* current = nullptr;

    /// A value a drawing may hold: finite and within the coordinate limit.
    static bool InRange(double v) { return std::isfinite(v) && std::fabs(v) <= coordinateLimit; }

    bool inSpline = false;
    bool splinePaper = false;
    bool splineUsable = true;
    int splineFlags = 0;
    double splineDegree = 0;
    int knotCount = 0, controlCount = 0, fitCount = 0;
    std::vector<double> knots;
    std::vector<SplineEval::ControlPoint> controls;
    std::vector<Point3> fits;
    /// The end tangents the file gives (groups 12/22/32 and 13/23/33).
    bool hasStartTangent = false, hasEndTangent = false;
    Point3 startTangent{}, endTangent{};
};
