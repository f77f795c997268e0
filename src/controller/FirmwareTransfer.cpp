// The two bootloader generations' transfers: the handshake that yields the
// transfer key, then the enciphered chunks. After a failed handshake the
// chunks are still sent, filled with random bytes only, so the controller
// sees the same traffic whatever went wrong; the code is returned at the end.
#include "controller/ControllerDevice.h"
#include "controller/FirmwareProtocol.h"
#include "controller/FirmwareUpdate.h"
#include <algorithm>
#include <cstring>

namespace P = FirmwareProtocol;

// Overwrites the chunk fields of a request already begun and filled with random bytes; the rest of
// the payload stays random. The offset must lie below the image size, or the length subtraction
// would wrap.
void FirmwareUpdate::PutChunk(ControllerDevice* d, const std::vector<uint8_t>& image, size_t offset, uint32_t address,
                              bool last, const uint8_t key[32]) const
{
    uint8_t plain[P::chunkSize];
    // For a 600-byte image the chunk at offset 512 holds 88 bytes, and the other 168 are padding.
    const size_t length = std::min<size_t>(P::chunkSize, image.size() - offset);
    std::memset(plain, P::padByte, sizeof plain);
    std::memcpy(plain, image.data() + offset, length);
    // Must come before Encipher, which works in place: the check covers the plain 256 bytes,
    // padding included.
    const uint32_t crc = P::Crc32(plain, sizeof plain);
    P::Encipher(key, plain);
    std::memcpy(d->request + P::chunkData, plain, sizeof plain);
    // A full chunk of 256 needs the second byte: it is sent as 0, 1.
    d->request[P::chunkLength] = uint8_t(length);
    d->request[P::chunkLength + 1] = uint8_t(length >> 8);
    P::Put32(d->request + P::chunkCrc, crc);
    P::Put32(d->request + P::chunkAddress, address);
    d->request[P::chunkLast] = last ? 1 : 0;
}

// Returns 0 only once the bootloader reports that it has finished. Failures up to the random
// exchange return at once; a mismatch found in its reply is kept in code while the chunk loop
// still runs.
int FirmwareUpdate::TransferV1(ControllerDevice* d)
{
    if (d == nullptr) return 1;
    if (ControllerDevice::BeginRequest(d, 242, 0, P::v1Identify) != 0) return 2;
    if (ControllerDevice::Exchange(d) < 0) return 3;
    if (ControllerDevice::BeginRequest(d, 242, 0, P::v1Start) != 0) return 4;
    if (ControllerDevice::Exchange(d) < 0) return 5;
    if ((int32_t) P::Get32(d->reply + P::v1StartSerial) != d->Serial) return 6;
    const int row = d->reply[P::v1StartRow] & 15;
    uint32_t words[P::wordCount];
    for (int i = 0; i < P::wordCount; ++i) words[i] = P::Get32(d->reply + P::v1StartWords + 4 * i);

    if (ControllerDevice::BeginRequest(d, 242, 0, P::v1Random) != 0) return 7;
    // The first 32 of these random bytes become the program's share of the key. They are copied
    // out here because each later request overwrites the buffer.
    FillRandom(d->request + 8, ControllerDevice::packetSize - 8);
    uint8_t keyRandom[P::keySize];
    std::memcpy(keyRandom, d->request + P::keyRandom, sizeof keyRandom);
    if (ControllerDevice::Exchange(d) < 0) return 8;
    int code = 0;
    if ((int32_t) P::Get32(d->reply + P::v1EchoSerial) != d->Serial) code = 18;
    // Stops at the first word that differs and tells which one it was: word 0 gives 17, word 3
    // gives 14.
    for (int i = 0; i < P::wordCount && code == 0; ++i)
        if (P::Get32(d->reply + P::v1EchoWords + 4 * i) != words[i]) code = 17 - i;
    const std::vector<uint8_t>& image = images.images[0].data;
    const bool ready = d->reply[P::v1EchoReady] != 0;
    // Looked at only when serial and words matched: 19 means not ready, 13 means ready but no
    // image to send.
    if (code == 0 && (!ready || image.empty())) code = ready ? 13 : 19;
    uint8_t key[P::keySize];
    P::MakeKey(row, words, keyRandom, key);

    for (size_t offset = 0; offset < image.size(); offset += P::chunkSize)
    {
        if (threadShouldExit()) return 12;
        Progress(double(offset) / double(image.size()));
        ControllerDevice::BeginRequest(d, 242, 0, P::v1Chunk);
        // Has to precede PutChunk, which would otherwise have its fields overwritten. After a
        // failed handshake this filling is all that is sent.
        FillRandom(d->request + 8, ControllerDevice::packetSize - 8);
        // An image of exactly 512 bytes has its last chunk at offset 256, as 256 + 256 reaches the
        // size; no empty chunk follows.
        const bool last = offset + P::chunkSize >= image.size();
        if (code == 0) PutChunk(d, image, offset, 0, last, key);
        if (ControllerDevice::Exchange(d) < 0) return 12;
        // With a failed handshake the reply flags mean nothing, so only the exchange itself has to
        // succeed.
        if (code != 0) continue;
        const uint8_t flags = d->reply[P::replyFlags];
        if ((flags & P::flagAccepted) == 0) return 20;
        if ((flags & P::flagFinished) != 0)
        {
            wait(reopenIntervalMs);  // the bootloader writes its flash and restarts
            return 0;
        }
    }
    // Reaching this point with code 0 means that no reply carried the finished flag, or the image
    // was empty.
    return code != 0 ? code : 13;
}

