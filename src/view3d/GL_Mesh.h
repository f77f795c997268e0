#pragma once
// Geometry collected before it becomes a GL_Part: vertices of one kind and
// int32 indices in drawing order. Short-lived; the builders empty it first.
#include <cstdint>
#include <vector>

template <class Vertex>
struct GL_Mesh
{
    std::vector<Vertex> vertices;
    std::vector<int32_t> indices;

    void Clear()
    {
        vertices.clear();
        indices.clear();
    }
};
