/*
 * Cuts a byte stream into lines, carrying the unfinished line, its overlong mark and the running
 * byte count from one call to the next.
 */
#include "command/pipe/PipeLineBuffer.h"

std::vector<PipeLineBuffer::Line> PipeLineBuffer::FeedLines(const char* data, size_t size)
{
    std::vector<Line> lines;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = data[i];
        if (c == '\n')
        {
            if (overlong && partial.size() > overlongTail) partial.erase(0, partial.size() - overlongTail);
            // `fed` covers earlier calls only: with 10 bytes before and the line end at index 4,
            // the end is 15.
            lines.push_back({ partial, overlong, fed + i + 1 });
            partial.clear();
            overlong = false;
            continue;
        }
        // A line of exactly maxLine bytes stays whole; one more makes it overlong. Its tail then
        // grows to 128 bytes before it is cut back to 64, which spares an erase per byte.
        if (partial.size() >= maxLine && !overlong)
        {
            partial.erase(0, partial.size() - overlongTail);
            overlong = true;
        }
        else if (overlong && partial.size() >= 2 * overlongTail)
            partial.erase(0, partial.size() - overlongTail);
        partial.push_back(c);
    }
    if (overlong && partial.size() > overlongTail) partial.erase(0, partial.size() - overlongTail);
    fed += size;
    return lines;
}

std::vector<std::string> PipeLineBuffer::Feed(const char* data, size_t size)
{
    std::vector<std::string> texts;
    for (Line& line : FeedLines(data, size))
        if (!line.overlong) texts.push_back(std::move(line.text));
    return texts;
}