// Needs a non-null device. Here the words and key row come from the extended identify reply,
// before the start request, whose reply must then repeat the words. Success is every chunk
// accepted; the finished flag is not looked at.
int FirmwareUpdate::TransferV2(ControllerDevice* d)
{
    d->RequestTimeout = d->ResponseTimeout = 100;
    if (d->SubType < 6 || d->SubType > 9) return 2;
    if (d->BootloaderFlag == 0) return 3;
    if (ControllerDevice::BeginRequest(d, 1, 0, 255) != 0) return 4;
    if (ControllerDevice::Exchange(d) < 0) return 5;
    uint32_t words[P::wordCount];
    for (int i = 0; i < P::wordCount; ++i) words[i] = P::Get32(d->reply + P::v2IdentWords + 4 * i);
    const int row = d->reply[P::v2IdentRow] & 15;

    // Five to nine requests with arbitrary arguments precede the start; their replies are not
    // examined, but a failed exchange ends the transfer.
    const int decoys = 5 + random.nextInt(5);
    for (int i = 0; i < decoys; ++i)
    {
        uint16_t argument;
        // Drawn again while it hits a reserved value, so none of these requests can act as the
        // start (183) or a chunk (60).
        do argument = (uint16_t) random.nextInt(65536);
        while (std::find(std::begin(P::v2Reserved), std::end(P::v2Reserved), argument) != std::end(P::v2Reserved));
        if (ControllerDevice::BeginRequest(d, 243, 0, argument) != 0) return 6;
        if (ControllerDevice::Exchange(d) < 0) return 7;
    }
    if (ControllerDevice::BeginRequest(d, 243, 0, P::v2Start) != 0) return 8;
    FillRandom(d->request + 8, ControllerDevice::packetSize - 8);
    uint8_t keyRandom[P::keySize];
    std::memcpy(keyRandom, d->request + P::keyRandom, sizeof keyRandom);
    if (ControllerDevice::Exchange(d) < 0) return 9;
    // The first mismatch decides the code and is kept until the end; any differing word gives 19,
    // whichever it was.
    int code = 0;
    const uint8_t* r = d->reply;
    if ((int32_t) P::Get32(r + P::v2StartFirmware) != d->VersionMain) code = 18;
    else if ((int32_t) P::Get32(r + P::v2StartBoot) != d->VersionBoot) code = 17;
    else if ((int32_t) P::Get32(r + P::v2StartSerial) != d->Serial) code = 16;
    else if (r[P::v2StartReady] == 0) code = 15;
    else
        for (int i = 0; i < P::wordCount && code == 0; ++i)
            if (P::Get32(r + P::v2StartWords + 4 * i) != words[i]) code = 19;
    uint8_t key[P::keySize];
    P::MakeKey(row, words, keyRandom, key);

    // Progress runs over all four images together and counts image bytes without padding.
    size_t total = 0, sent = 0;
    for (const FirmwareImage& image : images.images) total += image.data.size();
    for (int n = 0; n < 4; ++n)
    {
        const int index = FirmwareSet::order[n];
        const std::vector<uint8_t>& image = images.images[index].data;
        for (size_t offset = 0; offset < image.size(); offset += P::chunkSize)
        {
            if (threadShouldExit()) return 14;
            Progress(total > 0 ? double(sent) / double(total) : 0.0);
            if (ControllerDevice::BeginRequest(d, 243, 0, P::v2Chunk) != 0) return 12;
            FillRandom(d->request + 8, ControllerDevice::packetSize - 8);
            // Set only on the final chunk of the fourth image sent, so the ends of the earlier
            // three are not marked as last.
            const bool last = n == 3 && offset + P::chunkSize >= image.size();
            // Each chunk carries its own target: the second chunk of the first image goes to
            // 0x1B060000 + 256 = 0x1B060100.
            if (code == 0) PutChunk(d, image, offset, FirmwareSet::addresses[index] + (uint32_t) offset, last, key);
            if (ControllerDevice::Exchange(d) < 0) return 13;
            sent += std::min<size_t>(P::chunkSize, image.size() - offset);
            // A chunk the bootloader refused ends the transfer before the last image.
            if (code == 0 && (d->reply[P::replyFlags] & P::flagAccepted) == 0) return 14;
        }
    }
    // Still 0 if the handshake held and no chunk was refused; otherwise the handshake's code,
    // after the full run of random chunks.
    return code;
}
