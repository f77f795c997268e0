#pragma once
// Readers of machine model files: ASCII OFF (triangles only) and binary STL.
// Both append the file's triangles to `facets` in file order and answer an
// empty text on success or the message of what was wrong; after a failure
// the list holds what was read so far and the caller discards it.
//
// Coordinates are taken as they stand: no units, scale or re-centring. A
// coordinate that is not a finite number, and (OFF) a face naming a vertex
// that does not exist, reject the file: a model must never put NaN or stray
// memory into the scene.
// Threads: no shared state; the scene calls them on the render thread.
#include "view3d/MeshFacet.h"
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace ModelFileReader
{
/// "Input file is not a valid" when the file cannot be opened; what it is
/// ("a FIFO, not a regular file") when it is no regular file, which is never
/// opened for reading.
std::string ReadOFF(const std::string& path, MeshFacetList& facets);
std::string ReadSTL(const std::string& path, MeshFacetList& facets);

/// The same over a text stream / bytes in memory.
std::string ReadOFFStream(std::istream& in, MeshFacetList& facets);
std::string ReadSTLBytes(const uint8_t* data, size_t size, MeshFacetList& facets);

/// OFF for ".off" (exact case), STL for every other file.
bool IsOFFPath(const std::string& path);
}
