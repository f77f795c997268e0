#include "import/drill/NCDrill2GCode.h"
#include "core/FileUtil.h"
#include "core/Units.h"
#include "import/GCodeImportWriter.h"
#include "import/ImportNumber.h"
#include "import/ImportInstances.h"
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace
{
std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

bool NumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }

juce::String LayerName(int tool) { return "Tool: " + juce::String(tool); }

/// Whether `s`, ended in `line` at `end`, is one number as written.
bool WholeNumber(const std::string& s, const std::string& line, size_t end)
{
    return ImportNumber::Plain(s) && !ImportNumber::ExponentFollows(line, end);
}

/// The number after the letter at `at` (empty when there is none); `rest` set
/// when something other than the next coordinate follows it (a slot's G85
/// and its end point, a routing code); `broken` when it is not one number.
std::string AxisText(const std::string& line, size_t at, bool& rest, bool& broken)
{
    if (at == std::string::npos) return std::string();
    size_t e = at + 1;
    while (e < line.size() && NumberChar(line[e])) ++e;
    const size_t next = std::min(line.find('X', at + 1), line.find('Y', at + 1));
    if (e < line.size() && e != next) rest = true;
    std::string text = line.substr(at + 1, e - at - 1);
    if (!WholeNumber(text, line, e)) broken = true;
    return text;
}

/// The line's words from `at` on as the user can find them in the file,
/// cut short, bytes that are no plain text shown as "?".
std::string Shown(const std::string& line, size_t at)
{
    constexpr size_t shown = 40;
    std::string text;
    for (size_t k = at; k < line.size() && k < at + shown; ++k)
    {
        const unsigned char c = static_cast<unsigned char>(line[k]);
        text += c < 0x20 || c >= 0x7f ? '?' : static_cast<char>(c);
    }
    if (line.size() > at + shown) text += "...";
    return text;
}

/// Whether `line` is a statement of a Gerber drawing, which no drill file
/// holds: an extended command ("%FSLAX24Y24*%", "%ADD10C,0.1*%") or a block
/// ended by "*" after a D code ("X100Y200D01*", "D10*") or a comment ("G04 ...*").
/// A drill file's own "%" (the end of its header) stands alone.
bool GerberStatement(const std::string& line)
{
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t star = line.find('*');
    if (star == std::string::npos || line[0] == ';') return false;
    if (line[0] == '%') return line.size() > 2 && upper(line[1]) && upper(line[2]);
    if (line.rfind("G04", 0) == 0) return true;
    size_t k = star;
    while (k > 0 && digit(line[k - 1])) --k;
    return k < star && k > 0 && line[k - 1] == 'D';
}

void Post(double value)
{
    if (ConverterMessagesInstance != nullptr) ConverterMessagesInstance->Progress(value);
}
}

NCDrill2GCode::NCDrill2GCode(const ImportNCDrillOptions& options)
    : DetectOnly(false), Metric(options.Metric), KeepLeadingZeros(options.KeepLeadingZeros),
      KeepTrailingZeros(options.KeepTrailingZeros), IntegerDigits(options.IntegerDigits),
      DecimalDigits(options.DecimalDigits), o(options)
{
}

bool NCDrill2GCode::Convert(const ImportNCDrillOptions& record, ImportLineSink* out)
{
    juce::MemoryBlock data;
    const juce::File file(record.FileName);
    if (!FileUtil::IsRegularFile(file.getFullPathName().toStdString()) || !file.loadFileAsData(data)) return false;
    const bool converted = ConvertText(record.FileName.toStdString(), static_cast<const char*>(data.getData()), data.getSize(), out);
    return converted && !(externalStop != nullptr && externalStop->load());
}

void NCDrill2GCode::DetectFormat(ImportNCDrillOptions& r)
{
    NCDrill2GCode reader;
    reader.SetDetectOnly(true);
    // An unreadable file keeps the stored format: nothing was detected.
    if (!reader.Convert(r)) return;
    r.Metric = reader.IsMetric();
    r.KeepLeadingZeros = reader.GetKeepLeadingZeros();
    r.KeepTrailingZeros = reader.GetKeepTrailingZeros();
    r.IntegerDigits = reader.GetIntegerDigits();
    r.DecimalDigits = reader.GetDecimalDigits();
}

