/*
 * Keeps the support reminder's schedule in one small text file that instances read and rewrite
 * while holding an exclusive, non-waiting lock on a separate lock file. claim takes the state
 * lock, reads the file and records the sighting; when the week is over it also takes the visible
 * lock, so one instance at a time shows the card. saveAnswer later rewrites the schedule while
 * that visible lock is still held. Writes go to a fresh temporary file that is synced and then
 * renamed over the target, and reads accept only a small regular file in the exact five-line form.
 */
#include "ReminderStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <utility>

namespace novarilumex::release
{

namespace
{

// The largest nowMs for which nowMs + oneWeekMs still fits in int64; claim and saveAnswer refuse
// later times instead of overflowing.
constexpr juce::int64 latestClaimMs =
    std::numeric_limits<juce::int64>::max() - ReminderStore::oneWeekMs;

// Repeats the open while a signal interrupts it; any other failure returns -1 with errno left set,
// which read and createTemporaryBeside then inspect.
int openRetrying(const char* path, int flags, mode_t mode = 0)
{
    int descriptor = -1;
    do
        descriptor = ::open(path, flags, mode);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Asks the already open descriptor, not the path, so the answer describes exactly the file that
// will be read or locked.
bool isRegularFile(int descriptor)
{
    struct stat info
    {
    };
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

// One whole decimal number filling the line: no sign but a leading minus, no spaces, no
// trailing characters, no overflow.
std::optional<juce::int64> parseWholeNumber(std::string_view line)
{
    if (line.empty())
        return std::nullopt;
    juce::int64 value = 0;
    const auto* end = line.data() + line.size();
    // from_chars accepts a leading minus but no plus sign or spaces, and reports
    // result_out_of_range on overflow; stop != end rejects trailing text such as "12x".
    const auto [stop, error] = std::from_chars(line.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The next line of `bytes` without its line feed; false when no line feed ends it.
bool takeLine(std::string_view& bytes, std::string_view& line)
{
    // A last line with no line feed is refused, so a file cut off mid-line never parses.
    const auto feed = bytes.find('\n');
    if (feed == std::string_view::npos)
        return false;
    line = bytes.substr(0, feed);
    bytes.remove_prefix(feed + 1);
    return true;
}

bool writeAll(int descriptor, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        // A short write only advances done and loops; EINTR retries, while zero bytes or any other
        // error fails the whole write.
        const auto written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// A fresh file beside the target that nobody else can have opened or linked.
int createTemporaryBeside(const juce::File& target, juce::File& temporary)
{
    // The random 64-bit hex suffix makes a clash unlikely, and O_EXCL guarantees the file is new;
    // only EEXIST leads to another of the eight attempts, and any other error or the eighth clash
    // gives -1.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        temporary = target.getSiblingFile(
            target.getFileName() + "." +
            juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()) + ".tmp");
        const int descriptor =
            openRetrying(temporary.getFullPathName().toRawUTF8(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

} // namespace

//==============================================================================
ReminderStore::Lock::Lock(const juce::File& file)
{
    // No path means no folder: descriptor stays -1, so held() is false.
    if (file.getFullPathName().isEmpty())
        return;
    descriptor = openRetrying(file.getFullPathName().toRawUTF8(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (descriptor < 0)
        return;
    // flock, not fcntl: fcntl locks belong to the process, so two editors in one host would
    // both own them.
    if (!isRegularFile(descriptor) || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(descriptor);
        // The object is left unheld; the lock file itself is kept.
        descriptor = -1;
    }
}

ReminderStore::Lock::~Lock()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

// The moved-from Lock gets -1, so only one object ever closes the descriptor and releases the
// lock.
ReminderStore::Lock::Lock(Lock&& other) noexcept : descriptor(std::exchange(other.descriptor, -1))
{
}

ReminderStore::Lock& ReminderStore::Lock::operator=(Lock&& other) noexcept
{
    // Without this guard a self-move would close the held descriptor and then keep it.
    if (this != &other)
    {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = std::exchange(other.descriptor, -1);
    }
    return *this;
}

//==============================================================================
std::string formatReminderState(const ReminderStore::State& state)
{
    // Example: firstSeen 1000, nextShow 604801000, lastSeen 1000, not never gives
    // "1\n1000\n604801000\n1000\n0\n"; the leading "1" is the format number that
    // parseReminderState demands.
    return "1\n" + std::to_string(state.firstSeen) + "\n" + std::to_string(state.nextShow) + "\n" +
           std::to_string(state.lastSeen) + "\n" + (state.neverShow ? "1\n" : "0\n");
}

bool isValidReminderState(const ReminderStore::State& state)
{
    // firstSeen 0 is what a default State holds when no file exists, so a stored file must never
    // carry it.
    return state.firstSeen >= 1 && state.nextShow >= state.firstSeen &&
           state.lastSeen >= state.firstSeen;
}

std::optional<ReminderStore::State> parseReminderState(std::string_view bytes)
{
    // Exactly five lines, each one whole number; a missing line feed or a malformed number
    // anywhere rejects the whole file.
    std::optional<juce::int64> values[5];
    for (auto& value : values)
    {
        std::string_view line;
        if (!takeLine(bytes, line))
            return std::nullopt;
        value = parseWholeNumber(line);
        if (!value)
            return std::nullopt;
    }
    // Rejects bytes after the fifth line, a format number other than 1, and a flag other than 0 or
    // 1.
    if (!bytes.empty() || *values[0] != 1 || (*values[4] != 0 && *values[4] != 1))
        return std::nullopt;

    const ReminderStore::State state{*values[1], *values[2], *values[3], *values[4] == 1};
    if (!isValidReminderState(state))
        return std::nullopt;
    return state;
}

//==============================================================================
ReminderStore::ReminderStore(juce::File folder) : dir(std::move(folder)) {}

ReminderStore::~ReminderStore() = default;

ReminderStore::Lock ReminderStore::takeStateLock() const
{
    // An empty folder gives an unheld lock rather than a lock file at the root.
    if (dir.getFullPathName().isEmpty())
        return Lock(juce::File());
    return Lock(dir.getChildFile(stateLockName));
}

bool ReminderStore::read(State& state) const
{
    // A child of the empty file would lie at the file-system root.
    if (dir.getFullPathName().isEmpty())
        return false;

    // One open, then questions to that descriptor only: no gap between check and use. A
    // symbolic link is refused by the open, and a FIFO or device cannot block it.
    const auto path = dir.getChildFile(stateFileName).getFullPathName();
    const int descriptor =
        openRetrying(path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // A missing file counts as success with state untouched, so firstSeen stays 0 and claim treats
    // it as the first sighting; any other open failure is an error.
    if (descriptor < 0)
        return errno == ENOENT;

    // One byte beyond the largest valid size: filling all 161 bytes proves the file too long
    // without reading the rest.
    char buffer[largestStateBytes + 1];
    size_t length = 0;
    bool failed = !isRegularFile(descriptor);
    while (!failed && length < sizeof(buffer))
    {
        const auto got = ::read(descriptor, buffer + length, sizeof(buffer) - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failed = true;
        // got 0 is end of file; a negative got has already set failed.
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    ::close(descriptor);
    // Empty, too long, unreadable or non-regular files all fail; the descriptor is already closed
    // by now.
    if (failed || length == 0 || length > largestStateBytes)
        return false;

    const auto parsed = parseReminderState(std::string_view(buffer, length));
    if (!parsed)
        return false;
    state = *parsed;
    return true;
}

bool ReminderStore::write(const State& state) const
{
    if (dir.getFullPathName().isEmpty())
        return false;

    const auto target = dir.getChildFile(stateFileName);
    const auto targetPath = target.getFullPathName();
    struct stat info
    {
    };
    // An existing target this user may not write is left alone, even though rename would replace
    // it, since rename needs only write access to the folder.
    if (::lstat(targetPath.toRawUTF8(), &info) == 0 && ::access(targetPath.toRawUTF8(), W_OK) != 0)
        return false;

    juce::File temporary;
    const int descriptor = createTemporaryBeside(target, temporary);
    if (descriptor < 0)
        return false;

    // fsync before rename, so the data reaches the disk before the state file's name points at it.
    const bool written =
        writeAll(descriptor, formatReminderState(state)) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    const auto temporaryPath = temporary.getFullPathName().toStdString();
    // rename replaces the target in one step; on any failure the temporary is unlinked so no stray
    // .tmp files are left.
    if (written && closed && ::rename(temporaryPath.c_str(), targetPath.toRawUTF8()) == 0)
        return true;
    ::unlink(temporaryPath.c_str());
    return false;
}

bool ReminderStore::claim(juce::int64 nowMs)
{
    // Refuses while this instance already holds the visible lock, or when there is no folder.
    if (visibleLock != nullptr || dir.getFullPathName().isEmpty())
        return false;
    // Later than this, a week from now would overflow.
    if (nowMs < 1 || nowMs > latestClaimMs)
        return false;
    // Creates the folder, with its parents, when it is absent.
    if (!dir.createDirectory().wasOk())
        return false;

    // The state lock lives until claim returns, so the read-modify-write below cannot interleave
    // with another instance's; if another instance holds it, this one simply shows nothing.
    const auto stateLock = takeStateLock();
    if (!stateLock.held())
        return false;

    State state;
    // lastSeen after now means the clock has gone back; showing is refused rather than moving the
    // schedule backwards.
    if (!read(state) || state.neverShow || state.lastSeen > nowMs)
        return false;

    // Example: a first claim at nowMs 1000 writes {1000, 604801000, 1000, false}; the card can
    // first show on a claim at or after 604801000.
    if (state.firstSeen == 0)
    {
        // The first sighting only starts the week; a failed write just repeats it next time.
        write({nowMs, nowMs + oneWeekMs, nowMs, false});
        return false;
    }

    state.lastSeen = nowMs;
    // Not due yet: only lastSeen moves forward.
    if (state.nextShow > nowMs)
    {
        write(state);
        return false;
    }

    // Due. The sighting is recorded even when another instance is showing its reminder.
    auto shown = std::make_unique<Lock>(dir.getChildFile(visibleLockName));
    const bool saved = write(state);
    if (!shown->held() || !saved)
        return false;
    visibleLock = std::move(shown);
    return true;
}

bool ReminderStore::saveAnswer(juce::int64 nowMs, bool permanently)
{
    // Only the instance that claimed and holds the visible lock may record an answer.
    if (visibleLock == nullptr)
        return false;
    const auto stateLock = takeStateLock();
    if (!stateLock.held())
        return false;

    State state;
    // firstSeen 0 here means the state file vanished after the claim.
    if (!read(state) || state.firstSeen == 0)
        return false;
    // Already set to never, possibly by another instance, counts as saved without a write.
    if (state.neverShow)
        return true;
    if (permanently)
    {
        state.neverShow = true;
        // max keeps lastSeen from moving backwards when the clock has.
        state.lastSeen = std::max(state.lastSeen, nowMs);
        return write(state);
    }
    // Snooze example: an answer at nowMs 700000000 writes nextShow 1304800000 and lastSeen
    // 700000000, keeping firstSeen; refused when the clock is behind lastSeen or too late to add a
    // week.
    if (state.lastSeen > nowMs || nowMs > latestClaimMs)
        return false;
    return write({state.firstSeen, nowMs + oneWeekMs, nowMs, false});
}

} // namespace novarilumex::release
