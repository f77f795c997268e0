// Firmware update against a fake bootloader on the fake USB bus: the whole
// update of each generation with every chunk checked by the bootloader, and
// the refusals and failures with their messages.
#include <gtest/gtest.h>
#include "controller/ControllerInstances.h"
#include "controller/FirmwareProtocol.h"
#include "controller/FirmwareUpdate.h"
#include "fakes/FakeBootloader.h"
#include <juce_events/juce_events.h>
#include <atomic>
#include <mutex>

namespace
{
struct Outcome
{
    bool done = false, success = false;
    std::string text;
};
// Finished receives no pointer to a fixture, so the result travels through this global. A second
// Run within one test needs it reset first: with done still true from the previous update, the
// wait loop would end at once and return the old text.
Outcome outcome;

// Completion callback handed to Start; it takes over the update and ends its life. The text is
// copied into outcome before the delete because the reference may point into the update itself.
void Finished(bool success, const std::string& text, FirmwareUpdate* update)
{
    outcome.done = true;
    outcome.success = success;
    outcome.text = text;
    delete update;
}

struct Host : FirmwareUpdateHost
{
    bool answer = true;
    std::string question;
    std::vector<double> progress;
    // Guards progress while an update is reporting. The tests read the list without the lock, but
    // only once Run has returned.
    std::mutex lock;
    bool ConfirmFirmwareUpdate(const std::string& text) override
    {
        question = text;
        return answer;
    }
    void FirmwareProgress(double f) override
    {
        const std::lock_guard<std::mutex> l(lock);
        progress.push_back(f);
    }
};

// Counting pattern that wraps at 256: seed 1 gives 1, 8, 15 and so on. The seeds 1 to 4 make the
// images differ at equal offsets, so an image written to another's address is noticed.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
    return v;
}

FirmwareSet TestSet()
{
    FirmwareSet set;
    set.images[0].data = Bytes(1000, 1);   // four chunks, the last one short
    set.images[1].data = Bytes(256, 2);
    set.images[2].data = Bytes(300, 3);
    set.images[3].data = Bytes(10, 4);
    set.version = 205;
    return set;
}

struct FirmwareTest : ::testing::Test
{
    FakeUsbBus bus;
    Host host;
    // Member initializers run before the constructor body, so these three capture the previous
    // globals before the body replaces them.
    UsbBus* savedBus = UsbBusInstance;
    FirmwareUpdateHost* savedHost = FirmwareUpdateHostInstance;
    int savedInterval = FirmwareUpdate::reopenIntervalMs;

    FirmwareTest()
    {
        UsbBusInstance = &bus;
        FirmwareUpdateHostInstance = &host;
        FirmwareUpdate::reopenIntervalMs = 5;
        outcome = {};
    }
    ~FirmwareTest() override
    {
        UsbBusInstance = savedBus;
        FirmwareUpdateHostInstance = savedHost;
        FirmwareUpdate::reopenIntervalMs = savedInterval;
    }
    std::shared_ptr<FakeBootloader> Plug(FakeBootloader::Mode mode, int32_t serial = 123)
    {
        auto d = std::make_shared<FakeBootloader>(mode, serial);
        d->versionAfterUpdate = 205;
        bus.devices.push_back(d);
        return d;
    }
    std::string Run(FirmwareSet set = TestSet(), bool noConfirmation = false)
    {
        EXPECT_TRUE(FirmwareUpdate::Start(Finished, noConfirmation, std::move(set)));
        // Dispatches messages in slices of 10 ms so that the update can get on and report. After
        // 1000 slices, about 10 s, it gives up, so a stuck update fails the check on done instead
        // of hanging the test.
        for (int i = 0; i < 1000 && !outcome.done; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_TRUE(outcome.done);
        EXPECT_FALSE(FirmwareUpdate::IsInProgress());
        return outcome.text;
    }
};

// Reads back exactly as many bytes as each image holds, so whatever follows a short last chunk is
// not compared.
void ExpectImagesWritten(const FakeBootloader& b, const FirmwareSet& set)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.Read(FirmwareSet::addresses[i], set.images[i].data.size()), set.images[i].data) << "image " << i;
}
}

