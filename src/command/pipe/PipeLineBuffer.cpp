#include "command/pipe/PipeLineBuffer.h"

std::vector<std::string> PipeLineBuffer::Feed(const char* data, size_t size)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = data[i];
        if (c == '\n')
        {
            if (!overlong) lines.push_back(partial);
            partial.clear();
            overlong = false;
            continue;
        }
        if (overlong) continue;
        if (partial.size() >= maxLine)
        {
            partial.clear();
            overlong = true;
            continue;
        }
        partial.push_back(c);
    }
    return lines;
}
