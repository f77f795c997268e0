#include "import/ImportFile.h"
#include "core/FileUtil.h"
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ImportFile
{
bool Load(const juce::File& file, juce::MemoryBlock& data, size_t maxBytes, juce::int64* tooLarge)
{
    if (tooLarge != nullptr) *tooLarge = 0;
    // Only a regular file, opened without waiting: a FIFO in its place would
    // hold the importer until someone wrote to it.
    std::string why;
    const int fd = FileUtil::OpenRegularForReading(file.getFullPathName().toStdString(), why);
    if (fd < 0) return false;
    struct stat st {};
    const size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    const auto refuse = [&](size_t found) {
        ::close(fd);
        data.reset();
        if (tooLarge != nullptr) *tooLarge = static_cast<juce::int64>(found);
        return false;
    };
    if (size > maxBytes) return refuse(size);
    data.setSize(size, false);
    size_t got = 0;
    bool failed = false;
    char more[64 * 1024];
    for (;;)
    {
        // Past the size it had: a file that grew while it was read gives the
        // rest as well.
        const bool past = got == data.getSize();
        char* to = past ? more : static_cast<char*>(data.getData()) + got;
        const ssize_t n = ::read(fd, to, past ? sizeof more : data.getSize() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
        {
            failed = n < 0;
            break;
        }
        if (past) data.append(more, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
        if (got > maxBytes) return refuse(got);
    }
    ::close(fd);
    // Shorter than its size said: what is there when it shrank meanwhile.
    data.setSize(got, false);
    return !failed;
}
}
