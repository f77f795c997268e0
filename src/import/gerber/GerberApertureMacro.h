#pragma once
// An aperture macro: a template (name and body, read by AM) and, once an AD
// names it with its parameters, an instance whose polygons are the evaluated
// primitives. Each polygon's points carry its exposure in z: +1 adds copper,
// -1 cuts it away; the flash combines them in order.
//
// Field expressions go through the program's expression evaluator with "x"
// (or "X") read as multiplication and $n as parameter n. An expression that fails, a
// parameter that was never given and a value that is not finite all fail the
// macro: the AD reports it and defines no aperture.
//
// Owned by the reader's lists; used on the import thread only.
#include "import/gerber/GerberAperture.h"
#include <optional>
#include <string>

class GerberApertureMacro final : public GerberAperture
{
public:
    /// Variable numbers, moiré rings and primitive vertex counts beyond these
    /// fail the macro: a damaged file must not buy unbounded work.
    static constexpr int maxParameter = 1000;
    static constexpr int maxRings = 100;
    static constexpr int maxVertices = 1000;

    GerberApertureMacro(const std::string& macroName, const std::string& macroBody) : name(macroName), body(macroBody) {}

    int GetType() const override { return typeMacro; }
    void GetOutline(GerberPointList&) const override {}
    void GetHoleOutline(GerberPointList&) const override {}
    bool GetTrackOutline(GerberPointList&) const override { return false; }

    /// A new instance of the template, without polygons.
    GerberApertureMacro* Clone() const { return new GerberApertureMacro(name, body); }
    /// Builds the polygons from the body with the parameters ("X"-separated
    /// values); sizes of an inch file are converted. Circles that add copper
    /// lie around their circle, those that take it away within theirs, with
    /// points enough for `reach`. False when the macro fails.
    bool Evaluate(const std::string& parameters, bool metric);

    const std::string& Name() const { return name; }
    const std::vector<GerberPointList>& Polygons() const { return polygons; }

    /// One field: a plain number, or an expression over the parameters.
    /// Empty when it cannot be evaluated.
    static std::optional<double> FieldValue(const std::string& field, const std::vector<std::optional<double>>& params);
    static bool IsPlainNumber(const std::string& text);

private:
    bool Statement(const std::string& statement, std::vector<std::optional<double>>& params, bool metric);
    bool Primitive(int code, const std::vector<double>& f, bool metric);
    void Moire(const std::vector<double>& f, double scale);
    void Thermal(const std::vector<double>& f, double scale);
    void Add(GerberPointList&& polygon) { polygons.push_back(std::move(polygon)); }
    /// A circle of the exposure (+1 adds copper, -1 takes it away).
    void Circle(double diameter, double cx, double cy, double exposure);

    std::string name;
    std::string body;
    std::vector<GerberPointList> polygons;
};