bool NCDrill2GCode::ConvertText(const std::string& fileName, const char* text, size_t size, ImportLineSink* out)
{
    GCodeImportWriter writer;
    writer.SetOutput(DetectOnly ? nullptr : out);
    Detection d;
    tool = 0;
    currentX = currentY = 0;
    drilled = false;
    repeatsLeft = maxRepeat;
    warnings.clear();
    failure.clear();
    juce::uint32 last = juce::Time::getMillisecondCounter();
    size_t start = 0;
    int number = 0;
    // Whole lines, however long: a file written without line breaks reads whole.
    while (start < size)
    {
        if (externalStop != nullptr && externalStop->load()) return false;
        const void* lf = std::memchr(text + start, '\n', size - start);
        const size_t end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text) : size;
        const std::string line = Trim(std::string(text + start, end - start));
        ++number;
        start = end + 1;
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        if (now - last > 100)
        {
            Post(static_cast<double>(start) / static_cast<double>(size));
            last = now;
        }
        // Read as drill data, a drawing's stroke points would be drilled
        // as holes: the file is refused before anything is written.
        if (!DetectOnly && !line.empty() && GerberStatement(line))
        {
            failure = "The file is a Gerber drawing, not a drill file (line " + std::to_string(number) + ": "
                    + Shown(line, 0) + "): nothing was drilled. Import it as a Gerber file.";
            Post(0);
            return false;
        }
        if (line.empty() || line[0] == '%') continue;
        if (DetectOnly && Header(line, d)) continue;
        Body(line, number, d, DetectOnly ? nullptr : &writer);
    }
    bool written = true;
    if (DetectOnly) EndDetection(d);
    else written = EndImport(writer, fileName);
    Post(0);
    return written && !(externalStop != nullptr && externalStop->load());
}

void NCDrill2GCode::Body(const std::string& line, int number, Detection& d, GCodeImportWriter* w)
{
    if (line[0] == 'M') return;
    if (line[0] == 'T') Tool(line, number, d, w);
    else if (line[0] == 'X' || line[0] == 'Y') Hole(line, number, d, w);
    else if (line[0] == 'R' && w != nullptr) Repeat(line, number, *w);
}

void NCDrill2GCode::Tool(const std::string& line, int number, Detection& d, GCodeImportWriter* w)
{
    size_t k = 1;
    while (k < line.size() && ((line[k] >= '0' && line[k] <= '9') || line[k] == '.')) ++k;
    if (k == 1) return;
    // A tool number is a whole number up to maxTool: taken in part ("1" of
    // "T1.5") or, beyond, as tool 0, the holes would be drilled with another
    // tool. The line is named and its holes are left out.
    size_t digit = 1;
    while (digit < k && line[digit] == '0') ++digit;
    const std::string significant = line.substr(digit, k - digit);
    const bool whole = significant.find('.') == std::string::npos;
    const long n = whole && significant.size() <= 7 ? std::strtol(significant.c_str(), nullptr, 10) : maxTool + 1;
    if (!whole || n > maxTool)
    {
        tool = refusedTool;
        if (w != nullptr)
            warnings.push_back(std::string(whole ? ";ERROR: Tool number out of range, its holes skipped: "
                                                 : ";ERROR: Tool number that is not a whole number, its holes skipped: ")
                               + Shown(line, 0) + "; line:" + std::to_string(number));
        return;
    }
    tool = static_cast<int>(n);
    if (tool == 0) return;
    const size_t c = line.find('C', 1);
    if (c == std::string::npos)
    {
        if (w != nullptr && !w->HasLayer(LayerName(tool))) w->GetLayer(LayerName(tool))->SetTool(tool, 0);
        return;
    }
    std::string dia = line.substr(c + 1);
    size_t e = 0;
    while (e < dia.size() && ((dia[e] >= '0' && dia[e] <= '9') || dia[e] == '.')) ++e;
    if (!WholeNumber(dia.substr(0, e), dia, e))
    {
        // Drilled with a size read in part ("1" of "1e300") the holes would
        // be another size: the tool keeps no size, and the line is named.
        if (w != nullptr)
        {
            warnings.push_back(";ERROR: Tool size that is not a number: " + Shown(line, c) + "; line:" + std::to_string(number));
            if (!w->HasLayer(LayerName(tool))) w->GetLayer(LayerName(tool))->SetTool(tool, 0);
        }
        return;
    }
    dia.resize(e);
    const double value = std::strtod(dia.c_str(), nullptr);
    if (!(Units::FromShown(value, !Metric) <= maxLength))
    {
        if (w != nullptr)
        {
            warnings.push_back(";ERROR: Tool size out of range: " + Shown(line, c) + "; line:" + std::to_string(number));
            if (!w->HasLayer(LayerName(tool))) w->GetLayer(LayerName(tool))->SetTool(tool, 0);
        }
        return;
    }
    if (w != nullptr)
    {
        w->GetLayer(LayerName(tool))->SetTool(tool, Units::FromShown(value, !Metric));
        return;
    }
    // The sizes tell the units where the header does not; how many decimals
    // a size is written with says nothing about the coordinates.
    if (d.tools.size() < maxDetectedTools && std::isfinite(value)) d.tools.emplace_back(tool, value);
}

