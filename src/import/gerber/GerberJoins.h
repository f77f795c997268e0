#pragma once
// Where the isolation leaves copper joined: pieces of the copper (an outline
// with its holes) that, grown by the tool's radius as the isolation grows
// them, meet another piece. The isolation then goes round both, and the
// milled board keeps them connected: the tool does not pass between them.
//
// A point lies in as many pieces' growths as the winding number of all the
// grown outlines and shrunk holes says (a piece's holes lie inside its own
// outline), so where that number is 2 or more two pieces meet: no piece need
// be told from another. The count runs group by group where gaps lie
// between them (GerberBoxes), as growing does.
//
// Pure functions; used on the import thread.
#include "clipper.hpp"
#include <vector>

namespace GerberJoins
{
/// Millimetres, in the file's coordinates.
struct Place
{
    double x, y;
};

/// Whether `grown` (the united copper grown by the tool's radius) holds
/// fewer pieces than `copper`: then some pieces met.
bool AnyMet(const ClipperLib::Paths& copper, const ClipperLib::Paths& grown);
/// Each region where two pieces of the united copper meet once grown by
/// `radius` (millimetres): a point of it near its middle, sorted by x, then
/// y. False when the polygon library refuses.
bool Find(const ClipperLib::Paths& copper, double radius, std::vector<Place>& places);
}
