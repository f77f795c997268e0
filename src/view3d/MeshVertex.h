#pragma once
// A point of a lit surface: position and normal, three floats each.

#pragma pack(push, 1)
struct MeshVertex
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};

    MeshVertex() = default;
    MeshVertex(float x, float y, float z) : position{x, y, z} {}
    MeshVertex(float x, float y, float z, float nx, float ny, float nz) : position{x, y, z}, normal{nx, ny, nz} {}

    /// glNormal3fv + glVertex3fv; between glBegin and glEnd.
    void Emit() const;
    /// Client arrays for a bound vertex buffer of MeshVertex starting at offset 0.
    static void SetArrays();
};
#pragma pack(pop)
static_assert(sizeof(MeshVertex) == 24, "MeshVertex is handed to GL with stride 24");
