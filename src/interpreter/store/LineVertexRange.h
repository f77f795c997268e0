#pragma once
// The preview builder's per-line node: a range of path vertices. The builder
// hangs a singly linked list of these on each LineRecord of the program store;
// the nodes come from the store (LineListCls::NewRange), which owns them and
// frees them all together when it rebuilds its index or is cleared.

struct LineVertexRange
{
    int firstVertex = 0;
    int vertexCount = 0;
    LineVertexRange* next = nullptr;
};
