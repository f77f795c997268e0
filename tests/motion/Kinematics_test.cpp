/*
 * Tests the kinematics registry and the exported functions that work on one shared current object.
 * Probe, a kinematics that only scales, stands in for a real one, and Broken spoils its result.
 * The export tests install an object with KinematicsInstanceReplace, which takes the raw pointer
 * over, and end by installing null so that the next test starts without one. The last test
 * replaces the object while another thread keeps converting.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include "core/SettingsData.h"
#include "kinematics/KinematicsExports.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_Trivial.h"

namespace {

// Entries of a test's own; ids far from the system's so lookups stay clear.
struct Probe : KinematicsBase
{
    int GetIdx() const override { return 9300; }
    // An empty list returns the scale to 1. Inverse divides by it, so it must not be 0.
    void SetParams(const std::vector<double>& v) override { scale = v.empty() ? 1.0 : v[0]; }
    void GetParams(std::vector<double>& v) const override { if (v.empty()) v.push_back(scale); else v[0] = scale; }
    bool Forward(const double* j, double* a) const override { for (int i = 0; i < 9; ++i) a[i] = j[i] * scale; return true; }
    bool Inverse(const double* a, double* j) const override { for (int i = 0; i < 9; ++i) j[i] = a[i] / scale; return true; }
    bool Limits(void*, void*, void*, void*) const override { return false; }
    double scale = 1.0;
};

TEST(KinematicsRegistry, EntriesStandInIdOrderAndTheFirstOfAnIdWins)
{
    // Registered out of order, and with 9200 twice, so that sorting and the choice between
    // duplicates are really exercised.
    KinematicsItemStore<Probe> a(9300, "P300", "", 0);
    KinematicsItemStore<Probe> b(9100, "P100", "", 2, "first", "second");
    KinematicsItemStore<Probe> c(9200, "P200", "", 0);
    KinematicsItemStore<Probe> dup(9200, "P200b", "", 0);
    std::vector<int> ids;
    for (auto* k : KinematicsItem::GetRegistry()) ids.push_back(k->id);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(KinematicsItem::FindById(9200)->name, "P200");
    EXPECT_EQ(KinematicsItem::FindByName("p100"), nullptr) << "names are case-sensitive";

    KinematicsItem* e = KinematicsItem::FindByName("P100");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetParamName(1), "second");
    EXPECT_EQ(e->GetParamName(-1), "");
    // The entry has two parameters, so index 2 is just past the end: the write is ignored and the
    // read gives 0.
    e->SetParamValue(2, 5.0);
    EXPECT_EQ(e->GetParamValue(2), 0.0);
    e->SetParamValue(1, 5.0);
    EXPECT_EQ(e->GetParamValue(1), 5.0);
}

TEST(KinematicsRegistry, AnUnknownSettingsIdFallsBackToTrivial)
{
    const int saved = SettingsDataInstance.motionKinematicsId;
    SettingsDataInstance.motionKinematicsId = 4242;
    ASSERT_NE(KinematicsItem::GetCurrent(), nullptr);
    EXPECT_EQ(KinematicsItem::GetCurrent()->name, "Trivial");
    SettingsDataInstance.motionKinematicsId = saved;
}

TEST(KinematicsExports, AnswerZeroWithoutAnObjectAndTrivialWithOne)
{
    KinematicsInstanceReplace(nullptr);
    double j[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, a[9] = {};
    wchar_t name[260];
    EXPECT_EQ(kinematics_GetIdx(), 0);
    EXPECT_EQ(kinematics_Forward(j, a), 0);
    EXPECT_EQ(kinematics_GetName(name), 0);

    KinematicsInstanceReplace(Kinematics_TrivialEntry().Create());
    EXPECT_EQ(kinematics_GetIdx(), 1);
    EXPECT_EQ(kinematics_GetName(nullptr), 0);
    // Filled beforehand so that the terminator after the text and the zero in the last slot must
    // come from the call. The 260 returned is the buffer size, not the length of the name.
    for (auto& c : name) c = L'x';
    EXPECT_EQ(kinematics_GetName(name), 260);
    EXPECT_EQ(std::wstring(name), L"Trivial");
    EXPECT_EQ(name[259], 0);
    EXPECT_EQ(kinematics_Limits(nullptr, nullptr, nullptr, nullptr), 0);

    // A NaN joint is passed through as a success, because the input was already not finite; the
    // Broken test covers finite input.
    j[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(kinematics_Forward(j, a), 1);
    EXPECT_EQ(a[8], 9.0);
    EXPECT_TRUE(std::isnan(a[4]));
    KinematicsInstanceReplace(nullptr);
}

struct Broken : Probe
{
    // Returns true despite the NaN, so only a check in the export itself can turn the answer into
    // 0.
    bool Forward(const double* j, double* a) const override { Probe::Forward(j, a); a[2] = NAN; return true; }
};

TEST(KinematicsExports, ANonFiniteAnswerToFiniteJointsIsAFailure)
{
    KinematicsInstanceReplace(new Broken());
    double j[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, a[9] = {};
    EXPECT_EQ(kinematics_Forward(j, a), 0);
    KinematicsInstanceReplace(nullptr);
}

// A reader converting positions all the time while the message thread
// replaces and re-parameterises the object: every answer comes from a whole,
// live object (the sanitizer builds catch a use after free).
TEST(KinematicsExports, ReplacementNeverHappensUnderARunningForward)
{
    // Installed before the reader starts, so it has an object from its first call.
    KinematicsInstanceReplace(new Probe());
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    std::thread reader([&] {
        // With all joints at 1, a[0] equals the scale in use, and only 1 and 2 are ever set.
        double j[9] = { 1, 1, 1, 1, 1, 1, 1, 1, 1 }, a[9];
        while (! stop)
            if (kinematics_Forward(j, a) == 1 && ! (a[0] == 1.0 || a[0] == 2.0)) ++bad;
    });
    for (int i = 0; i < 2000; ++i)
    {
        auto* p = new Probe();
        // Set before the object is handed over, as from then on the reader may use it. SetParams
        // then switches to the other scale.
        p->scale = (i % 2) ? 2.0 : 1.0;
        KinematicsInstanceReplace(p);
        KinematicsInstanceSetParams({ (i % 2) ? 1.0 : 2.0 });
    }
    stop = true;
    // Join before reading the count and removing the object; the thread also refers to locals of
    // this test.
    reader.join();
    EXPECT_EQ(bad, 0);
    KinematicsInstanceReplace(nullptr);
}

} // namespace
