#include "SafeFileWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvik
{

namespace
{

constexpr int temporaryNameAttempts = 16;

bool writeAll(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        const auto wrote = ::write(fd, data + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool fillAndClose(int fd, const juce::MemoryBlock& bytes)
{
    struct stat info
    {
    };
    const bool written = writeAll(fd, static_cast<const char*>(bytes.getData()), bytes.getSize()) &&
                         ::fsync(fd) == 0 && ::fstat(fd, &info) == 0 &&
                         static_cast<std::size_t>(info.st_size) == bytes.getSize();
    return ::close(fd) == 0 && written;
}

// A new file of a name of its own beside the target, created exclusively so that no file
// or link already there is ever written through. The descriptor, or -1.
int createTemporaryBeside(const juce::File& target, juce::File& temporary)
{
    juce::Random random;
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
    {
        temporary = target.getSiblingFile(".morvik-save-" +
                                          juce::String::toHexString(random.nextInt64()) + ".tmp");
        const int fd = ::open(temporary.getFullPathName().toRawUTF8(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Moves the finished temporary file into place. Without `replace`, a hard link makes the
// "must not exist yet" test and the move one step, so a file that appears meanwhile is
// kept; a file system without hard links falls back to a test before the rename.
bool moveIntoPlace(const juce::File& temporary, const juce::File& target, bool replace)
{
    const auto from = temporary.getFullPathName();
    const auto to = target.getFullPathName();
    if (replace)
        return ::rename(from.toRawUTF8(), to.toRawUTF8()) == 0;
    if (::link(from.toRawUTF8(), to.toRawUTF8()) == 0)
        return true;
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;
    struct stat info
    {
    };
    return ::lstat(to.toRawUTF8(), &info) != 0 && errno == ENOENT &&
           ::rename(from.toRawUTF8(), to.toRawUTF8()) == 0;
}

void syncFolder(const juce::File& folder)
{
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool writeFileThroughTemporary(const juce::File& target, const juce::MemoryBlock& bytes,
                               bool replace)
{
    if (target.getFullPathName().isEmpty() || bytes.isEmpty())
        return false;
    juce::File temporary;
    const int fd = createTemporaryBeside(target, temporary);
    if (fd < 0)
        return false;

    const bool done = fillAndClose(fd, bytes) && moveIntoPlace(temporary, target, replace);
    // After a link the temporary name is a second name of the target; after a rename it is
    // gone. Either way it must not stay.
    ::unlink(temporary.getFullPathName().toRawUTF8());
    if (done)
        syncFolder(target.getParentDirectory());
    return done;
}

} // namespace morvik
