#pragma once
// A controller of the maker on the fake USB bus that can be updated: it runs
// as a controller (model 6), as its second-generation bootloader, or as the
// first-generation bootloader (model 4), answers the request protocol's
// identify and status requests and every request of the firmware transfer,
// deciphers and checks every chunk with the transfer layout the updater uses,
// and restarts (changing the serial text it announces) when told to.
// Threads: the updater's thread drives it; the test reads its record after
// the update has ended.
#include "fakes/FakeUsbBus.h"
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class FakeBootloader final : public FakeUsbDevice
{
public:
    enum class Mode { Controller, Bootloader, FirstGeneration };

    FakeBootloader(Mode mode, int32_t serial);

    // ---- behaviour the test chooses
    int32_t firmwareVersion = 100, bootVersion = 7;
    int32_t versionAfterUpdate = 0;       ///< reported after the final reset
    bool returnsAfterReset = true;        ///< false: never seen again after a reset
    int wrongEchoWord = -1;               ///< first generation: echo this word wrong
    bool refuseChunks = false;            ///< clear the accepted flag on every chunk
    int32_t modelAnswer = 6;              ///< model in the identify reply

    // ---- what it saw
    Mode mode;
    int validChunks = 0, badChunks = 0, restartsIntoBootloader = 0, resets = 0;
    std::vector<uint8_t> firstImage;                 ///< first-generation transfer
    std::map<uint32_t, uint8_t> written;             ///< second generation, by address

    int OnTransfer(uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned timeoutMs) override;
    /// The bytes written from `address` on, `length` of them.
    std::vector<uint8_t> Read(uint32_t address, size_t length) const;

private:
    void Announce();
    void Answer(const uint8_t* request);
    void TakeChunk(const uint8_t* request, bool secondGeneration, uint8_t* reply);

    int32_t serialNumber;
    uint32_t words[4] = { 0x11111111, 0x22222222, 0x33333333, 0x44444444 };
    int row = 5;
    uint8_t key[32] = {};
    std::deque<std::vector<uint8_t>> replies;
    Mode nextMode;
    bool pendingRestart = false;
};
