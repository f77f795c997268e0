/*
 * Plays the device end of a firmware update on a fake USB bus. A packet sent to endpoint 0x01 goes
 * to Answer, which queues exactly one reply, and a transfer on another endpoint takes the oldest
 * queued reply. Chunk requests go on to TakeChunk, which deciphers with the key left by the latest
 * random or start request, so one of those has to come first. A restart is only noted while
 * answering; it happens once the last queued reply has been fetched.
 */
#include "fakes/FakeBootloader.h"
#include "controller/ControllerDevice.h"
#include "controller/FirmwareProtocol.h"
#include "controller/UsbTransport.h"
#include <cstdio>
#include <cstring>

namespace P = FirmwareProtocol;

namespace
{
const char* const configText = "Vantrello bootloader configuration";
}

FakeBootloader::FakeBootloader(Mode m, int32_t serial) : mode(m), serialNumber(serial), nextMode(m)
{
    descriptor.vendorId = UsbTransport::vendorId;
    descriptor.productId = UsbTransport::productId;
    descriptor.serialIndex = 3;
    configuration.configurationIndex = 4;
    configuration.settings.push_back({ 0, 255, 0, 2 });
    strings[4] = configText;
    // The constructor's serial is dropped in this mode: the text announced for it is a constant,
    // so the number comes from the configuration string, which a host can read and convert the
    // same way.
    if (m == Mode::FirstGeneration) serialNumber = UsbTransport::SerialOfConfigText(configText);
    Announce();
}

void FakeBootloader::Announce()
{
    char text[32];
    // Serial 1234 is announced as "9003009.00001234" by the bootloader and as "0003009.00001234"
    // by the controller, so the prefix alone tells the two modes apart.
    if (mode == Mode::FirstGeneration) std::snprintf(text, sizeof text, "000000030001");
    else std::snprintf(text, sizeof text, "%s%08u", mode == Mode::Bootloader ? "9003009." : "0003009.", (unsigned) serialNumber);
    strings[3] = text;
}

std::vector<uint8_t> FakeBootloader::Read(uint32_t address, size_t length) const
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < length; ++i)
    {
        const auto it = written.find(address + (uint32_t) i);
        // Stops at the first address never written, so the result can be shorter than asked: with
        // bytes 0 to 3 and 8 written, reading 16 from 0 gives 4 bytes.
        if (it == written.end()) break;
        out.push_back(it->second);
    }
    return out;
}

int FakeBootloader::OnTransfer(uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned)
{
    if (endpoint == 0x01)
    {
        // Answer reads fixed offsets without knowing the length, so a packet of another size must
        // not reach it.
        if (length != ControllerDevice::packetSize) return LIBUSB_ERROR_IO;
        Answer(data);
        transferred = length;
        return 0;
    }
    if (replies.empty()) return LIBUSB_ERROR_TIMEOUT;
    const std::vector<uint8_t> r = replies.front();
    replies.pop_front();
    // A reply is taken off the queue whole; what does not fit the caller's buffer is lost, not
    // kept for the next read.
    const int n = std::min<int>(length, (int) r.size());
    std::memcpy(data, r.data(), (size_t) n);
    transferred = n;
    if (replies.empty() && pendingRestart)
    {
        // The reply is out; now the device drops off the bus and comes back
        // as what it restarted into (or not at all).
        pendingRestart = false;
        mode = nextMode;
        Announce();
        opens = returnsAfterReset;
    }
    return 0;
}

void FakeBootloader::TakeChunk(const uint8_t* request, bool secondGeneration, uint8_t* reply)
{
    uint8_t plain[P::chunkSize];
    // Decipher works in place and the request is const, hence the copy.
    std::memcpy(plain, request + P::chunkData, sizeof plain);
    P::Decipher(key, plain);
    const size_t length = size_t(request[P::chunkLength]) | size_t(request[P::chunkLength + 1]) << 8;
    // The checksum covers the whole deciphered block, padding included, not just the `length`
    // bytes that get stored. A rejected chunk is still answered, with no flag set.
    if (length == 0 || length > P::chunkSize || P::Crc32(plain, sizeof plain) != P::Get32(request + P::chunkCrc))
    {
        ++badChunks;
        return;
    }
    ++validChunks;
    // A refused chunk counts as valid but is not stored, and being the last one it starts no
    // restart.
    if (refuseChunks) return;
    reply[P::replyFlags] = P::flagAccepted;
    if (secondGeneration)
    {
        const uint32_t address = P::Get32(request + P::chunkAddress);
        // Stored by address, so a chunk sent twice leaves one copy; the first-generation branch
        // appends and would hold it twice.
        for (size_t i = 0; i < length; ++i) written[address + (uint32_t) i] = plain[i];
    }
    else
    {
        firstImage.insert(firstImage.end(), plain, plain + length);
        if (request[P::chunkLast] != 0)
        {
            // The first generation installs the second and restarts into it.
            reply[P::replyFlags] |= P::flagFinished;
            nextMode = Mode::Bootloader;
            pendingRestart = true;
        }
    }
}

