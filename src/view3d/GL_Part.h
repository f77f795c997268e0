#pragma once
// One drawable vertex array handed to OpenGL once and drawn every frame: in
// buffer objects when the context has them, else in a compiled display list.
// A part made with a null extension table is inert: no GL object, never drawn,
// nothing to release.
//
// Threads: render thread only, with the owning context current. The names it
// holds belong to that context; the owner releases the part before the
// context goes.
#include "view3d/GL_Extensions.h"
#include "view3d/LineVertex.h"
#include "view3d/MeshVertex.h"
#include <cstdint>

struct GL_Part
{
    const GL_Extensions* extensions = nullptr;
    bool useBuffers = false;
    int mode = 0;
    unsigned int vertexBuffer = 0;
    int vertexCount = 0;
    unsigned int indexBuffer = 0;
    int indexCount = 0;
    unsigned int displayList = 0;

    /// Emits one vertex of the part's kind between glBegin and glEnd.
    using EmitFn = void (*)(const void* vertex);

    /// A new part from `vertexCount` vertices of `stride` bytes and optional
    /// int32 indices. The data is copied into GL; the caller keeps ownership.
    static GL_Part* CreateRaw(const GL_Extensions* e, int mode, const void* vertices, int vertexCount, int stride,
                              const int32_t* indices, int indexCount, unsigned int usage, EmitFn emit);

    static GL_Part* CreateLines(const GL_Extensions* e, int mode, const LineVertex* vertices, int vertexCount,
                                const int32_t* indices, int indexCount, unsigned int usage);
    static GL_Part* CreateMesh(const GL_Extensions* e, int mode, const MeshVertex* vertices, int vertexCount,
                               const int32_t* indices, int indexCount, unsigned int usage);

    /// Frees the buffers or the display list (nothing for an inert part).
    void Release();
    /// The per-part draw: bind, set the client arrays with `setArrays`, draw
    /// elements or arrays; or call the display list. Inert parts draw nothing.
    void Draw(void (*setArrays)()) const;
};