void NCDrill2GCode::Hole(const std::string& line, int number, Detection& d, GCodeImportWriter* w)
{
    const size_t ix = line.find('X'), iy = line.find('Y');
    bool rest = false, xBroken = false, yBroken = false;
    const std::string xs = AxisText(line, ix, rest, xBroken), ys = AxisText(line, iy, rest, yBroken);
    // A coordinate that is not one number is no position: the hole is
    // named and not drilled (nor taken into the detection).
    const bool broken = (ix != std::string::npos && xBroken) || (iy != std::string::npos && yBroken);
    if (w == nullptr)
    {
        if (!broken && (!xs.empty() || !ys.empty()) && d.holes.size() < maxDetectedHoles) d.holes.push_back({ xs, ys, tool });
        return;
    }
    if (broken)
    {
        warnings.push_back(";ERROR: Coordinate that is not a number: " + Shown(line, 0) + "; line:" + std::to_string(number));
        return;
    }
    if (xs.empty() && ys.empty()) return;
    if (rest) warnings.push_back(";Unsupported drill code, only the first position drilled; line:" + std::to_string(number));
    const bool plain = xs.find('.') != std::string::npos || ys.find('.') != std::string::npos;
    if (!xs.empty()) currentX = Coordinate(xs, plain);
    if (!ys.empty()) currentY = Coordinate(ys, plain);
    Drill(number, *w);
}

bool NCDrill2GCode::Drill(int number, GCodeImportWriter& w)
{
    // The tool's line said its holes are left out.
    if (tool == refusedTool) return true;
    const double k = Metric ? 1.0 : Units::MmPerInch;
    ImportLayer* layer = w.HasLayer(LayerName(tool)) ? w.GetLayer(LayerName(tool)) : nullptr;
    if (layer == nullptr)
    {
        layer = w.GetLayer(LayerName(tool));
        layer->SetTool(tool, 0);
    }
    const double hx = currentX * k, hy = currentY * k;
    // A value beyond any machine (a damaged or mis-detected file) is reported, not drilled.
    if (!(std::fabs(hx) < maxLength && std::fabs(hy) < maxLength))
    {
        warnings.push_back(";ERROR: Coordinate out of range; line:" + std::to_string(number));
        return false;
    }
    // Z 0 rather than unset: the ordering measures in three dimensions, and an
    // unset Z would leave every hole in file order instead of nearest first.
    // The drilling cycle takes its heights from the settings either way.
    layer->AddPath()->AddPoint(hx, hy, 0);
    drilled = true;
    return true;
}

void NCDrill2GCode::Repeat(const std::string& line, int number, GCodeImportWriter& w)
{
    size_t e = 1;
    while (e < line.size() && line[e] >= '0' && line[e] <= '9' && e < 12) ++e;
    const long count = e > 1 ? std::strtol(line.c_str() + 1, nullptr, 10) : 0;
    bool rest = false, xBroken = false, yBroken = false;
    const size_t ix = line.find('X'), iy = line.find('Y');
    const std::string xs = AxisText(line, ix, rest, xBroken), ys = AxisText(line, iy, rest, yBroken);
    const std::string where = "; line:" + std::to_string(number);
    if (!drilled)
    {
        warnings.push_back(";ERROR: Repeat without a hole before it, skipped" + where);
        return;
    }
    if (count < 1 || count > maxRepeat || (e < line.size() && line[e] >= '0' && line[e] <= '9'))
    {
        warnings.push_back(";ERROR: Repeat count out of range, skipped" + where);
        return;
    }
    if ((ix != std::string::npos && xBroken) || (iy != std::string::npos && yBroken))
    {
        warnings.push_back(";ERROR: Coordinate that is not a number: " + Shown(line, 0) + where);
        return;
    }
    if (rest || (xs.empty() && ys.empty()) || e >= line.size() || (line[e] != 'X' && line[e] != 'Y'))
    {
        warnings.push_back(";Unsupported drill code, skipped" + where);
        return;
    }
    if (count > repeatsLeft)
    {
        warnings.push_back(";ERROR: Repeats beyond " + std::to_string(maxRepeat) + " holes in all, skipped" + where);
        return;
    }
    repeatsLeft -= count;
    const bool plain = xs.find('.') != std::string::npos || ys.find('.') != std::string::npos;
    const double dx = xs.empty() ? 0.0 : Coordinate(xs, plain), dy = ys.empty() ? 0.0 : Coordinate(ys, plain);
    for (long n = 0; n < count; ++n)
    {
        currentX += dx;
        currentY += dy;
        if (!Drill(number, w)) return;
    }
}

