// What a finished build does before it publishes: the path gets its colours
// (by move kind, deeper feed points more transparent) and every program line
// gets its vertex ranges in path order, lines without motion those of the
// motion line before them.
#include "preview/GCode_Loader.h"
#include "interpreter/store/LineListCls.h"
#include "core/SettingsData.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/// A line without motion of its own shows at most this many ranges of the
/// motion line before it: enough to tell "one visit" from "several", without
/// copying the whole list of a line visited thousands of times onto every
/// comment line after it.
constexpr int copiedRangesPerLine = 2;

/// 0xAARRGGBB setting -> bytes red, green, blue, alpha in memory order.
int32_t ToMemoryRGBA(uint32_t argb, int alpha)
{
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return static_cast<int32_t>(static_cast<uint32_t>(alpha) << 24 | b << 16 | g << 8 | r);
}

uint32_t KindColour(const SettingsData& s, int kind, bool& depthAlpha)
{
    depthAlpha = kind >= 3 && kind <= 6;
    switch (kind)
    {
        case 2: return s.color3DToolpathTraverse;
        case 3: return s.color3DToolpathLine;
        case 4: return s.color3DToolpathArc;
        case 5: return s.color3DToolpathSync;
        case 6: return s.color3DToolpathProbe;
        default: return 0xFFFFFFFFu;
    }
}

/// Reverses a list built newest first; returns the new head.
LineVertexRange* Reverse(LineVertexRange* head)
{
    LineVertexRange* done = nullptr;
    while (head != nullptr)
    {
        LineVertexRange* next = head->next;
        head->next = done;
        done = head;
        head = next;
    }
    return done;
}
}

bool GCode_Loader::ColourVertices()
{
    const SettingsData& s = SettingsDataInstance;
    // The depth range as published: an unset extent reads 0. Copies, as the
    // vertex thread colours before the builder thread zeroes the extents.
    AxisVec lo = acc.feedPlaneMin, hi = acc.feedPlaneMax;
    const double zMin = lo.ZeroHuge().Z(), zMax = hi.ZeroHuge().Z();
    const double depth = zMax - zMin;
    const double minAlpha = s.color3DAlpha;
    // The colour depends on the kind and the depth alone, and along a path
    // both mostly stay as they were: the last pair's colour is kept, so the
    // arithmetic runs only where one of them changes (depth compared bit for
    // bit, so any value it is computed for gets the same colour again).
    int32_t knownKind = 0;
    uint32_t knownZ = 0;
    int32_t knownColour = 0;
    bool known = false;
    for (int c = 0; c < building.GetChunkCount(); ++c)
    {
        if (threadShouldExit()) return false;
        int n = 0;
        PreviewVertex* chunk = building.GetChunk(c, n);
        for (int i = 0; i < n; ++i)
        {
            PreviewVertex& v = chunk[i];
            uint32_t zBits;
            std::memcpy(&zBits, &v.z, 4);
            if (known && v.kind == knownKind && zBits == knownZ)
            {
                v.kind = knownColour;
                continue;
            }
            knownKind = v.kind;
            knownZ = zBits;
            known = true;
            bool depthAlpha = false;
            const uint32_t colour = KindColour(s, v.kind, depthAlpha);
            int alpha = 255;
            if (v.kind < 2 || v.kind > 6) alpha = 255;
            else if (depthAlpha && depth > 0.0)
            {
                const double z = std::clamp(static_cast<double>(v.z) - s.displayAxisOrigin[2], zMin, zMax);
                const double a = (minAlpha + (z - zMin) / depth * (1.0 - minAlpha)) * 255.0;
                alpha = std::clamp(static_cast<int>(a), 0, 255);
            }
            knownColour = ToMemoryRGBA(colour, alpha);
            v.kind = knownColour;
        }
    }
    return true;
}

bool GCode_Loader::FillLinesWithoutRanges(int lineCount)
{
    const LineVertexRange* remembered = nullptr;
    const bool limited = acc.limitLine >= 0;
    for (int r = 0; r < lineCount; ++r)
    {
        if ((r & 0xFFF) == 0 && threadShouldExit()) return false;
        LineRecord* rec = runProgram->GetLine(r);
        if (rec == nullptr) break;
        if (rec->attachment != nullptr)
        {
            rec->attachment = Reverse(rec->attachment);
            remembered = rec->attachment;
            continue;
        }
        if (remembered == nullptr || (limited && r >= acc.limitLine)) continue;
        LineVertexRange** tail = &rec->attachment;
        int copied = 0;
        for (const LineVertexRange* q = remembered; q != nullptr && copied < copiedRangesPerLine; q = q->next)
        {
            if (q->vertexCount <= 0) continue;
            *tail = runProgram->NewRange(q->firstVertex, q->vertexCount);
            if (*tail == nullptr)
            {
                const std::lock_guard<std::mutex> g(totalsLock);
                errorText = "Out of memory";
                return false;
            }
            tail = &(*tail)->next;
            ++copied;
        }
    }
    return true;
}
