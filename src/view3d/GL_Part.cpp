/*
 * Turns a vertex array into GL objects once and replays them at each draw. CreateRaw takes one of
 * two routes, decided by the extension table: buffer objects filled from the raw bytes, or a
 * display list compiled by calling the emit function per vertex. The choice is kept in useBuffers,
 * which Release and Draw follow later. CreateLines and CreateMesh add only the stride and the emit
 * function of their vertex type.
 */
#include "view3d/GL_Part.h"

using namespace juce::gl;

// The caller owns the returned part, which is a valid object even for a null table. A negative
// vertex count becomes 0, and indices count only if both the pointer and the number are given, so
// later code can test indexCount alone.
GL_Part* GL_Part::CreateRaw(const GL_Extensions* e, int mode, const void* vertices, int vertexCount, int stride,
                            const int32_t* indices, int indexCount, unsigned int usage, EmitFn emit)
{
    auto* p = new GL_Part();
    p->extensions = e;
    p->mode = mode;
    p->vertexCount = vertexCount < 0 ? 0 : vertexCount;
    p->indexCount = (indices != nullptr && indexCount > 0) ? indexCount : 0;
    if (e == nullptr)
        return p;
    p->useBuffers = e->HasBindBuffer();
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    if (p->useBuffers)
    {
        // A part without vertices owns no buffer: nothing to draw or to free.
        if (p->vertexCount > 0)
        {
            e->glGenBuffers(1, &p->vertexBuffer);
            e->glBindBuffer(GL_ARRAY_BUFFER, p->vertexBuffer);
            // The cast comes before the product, so the size is computed in pointer width: 32768
            // vertices of 48 bytes make 1572864 bytes.
            e->glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) p->vertexCount * stride, vertices, usage);
        }
        if (p->indexCount > 0)
        {
            e->glGenBuffers(1, &p->indexBuffer);
            e->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p->indexBuffer);
            e->glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) p->indexCount * 4, indices, usage);
        }
        return p;
    }
    p->displayList = glGenLists(1);
    glNewList(p->displayList, GL_COMPILE);
    glBegin((GLenum) mode);
    if (p->indexCount > 0)
    {
        // An index outside the array is skipped, since emit would read foreign memory: with 4
        // vertices, -1 and 4 emit nothing.
        for (int i = 0; i < p->indexCount; ++i)
            if (indices[i] >= 0 && indices[i] < p->vertexCount)
                emit(bytes + (size_t) indices[i] * (size_t) stride);
    }
    else
    {
        for (int i = 0; i < p->vertexCount; ++i)
            emit(bytes + (size_t) i * (size_t) stride);
    }
    glEnd();
    glEndList();
    return p;
}

GL_Part* GL_Part::CreateLines(const GL_Extensions* e, int mode, const LineVertex* vertices, int vertexCount,
                              const int32_t* indices, int indexCount, unsigned int usage)
{
    return CreateRaw(e, mode, vertices, vertexCount, (int) sizeof(LineVertex), indices, indexCount, usage,
                     [](const void* v) { static_cast<const LineVertex*>(v)->Emit(); });
}

GL_Part* GL_Part::CreateMesh(const GL_Extensions* e, int mode, const MeshVertex* vertices, int vertexCount,
                             const int32_t* indices, int indexCount, unsigned int usage)
{
    return CreateRaw(e, mode, vertices, vertexCount, (int) sizeof(MeshVertex), indices, indexCount, usage,
                     [](const void* v) { static_cast<const MeshVertex*>(v)->Emit(); });
}

// Names and counts are zeroed after the delete, so a second call deletes nothing and a later Draw
// finds nothing to draw.
void GL_Part::Release()
{
    if (extensions == nullptr)
        return;
    if (useBuffers)
    {
        if (vertexBuffer != 0)
            extensions->glDeleteBuffers(1, &vertexBuffer);
        if (indexBuffer != 0)
            extensions->glDeleteBuffers(1, &indexBuffer);
        vertexBuffer = indexBuffer = 0;
        vertexCount = indexCount = 0;
    }
    if (displayList != 0)
        glDeleteLists(displayList, 1);
    displayList = 0;
}

void GL_Part::Draw(void (*setArrays)()) const
{
    if (extensions == nullptr)
        return;
    if (useBuffers)
    {
        if (vertexCount <= 0)
            return;
        // The bind must precede setArrays: client array pointers are taken as offsets into the
        // buffer bound at that moment.
        extensions->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        if (indexCount > 0)
            extensions->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        setArrays();
        // With an element buffer bound, the null pointer means offset 0 in that buffer.
        if (indexCount > 0)
            glDrawElements((GLenum) mode, indexCount, GL_UNSIGNED_INT, nullptr);
        else
            glDrawArrays((GLenum) mode, 0, vertexCount);
        // Later client-array users (immediate draws, other parts) must not
        // read from this part's element buffer.
        if (indexCount > 0)
            extensions->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return;
    }
    if (displayList != 0)
        glCallList(displayList);
}
