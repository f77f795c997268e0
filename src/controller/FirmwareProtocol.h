#pragma once
// The firmware transfer's wire layout, in one place for the updater and for
// any bootloader that speaks to it (the test bootloader included): where the
// transfer values sit in the replies, where an enciphered chunk and its check
// values sit in a request, the reply flags, and how the transfer key is made.
//
// Offsets are byte positions in the 512-byte request or in the reply (128
// bytes for the first bootloader generation); words are little-endian.
#include <cstdint>
#include <cstddef>

namespace FirmwareProtocol
{
constexpr int chunkSize = 256;
constexpr int keySize = 32;
constexpr int wordCount = 4;

// ---- first generation (request 242)
constexpr uint16_t v1Identify = 0, v1Start = 0xE700, v1Random = 0x3400, v1Chunk = 0x6700;
/// Start reply: serial, key row (low four bits), then the four words.
constexpr int v1StartSerial = 8, v1StartRow = 12, v1StartWords = 16;
/// Reply to the random request: the serial and the words repeated, the ready flag.
constexpr int v1EchoSerial = 8, v1EchoWords = 16, v1EchoReady = 32;

// ---- second generation (request 243; request 1 with argument 255 first)
constexpr uint16_t v2Start = 183, v2Chunk = 60;
/// Arguments the random requests never use (the generation's own commands).
constexpr uint16_t v2Reserved[] = { 60, 105, 169, 183 };
/// Extended identify reply: the words and the key row after the identity.
constexpr int v2IdentWords = 80, v2IdentRow = 96;
/// Start reply: firmware version, bootloader version, serial, ready flag, words.
constexpr int v2StartFirmware = 8, v2StartBoot = 12, v2StartSerial = 16, v2StartReady = 20, v2StartWords = 24;

// ---- both generations
/// Request payload of the start (second generation) or random (first)
/// request: the program's random key bytes come first.
constexpr int keyRandom = 8;
/// Chunk request: enciphered chunk, plain length (16-bit), CRC-32 of the
/// plain 256 bytes, target address (second generation), last-chunk flag.
constexpr int chunkData = 8, chunkLength = 264, chunkCrc = 268, chunkAddress = 272, chunkLast = 276;
/// Chunk reply flags at this offset.
constexpr int replyFlags = 8;
constexpr uint8_t flagAccepted = 1, flagFinished = 2;

/// Byte a short last chunk is padded with before it is checked and enciphered
/// (erased flash reads as all ones).
constexpr uint8_t padByte = 0xFF;

/// The transfer key: the table row the controller chose, mixed with its
/// transfer words and the program's random bytes.
void MakeKey(int row, const uint32_t words[wordCount], const uint8_t random[keySize], uint8_t key[keySize]);
/// AES-256 over the 16-byte blocks of one chunk, in place.
void Encipher(const uint8_t key[keySize], uint8_t chunk[chunkSize]);
void Decipher(const uint8_t key[keySize], uint8_t chunk[chunkSize]);
/// CRC-32 (reflected 0xEDB88320, initial all ones, final complement).
uint32_t Crc32(const uint8_t* data, size_t length);

uint32_t Get32(const uint8_t* p);
void Put32(uint8_t* p, uint32_t v);
}
