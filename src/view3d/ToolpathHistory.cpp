/*
 * Stores positions in a ring and replays them as three display lists, one per axis group. Writers
 * set the dirty flag; Draw takes it, copies the ring with GetStrip and compiles the lists again,
 * otherwise it just calls the ones it has.
 */
#include "view3d/ToolpathHistory.h"
#include "core/SettingsData.h"
#include <juce_opengl/juce_opengl.h>
#include <new>

using namespace juce::gl;

ToolpathHistory::ToolpathHistory(juce::Colour c)
    : colour{ c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha() }
{
    Reset(defaultCapacity);
    // Reset marks the ring as changed, but an empty one needs no lists yet.
    dirty = false;
}

ToolpathHistory::~ToolpathHistory()
{
    const juce::ScopedWriteLock w(lock);
    slots.clear();
}

void ToolpathHistory::Reset(int n)
{
    const juce::ScopedWriteLock w(lock);
    dirty = true;
    slots.clear();
    // Asks for the old memory to be released before the new ring is requested, so that both need
    // not fit at once.
    slots.shrink_to_fit();
    filled = 0;
    capacity = n < 0 ? 0 : n;
    for (;;)
    {
        try
        {
            slots.resize((size_t) capacity);
            break;
        }
        catch (const std::bad_alloc&)
        {
            if (capacity < 4)
            {
                capacity = 0;
                break;
            }
            // From 10 slots the attempts go 10, 5, 2 and then none.
            capacity /= 2;
        }
    }
    // A ring that shrank must not keep a write position outside itself.
    if (writeIndex >= capacity) writeIndex = 0;
}

void ToolpathHistory::Clear()
{
    // A ring that was halved for lack of memory keeps its smaller size here.
    Reset(capacity);
}

void ToolpathHistory::AddPoint(const AxisVec& p)
{
    if (capacity == 0) return;
    const SettingsData& s = SettingsDataInstance;
    Point point;
    // The origins are fixed into the point now, so changing them later does not move the stored
    // trail.
    for (int i = 0; i < 9; ++i) point[(size_t) i] = float(p.axis[i] + s.displayAxisOrigin[i]);
    const juce::ScopedWriteLock w(lock);
    dirty = true;
    // The slots were made whole by Reset: a point is copied into its place,
    // so the trail's memory stays what it was at the start of a long run.
    slots[(size_t) writeIndex] = point;
    writeIndex = writeIndex + 1 >= capacity ? 0 : writeIndex + 1;
    if (filled < capacity) ++filled;
}

std::vector<ToolpathHistory::Point> ToolpathHistory::GetStrip() const
{
    const juce::ScopedReadLock r(lock);
    std::vector<Point> out;
    out.reserve((size_t) filled);
    for (int n = 0, i = writeIndex; n < filled; ++n)
    {
        // writeIndex is the next slot to fill, so step back before reading. With 4 slots and 5
        // points added from slot 0, it is 1 and the order is slots 0, 3, 2, 1.
        i = i == 0 ? capacity - 1 : i - 1;
        out.push_back(slots[(size_t) i]);
    }
    return out;
}

void ToolpathHistory::SetColour(juce::Colour c)
{
    colour[0] = c.getFloatRed();
    colour[1] = c.getFloatGreen();
    colour[2] = c.getFloatBlue();
    colour[3] = c.getFloatAlpha();
    // The colour is compiled into the lists, so they must be rebuilt to show it.
    dirty = true;
}

void ToolpathHistory::ReleaseGL()
{
    for (unsigned int& list : displayLists)
        if (list != 0)
        {
            glDeleteLists(list, 1);
            list = 0;
        }
    dirty = true;
}

void ToolpathHistory::Draw()
{
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    glLineWidth(1.0f);
    glPushMatrix();
    // The flag is cleared before the copy, so a point added meanwhile sets it again for the next
    // frame.
    if (dirty.exchange(false))
    {
        // Reset changes the ring's size on the message thread under the write lock.
        int size = 0;
        {
            const juce::ScopedReadLock r(lock);
            size = capacity;
        }
        if (size > 0)
        {
            const std::vector<Point> strip = GetStrip();
            for (int g = 0; g < 3; ++g)
            {
                if (displayLists[g] == 0) displayLists[g] = glGenLists(1);
                glNewList(displayLists[g], GL_COMPILE);
                glBegin(GL_LINE_STRIP);
                glColor4fv(colour);
                for (const Point& p : strip) glVertex3fv(p.data() + 3 * g);
                glEnd();
                glEndList();
            }
        }
    }
    for (unsigned int list : displayLists)
        if (list > 0) glCallList(list);
    glPopMatrix();
}
