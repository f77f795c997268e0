#include "command/pipe/PipeLineBuffer.h"

std::vector<PipeLineBuffer::Line> PipeLineBuffer::FeedLines(const char* data, size_t size)
{
    std::vector<Line> lines;
    size_t readStart = partial.size();
    for (size_t i = 0; i < size; ++i)
    {
        const char c = data[i];
        if (c == '\n')
        {
            if (!overlong) lines.push_back({ partial, readStart });
            partial.clear();
            readStart = 0;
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

std::vector<std::string> PipeLineBuffer::Feed(const char* data, size_t size)
{
    std::vector<std::string> texts;
    for (Line& line : FeedLines(data, size)) texts.push_back(std::move(line.text));
    return texts;
}
