#include "core/PageWarmer.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));

/// Fresh memory of `pages` small pages (no huge pages, so residency is told
/// page by page); unmapped at the end of the test.
struct Mapping
{
    explicit Mapping(size_t pages) : bytes(pages * page)
    {
        void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m != MAP_FAILED)
        {
            data = static_cast<char*>(m);
            madvise(data, bytes, MADV_NOHUGEPAGE);
        }
    }
    ~Mapping()
    {
        if (data != nullptr) munmap(data, bytes);
    }
    /// Per page: resident or not.
    std::vector<bool> Resident() const
    {
        std::vector<unsigned char> v(bytes / page);
        std::vector<bool> r(v.size());
        if (mincore(data, bytes, v.data()) != 0) return r;
        for (size_t i = 0; i < v.size(); ++i) r[i] = (v[i] & 1) != 0;
        return r;
    }
    size_t ResidentCount() const
    {
        size_t n = 0;
        for (bool b : Resident()) n += b ? 1 : 0;
        return n;
    }
    /// Waits (bounded) until pages [from, to) are resident.
    bool WaitResident(size_t from, size_t to) const
    {
        for (int i = 0; i < 10000; ++i)
        {
            const std::vector<bool> r = Resident();
            bool all = true;
            for (size_t k = from; k < to; ++k) all = all && r[k];
            if (all) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    /// Per page from `from` to `to`: none resident.
    bool NoneResident(size_t from, size_t to) const
    {
        const std::vector<bool> r = Resident();
        for (size_t k = from; k < to; ++k)
            if (r[k]) return false;
        return true;
    }
    size_t bytes;
    char* data = nullptr;
};

const size_t step = PageWarmer::stepBytes / page;   // pages per step
}

// Only the whole pages inside a request are faulted in: a page the request
// only touches at either end may belong to someone else and stays as it was.
// What was written before is kept, the rest reads zero.
TEST(PageWarmer, FaultsInTheWholePagesInsideARequestKeepingWhatIsWritten)
{
    if (!PageWarmer::SpareProcessor()) GTEST_SKIP() << "one processor: no thread is started";
    Mapping m(8);
    ASSERT_NE(m.data, nullptr);
    std::memset(m.data + 2 * page, 0x5A, page);
    PageWarmer prefault;
    ASSERT_TRUE(prefault.Start());
    prefault.Request(m.data + 1, 6 * page + 100);   // pages 1..5 whole, 0 and 6 in part
    ASSERT_TRUE(m.WaitResident(1, 6));
    prefault.Stop();
    const std::vector<bool> r = m.Resident();
    EXPECT_FALSE(r[0]);
    EXPECT_FALSE(r[6]);
    EXPECT_FALSE(r[7]);
    for (size_t i = 0; i < page; ++i)
    {
        ASSERT_EQ(m.data[2 * page + i], 0x5A);
        ASSERT_EQ(m.data[1 * page + i], 0);
        ASSERT_EQ(m.data[5 * page + i], 0);
    }
}

// Stop ends the thread without faulting in everything still asked for; a
// request without a running thread is dropped, and a restarted one works.
TEST(PageWarmer, StopDropsWhatIsQueuedAndARestartTakesNewRequests)
{
    if (!PageWarmer::SpareProcessor()) GTEST_SKIP() << "one processor: no thread is started";
    const size_t pages = (size_t(512) << 20) / page;
    Mapping big(pages);
    ASSERT_NE(big.data, nullptr);
    PageWarmer prefault;
    ASSERT_TRUE(prefault.Start());
    prefault.Request(big.data, big.bytes);
    prefault.Stop();
    EXPECT_FALSE(prefault.IsRunning());
    EXPECT_LT(big.ResidentCount(), pages);

    Mapping small(4);
    ASSERT_NE(small.data, nullptr);
    prefault.Request(small.data, small.bytes);
    EXPECT_EQ(small.ResidentCount(), 0u);
    ASSERT_TRUE(prefault.Start());
    prefault.Request(small.data, small.bytes);
    EXPECT_TRUE(small.WaitResident(0, 4));
    prefault.Stop();
    prefault.Stop();
}

// A region that follows its writer leaves the pages the writer has reached to
// it and, with a lead, goes no further ahead than that; meanwhile a region
// queued after it is faulted in whole.
TEST(PageWarmer, FollowsTheWriterWithinItsLeadWhileOtherRegionsGoOn)
{
    if (!PageWarmer::SpareProcessor()) GTEST_SKIP() << "one processor: no thread is started";
    Mapping index(8 * step);
    Mapping text(3 * step);
    ASSERT_NE(index.data, nullptr);
    ASSERT_NE(text.data, nullptr);
    PageWarmer warmer;
    ASSERT_TRUE(warmer.Start());
    // The writer is a page into the index: that step is its own, the next
    // two start within the lead.
    warmer.Request(index.data, index.bytes, page, 2 * PageWarmer::stepBytes);
    warmer.Request(text.data, text.bytes, 0, 0);
    ASSERT_TRUE(index.WaitResident(step, 3 * step));
    ASSERT_TRUE(text.WaitResident(0, 3 * step));
    // The writer has moved into the fifth step: the two after it are due.
    warmer.Reached(index.data + 4 * PageWarmer::stepBytes + page);
    ASSERT_TRUE(index.WaitResident(5 * step, 7 * step));
    warmer.Stop();
    EXPECT_TRUE(index.NoneResident(0, step));
    EXPECT_TRUE(index.NoneResident(3 * step, 5 * step));
    EXPECT_TRUE(index.NoneResident(7 * step, 8 * step));
}
