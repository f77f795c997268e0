// The threads beside the import thread: every job index is done once
// whatever the helpers, a failure comes back to the caller, and the room
// the helpers make of large pages keeps what the caller writes meanwhile.
#include "import/gerber/GerberPassCrew.h"
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

TEST(GerberPassCrew, EveryIndexRunsOnceWhateverTheHelpers)
{
    for (const size_t helpers : { 0, 1, 3 })
    {
        GerberPassCrew crew(helpers);
        EXPECT_EQ(crew.Helpers(), helpers);
        crew.Prepare(helpers, 0);   // too small to make room: nothing to do
        for (const size_t jobs : { 0, 1, 2, 17 })
        {
            std::vector<std::atomic<int>> done(jobs);
            crew.Run(jobs, [&](size_t k) { ++done[k]; });
            for (size_t k = 0; k < jobs; ++k) EXPECT_EQ(done[k].load(), 1) << helpers << " " << jobs << " " << k;
        }
    }
}

TEST(GerberPassCrew, AFailureReachesTheCallerAndTheCrewGoesOn)
{
    for (const size_t helpers : { 0, 2 })
    {
        GerberPassCrew crew(helpers);
        std::atomic<int> ran{ 0 };
        EXPECT_THROW(crew.Run(50,
                              [&](size_t k) {
                                  ++ran;
                                  if (k == 3) throw std::runtime_error("job");
                              }),
                     std::runtime_error);
        // Alone, the indices after the failure were skipped (with helpers
        // they may all have begun already).
        if (helpers == 0) EXPECT_EQ(ran.load(), 4);
        std::atomic<int> again{ 0 };
        crew.Run(8, [&](size_t) { ++again; });
        EXPECT_EQ(again.load(), 8);
    }
}

TEST(GerberPassCrew, RoomMadeOfLargePagesByTheCrewKeepsItsContents)
{
    GerberPassCrew crew(2);
    GerberHeapReserve room;
    std::vector<GerberHeapReserve::Piece> pieces;
    // About 60 MB, held whole until settled; the helpers make their own
    // room meanwhile. (A heap whose blocks do not follow one another, as a
    // sanitizer's, gives no pieces: the advice is only ever a gain.)
    room.ReserveFor(200000, &pieces);
    crew.Prepare(2, 200000);
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int k = 0; k < 2000; ++k)
    {
        blocks.emplace_back(new char[1000]);
        for (int i = 0; i < 1000; i += 100) blocks.back()[i] = static_cast<char>(k + i);
    }
    crew.Run(pieces.size(), [&](size_t k) { GerberHeapReserve::Collapse(pieces[k]); });
    room.Settle();
    for (int k = 2000; k < 20000; ++k)
    {
        blocks.emplace_back(new char[1000]);
        for (int i = 0; i < 1000; i += 100) blocks.back()[i] = static_cast<char>(k + i);
    }
    for (int k = 0; k < 20000; k += 7)
        for (int i = 0; i < 1000; i += 100) ASSERT_EQ(blocks[k][i], static_cast<char>(k + i)) << k << " " << i;
}
