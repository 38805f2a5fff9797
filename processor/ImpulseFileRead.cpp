/*
 * Reads a bounded regular file into memory. It checks the type and size first, checks them again
 * on what was actually opened, and refuses a file whose bytes read back in a different count.
 */
#include "ImpulseFileRead.h"

#if JUCE_WINDOWS
#include <filesystem>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morvik
{
namespace
{

// Zero-byte files are refused along with oversized ones.
bool sizeWithin(std::int64_t size, std::int64_t maxBytes)
{
    return size >= 1 && size <= maxBytes;
}

#if !JUCE_WINDOWS

// Closes the descriptor on every way out.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads until end of file or until `limit` bytes; false on a read error.
bool readAtMost(int fd, std::int64_t limit, juce::MemoryBlock& bytes, std::int64_t& got)
{
    // The whole limit is allocated up front; the caller passes maxBytes + 1, so this is at most
    // one byte past the cap.
    bytes.setSize(static_cast<std::size_t>(limit), false);
    got = 0;
    auto* data = static_cast<char*>(bytes.getData());
    while (got < limit)
    {
        const auto n = ::read(fd, data + got, static_cast<std::size_t>(limit - got));
        if (n == 0)
            break;
        if (n < 0)
        {
            // A read cut short by a signal is retried rather than treated as a failure.
            if (errno == EINTR)
                continue;
            return false;
        }
        got += n;
    }
    return true;
}

#endif

} // namespace

bool readRegularFile(const juce::File& file, std::int64_t maxBytes, juce::MemoryBlock& bytes)
{
    // Emptied first so every false return leaves it empty.
    bytes.reset();
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;
#if JUCE_WINDOWS
    std::error_code error;
    const std::filesystem::path native(path.toWideCharPointer());
    if (!std::filesystem::is_regular_file(native, error))
        return false;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(native, error));
    if (error || !sizeWithin(size, maxBytes))
        return false;
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return false;
    juce::MemoryBlock read;
    // Asking for one byte past the cap lets a file that grew since the size check show up as got
    // != size.
    const auto got = static_cast<std::int64_t>(stream.readIntoMemoryBlock(read, maxBytes + 1));
    if (got != size || stream.getStatus().failed())
        return false;
#else
    struct stat before = {};
    if (::stat(path.toRawUTF8(), &before) != 0 || !S_ISREG(before.st_mode) ||
        !sizeWithin(before.st_size, maxBytes))
        return false;
    // Non-blocking so a path swapped for a FIFO after the check still cannot stall;
    // the check is then repeated on what was actually opened.
    Descriptor opened{::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat after = {};
    if (opened.fd < 0 || ::fstat(opened.fd, &after) != 0 || !S_ISREG(after.st_mode) ||
        after.st_size != before.st_size)
        return false;
    const std::int64_t size = after.st_size;
    juce::MemoryBlock read;
    std::int64_t got = 0;
    // For example, fstat reports 1000 bytes and the file then grows to 1200. Reading up to
    // maxBytes + 1 returns 1200, so the file is refused.
    if (!readAtMost(opened.fd, maxBytes + 1, read, got) || got != size)
        return false;
    // Shrinks the buffer to the bytes actually read.
    read.setSize(static_cast<std::size_t>(got));
#endif
    bytes = std::move(read);
    return true;
}

} // namespace morvik