TEST_F(FirmwareTest, ARunningControllerIsRestartedIntoItsBootloaderUpdatedAndComesBackWithTheNewVersion)
{
    auto b = Plug(FakeBootloader::Mode::Controller);
    EXPECT_EQ(Run(), "Firmware update SUCCESS!");
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(host.question, "USB Controller v2 with serial number 123 will be updated.\n\n"
                             "Do not disconnect power or USB cable.");
    EXPECT_EQ(b->restartsIntoBootloader, 1);
    EXPECT_EQ(b->badChunks, 0);
    // Chunks hold 256 bytes: 1000 bytes make 4, 256 make 1, 300 make 2 and 10 make 1, so 8 in all.
    EXPECT_EQ(b->validChunks, 4 + 1 + 2 + 1);
    ExpectImagesWritten(*b, TestSet());
    EXPECT_EQ(b->mode, FakeBootloader::Mode::Controller);
    ASSERT_FALSE(host.progress.empty());
    EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));
    EXPECT_LT(host.progress.back(), 1.0);
}

TEST_F(FirmwareTest, AControllerAlreadyInItsBootloaderIsTransferredAtOnceWithoutAQuestion)
{
    auto b = Plug(FakeBootloader::Mode::Bootloader);
    EXPECT_EQ(Run(TestSet(), true), "Firmware update SUCCESS!");
    EXPECT_EQ(b->restartsIntoBootloader, 0);
    EXPECT_TRUE(host.question.empty());
    ExpectImagesWritten(*b, TestSet());
}

TEST_F(FirmwareTest, TheFirstGenerationSendsTheFirstImageThenGoesOnAsTheSecond)
{
    auto b = Plug(FakeBootloader::Mode::FirstGeneration);
    EXPECT_EQ(Run(), "Firmware update SUCCESS!");
    EXPECT_NE(host.question.find("USB Controller v1 with serial number "), std::string::npos);
    EXPECT_EQ(b->firstImage, TestSet().images[0].data);
    ExpectImagesWritten(*b, TestSet());
}

TEST_F(FirmwareTest, ACancelledQuestionOrNoOneToAskWritesNothing)
{
    auto b = Plug(FakeBootloader::Mode::Controller);
    host.answer = false;
    EXPECT_EQ(Run(), "Firmware update canceled!");
    FirmwareUpdateHostInstance = nullptr;
    outcome = {};
    EXPECT_EQ(Run(), "Firmware update canceled!");
    // The same fake stays plugged in for both runs, so its counters cover both; being counts, they
    // add up to 0 only if each is 0.
    EXPECT_EQ(b->validChunks + b->badChunks + b->restartsIntoBootloader, 0);
}

TEST_F(FirmwareTest, RefusalsComeBeforeAnythingIsWritten)
{
    FirmwareSet big = TestSet();
    big.images[1].data.resize(65536);
    struct Case { const char* what; int32_t serial; int32_t model; FirmwareSet set; bool device; const char* text; };
    // Each row breaks one condition and keeps the others valid, so that the message can be traced
    // to it. The last row, for example, has a device, a non-zero serial and good images, and
    // differs only in answering model 5 instead of 6.
    const Case cases[] = {
        { "no device", 123, 6, TestSet(), false, "USB controller not found!" },
        { "image too big", 123, 6, big, true, "Firmware too big!\n\nPlease contact Vantrello about this issue." },
        { "no images", 123, 6, FirmwareSet(), true, "No firmware images are available for the update." },
        { "serial zero", 0, 6, TestSet(), true, "Controller with serial 0 is not supported!" },
        { "wrong model", 123, 5, TestSet(), true, "USB controller not valid for update!" },
    };
    for (const Case& c : cases)
    {
        bus.devices.clear();
        outcome = {};
        std::shared_ptr<FakeBootloader> b;
        if (c.device)
        {
            b = Plug(FakeBootloader::Mode::Controller, c.serial);
            b->modelAnswer = c.model;
        }
        EXPECT_EQ(Run(c.set), c.text) << c.what;
        EXPECT_FALSE(outcome.success);
        if (b != nullptr)
        {
            EXPECT_EQ(b->validChunks + b->badChunks + b->restartsIntoBootloader, 0) << c.what;
        }
    }
}