double NCDrill2GCode::Coordinate(const std::string& s, bool plain) const
{
    return CoordinateValue(s, Format{ Metric, KeepLeadingZeros, KeepTrailingZeros, IntegerDigits, DecimalDigits }, plain);
}

double NCDrill2GCode::CoordinateValue(std::string s, const Format& f, bool plain)
{
    // A text with a decimal point states its value: no format applies to it.
    if (plain) return std::strtod(s.c_str(), nullptr);
    size_t sign = 0;
    while (sign < s.size() && (s[sign] == '+' || s[sign] == '-')) ++sign;
    int intDigits = f.intDigits, decDigits = f.decDigits;
    if (intDigits == 0 || decDigits == 0)
    {
        const int length = static_cast<int>(s.size() - sign);
        if (f.keepLeading)
        {
            intDigits = f.metric ? 4 : 2;
            decDigits = length - intDigits;
        }
        else
        {
            decDigits = f.metric ? 3 : 4;
            intDigits = length - decDigits;
        }
    }
    if (!f.keepTrailing)
        while (static_cast<int>(s.size() - sign) < intDigits + decDigits && s.size() < 64) s += '0';
    return std::strtod(s.c_str(), nullptr) / std::pow(10.0, decDigits);
}

bool NCDrill2GCode::EndImport(GCodeImportWriter& w, const std::string& fileName)
{
    Post(0.9);
    w.name = juce::String(fileName);
    w.ScriptEnabled = o.ScriptEnabled;
    w.Mode = 0;
    w.Plane = 0;
    w.AxesXYZ = true;
    w.AxesABC = w.AxesUVW = false;
    w.Scale = 1;
    w.FeedSpeed = o.FeedSpeed;
    w.PlungeSpeed = o.PlungeSpeed;
    w.SafeHeightEnabled = true;
    w.SafeHeight = o.SafeHeight;
    w.StartHeight = o.StartHeight;
    w.CutHeight = o.CutHeight;
    w.UseToolChange = o.UseToolChange;
    w.UseToolChangePause = false;
    w.UseSpindle = o.UseSpindle;
    w.SpindleSpeed = o.SpindleSpeed;
    w.UseFlood = o.UseFlood;
    w.UseMist = o.UseMist;
    w.BottomOff = w.TopOff = w.TopOn = w.BottomOn = ImportEventGroup();
    w.externalStop = externalStop;

    AxisVec min, max;
    min.SetHighest();
    max.SetLowest();
    w.ComputeExtents(min, max);
    double sizeX = o.PCBSizeX, sizeY = o.PCBSizeY;
    if (sizeX <= 0) sizeX = max.X() - min.X();
    if (sizeY <= 0) sizeY = max.Y() - min.Y();
    if (o.Mirror && w.GetElementCount() > 0) w.MirrorX(sizeX);
    w.OrderPaths(false);
    w.AddLine("%");
    for (const std::string& text : warnings) w.AddLine(text.c_str());
    if (w.GetElementCount() < 1)
    {
        w.AddLine("(no elements)");
        w.AddLine("%");
        return true;
    }
    w.AddLine(Metric ? ";  Units: Millimeters" : ";  Units: Inches");
    w.AddText(";  Format: %d : %d", IntegerDigits, DecimalDigits);
    w.EndLine();
    w.AddLine(KeepLeadingZeros ? ";  Keep Leading Zeros" : ";  Suppress Leading Zeros");
    w.AddLine(KeepTrailingZeros ? ";  Keep Trailing Zeros" : ";  Suppress Trailing Zeros");
    for (auto& entry : w.GetLayers())
    {
        const ImportLayer& layer = *entry.second;
        const double mm = layer.GetToolDiameter();
        // Holes of a tool the file gives no size for are drilled all the same;
        // the program says so instead of listing a size of 0.
        if (!(mm > 0)) w.AddText(";  Tool: %d; Dia: not given in the file", layer.GetTool());
        else if (w.UnitsInch) w.AddText(";  Tool: %d; Dia: %.3f%s (%.1f%s)", layer.GetTool(), Units::MmToInch(mm), "\"", mm, "mm");
        else w.AddText(";  Tool: %d; Dia: %.1f%s", layer.GetTool(), mm, "mm");
        w.EndLine();
    }
    w.Write();
    std::vector<juce::String> names;
    for (auto& entry : w.GetLayers()) names.push_back(entry.second->GetName());
    for (const juce::String& n : names) w.WriteDrillLayer(n);
    w.End();
    w.AddLine("%");
    // A failed hook ended the output at its error line.
    return !w.Failed();
}