void FakeBootloader::Answer(const uint8_t* q)
{
    const int code = q[1];
    const uint16_t value = uint16_t(q[2] | q[3] << 8), argument = uint16_t(q[4] | q[5] << 8);
    std::vector<uint8_t> reply(mode == Mode::FirstGeneration ? 128 : ControllerDevice::packetSize, 0);
    uint8_t* r = reply.data();
    r[0] = 0xAA;
    r[1] = uint8_t(code);
    r[6] = q[6];
    if (code == 1 && argument == 255)
    {
        P::Put32(r + 8, (uint32_t) modelAnswer);
        P::Put32(r + 12, (uint32_t) serialNumber);
        P::Put32(r + 16, (uint32_t) firmwareVersion);
        P::Put32(r + 72, (uint32_t) firmwareVersion);
        P::Put32(r + 76, (uint32_t) bootVersion);
        // These words and the row are what MakeKey is given below, so a host holding them and its
        // own random bytes can make the same key.
        for (int i = 0; i < 4; ++i) P::Put32(r + P::v2IdentWords + 4 * i, words[i]);
        r[P::v2IdentRow] = uint8_t(row);
    }
    else if (code == 242 && argument == P::v1Identify)
    {
        P::Put32(r + 8, (uint32_t) serialNumber);
        P::Put32(r + 12, (uint32_t) bootVersion);
    }
    else if (code == 242 && argument == P::v1Start)
    {
        P::Put32(r + P::v1StartSerial, (uint32_t) serialNumber);
        r[P::v1StartRow] = uint8_t(row);
        for (int i = 0; i < 4; ++i) P::Put32(r + P::v1StartWords + 4 * i, words[i]);
    }
    else if (code == 242 && argument == P::v1Random)
    {
        // The key is made from the true words even if the echo is altered: with wrongEchoWord 2
        // the host sees 0x33333334, and the default -1 alters none.
        P::MakeKey(row, words, q + P::keyRandom, key);
        P::Put32(r + P::v1EchoSerial, (uint32_t) serialNumber);
        for (int i = 0; i < 4; ++i)
            P::Put32(r + P::v1EchoWords + 4 * i, words[i] + (i == wrongEchoWord ? 1u : 0u));
        r[P::v1EchoReady] = 1;
    }
    else if (code == 242 && argument == P::v1Chunk)
        TakeChunk(q, false, r);
    else if (code == 243 && argument == P::v2Start)
    {
        P::MakeKey(row, words, q + P::keyRandom, key);
        P::Put32(r + P::v2StartFirmware, (uint32_t) firmwareVersion);
        P::Put32(r + P::v2StartBoot, (uint32_t) bootVersion);
        P::Put32(r + P::v2StartSerial, (uint32_t) serialNumber);
        r[P::v2StartReady] = 1;
        for (int i = 0; i < 4; ++i) P::Put32(r + P::v2StartWords + 4 * i, words[i]);
    }
    else if (code == 243 && argument == P::v2Chunk)
        TakeChunk(q, true, r);
    else if (code == 239 && value == 0xAAAB && argument == 0xAAAA)
    {
        // This exact value and argument pair has to be tested before the general code 239 branch,
        // which would count it as a reset into the controller.
        ++restartsIntoBootloader;
        nextMode = Mode::Bootloader;
        pendingRestart = true;
    }
    else if (code == 239)
    {
        ++resets;
        // The version changes only if second-generation chunks were stored; a first-generation
        // transfer fills firstImage and leaves it alone.
        if (mode == Mode::Bootloader && !written.empty()) firmwareVersion = versionAfterUpdate;
        nextMode = Mode::Controller;
        pendingRestart = true;
    }
    unsigned sum = 0;
    // Summed after the branches so the header is final: code 1 with sequence 5 gives 0xAA + 1 + 5
    // = 0xB0. A request no branch knows is answered with this bare header.
    for (int i = 0; i < 7; ++i) sum += r[i];
    r[7] = uint8_t(sum);
    replies.push_back(std::move(reply));
}