// The step numbers rise along the update: 6 when the device does not reappear after the restart
// into its bootloader, 9 when chunks are refused, 12 when it does not return after the transfer,
// 17 when it reports another version than the 205 sent. Each later block unplugs the previous
// device and resets outcome so that its Run starts afresh.
TEST_F(FirmwareTest, FailuresAfterTheTransferNameTheirStep)
{
    {
        auto b = Plug(FakeBootloader::Mode::Bootloader);
        b->versionAfterUpdate = 204;  // came back, but not with the firmware sent
        EXPECT_EQ(Run(), FirmwareUpdate::Failed(17));
    }
    {
        bus.devices.clear();
        outcome = {};
        auto b = Plug(FakeBootloader::Mode::Bootloader);
        b->returnsAfterReset = false;
        EXPECT_EQ(Run(), FirmwareUpdate::Failed(12));
    }
    {
        bus.devices.clear();
        outcome = {};
        auto b = Plug(FakeBootloader::Mode::Controller);
        // The same switch gave step 12 above, but from Controller mode the first reset is the one
        // into the bootloader, so the update already stops at 6.
        b->returnsAfterReset = false;  // never reappears as its bootloader
        EXPECT_EQ(Run(), FirmwareUpdate::Failed(6));
    }
    {
        bus.devices.clear();
        outcome = {};
        auto b = Plug(FakeBootloader::Mode::Bootloader);
        b->refuseChunks = true;
        EXPECT_EQ(Run(), "Firmware update failed unexpectedly! (9.14)\n\nPlease try again.");
    }
}

TEST_F(FirmwareTest, AFirstGenerationEchoMismatchSendsOnlyRandomChunksAndNamesTheWord)
{
    auto b = Plug(FakeBootloader::Mode::FirstGeneration);
    b->wrongEchoWord = 1;
    EXPECT_EQ(Run(), "Firmware update failed unexpectedly! (1.16)\n\nPlease try again.");
    // Four is the chunk count of the 1000-byte first image; the other three images are not
    // reached.
    EXPECT_EQ(b->validChunks, 0);
    EXPECT_EQ(b->badChunks, 4);  // the same traffic, nothing the bootloader accepts
}

TEST_F(FirmwareTest, ASecondStartWhileOneRunsIsRefused)
{
    Plug(FakeBootloader::Mode::Controller);
    // Ten times the fixture's interval, so that the first update is still at work when the second
    // Start comes.
    FirmwareUpdate::reopenIntervalMs = 50;
    ASSERT_TRUE(FirmwareUpdate::Start(Finished, true, TestSet()));
    EXPECT_FALSE(FirmwareUpdate::Start(Finished, true, TestSet()));
    // The accepted update has to finish inside the test, because the fixture's destructor takes
    // away the bus and host it works with.
    for (int i = 0; i < 1000 && !outcome.done; ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(outcome.text, "Firmware update SUCCESS!");
    EXPECT_FALSE(FirmwareUpdate::IsInProgress());
}

TEST(FirmwareProtocol, ChunkCipherRoundTripsAndTheChecksumIsTheStandardCrc32)
{
    const uint8_t check[] = "123456789";
    // 0xCBF43926 is the well-known CRC-32 check value for these nine digits; the length 9 leaves
    // out the string's terminating zero.
    EXPECT_EQ(FirmwareProtocol::Crc32(check, 9), 0xCBF43926u);
    uint8_t key[32], random[32] = {};
    const uint32_t words[4] = { 1, 2, 3, 4 };
    FirmwareProtocol::MakeKey(3, words, random, key);
    uint8_t chunk[256], copy[256];
    for (int i = 0; i < 256; ++i) chunk[i] = copy[i] = uint8_t(i);
    FirmwareProtocol::Encipher(key, chunk);
    // Without this check a cipher that changes nothing would pass the round trip. Both functions
    // work in place, hence the copy to compare with.
    EXPECT_NE(std::memcmp(chunk, copy, 256), 0);
    FirmwareProtocol::Decipher(key, chunk);
    EXPECT_EQ(std::memcmp(chunk, copy, 256), 0);
}
