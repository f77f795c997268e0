#pragma once
// The firmware a controller is updated with: four images and the version
// the controller reports once it runs them. This program carries no images
// of its own; a set is handed to the update by whoever has one (the tests
// build a small one).
#include <cstddef>
#include <cstdint>
#include <vector>

struct FirmwareImage
{
    std::vector<uint8_t> data;
    uint32_t check = 0;        ///< the image's own check word, sent with nothing else
};

struct FirmwareSet
{
    FirmwareImage images[4];
    int32_t version = 0;       ///< VersionMain the controller reports after the update

    /// Second-generation targets of images 1 to 4.
    static constexpr uint32_t addresses[4] = { 0x1B060000, 0x1B070000, 0x1B000000, 0x1A020000 };
    /// Second-generation order: the first, fourth, third and second image.
    static constexpr int order[4] = { 0, 3, 2, 1 };
    static constexpr size_t maxImageSize = 65535;

    bool IsEmpty() const { return images[0].data.empty(); }
    /// The set this program carries: none.
    static FirmwareSet Carried() { return {}; }
};
