#pragma once
// The regions a move record is travelled in: the value of Interpolator_v1's
// `region` and of the region a motor-window point belongs to. A move is cut
// at the ends of its groups' entry blend parts and at the starts of their
// exit blend parts (`regionEnd` holds the seven ends as fractions of the
// path), so each region has one set of speed and acceleration limits. Plain
// int constants, because `region` is an int that plug-ins read.
namespace Region
{
enum Value : int
{
    First = 0,      ///< the first of the three entry regions
    EntryLast = 2,  ///< the last entry region: the groups' entry parts end here
    Segment = 3,    ///< the main segment between the entry and the exit parts
    Last = 6,       ///< the last exit region, ending on the move's end point
    Done = 7,       ///< past the move's end: the next record comes next
};

/// Regions of a move.
constexpr int Count = 7;
}
