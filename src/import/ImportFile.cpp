#include "import/ImportFile.h"
#include <algorithm>

namespace ImportFile
{
bool Load(const juce::File& file, juce::MemoryBlock& data)
{
    juce::FileInputStream in(file);
    if (!in.openedOk()) return false;
    const juce::int64 size = std::max<juce::int64>(0, in.getTotalLength());
    data.setSize(static_cast<size_t>(size), false);
    char* at = static_cast<char*>(data.getData());
    juce::int64 got = 0;
    while (got < size)
    {
        const int n = in.read(at + got, static_cast<int>(std::min<juce::int64>(size - got, 1 << 30)));
        if (n <= 0) break;
        got += n;
    }
    if (got < size)
    {
        // Shorter than its size said: what is there when it shrank
        // meanwhile, a failure when reading broke off.
        data.setSize(static_cast<size_t>(got), false);
        return in.isExhausted();
    }
    // A file that grew while it was read: the rest as well.
    in.readIntoMemoryBlock(data);
    return true;
}
}
