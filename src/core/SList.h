#pragma once
// Singly linked list of data pointers, allocated with the C allocator. A list
// is the pointer to its first node, null when empty. FreeAll releases every
// node and the data each node points to (with free), so data handed to a list
// that is freed with FreeAll must come from malloc.
// No locks: a list belongs to one thread at a time.

struct SList
{
    void* data;
    SList* next;

    /// Number of nodes (0 for null).
    static unsigned Count(const SList* first);
    /// Links a new node {data, null} after the last node (or makes it the first).
    /// False, with the list unchanged, when no memory is left.
    static bool Append(SList** list, void* data);
    /// Makes a new node {data, old first} the first node. False, with the list
    /// unchanged, when no memory is left.
    static bool Push(SList** list, void* data);
    /// Releases every node and its data (when not null); the list becomes null.
    static void FreeAll(SList** list);
    /// The last node of the list starting at `first`; null for an empty list.
    static SList* Last(SList* first);
    /// A new node {data, first}: the front of a list that goes on with `first`.
    /// Null when no memory is left.
    static SList* MakeFront(SList* first, void* data);
    /// Links a new node {data, node's old next} after `node` and answers it.
    /// Null, with the list unchanged, for a null node or when no memory is left.
    static SList* InsertAfter(SList* node, void* data);
};
