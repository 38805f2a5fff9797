#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace novarilumex::release
{

// The support reminder's schedule, shared by every instance of the maker's plug-ins under one
// user account: one small text file and two lock files in the maker's shared folder. Every
// lock is taken without waiting; an instance that cannot take one simply shows no reminder.
class ReminderStore
{
public:
    struct State
    {
        juce::int64 firstSeen = 0; // ms since 1970 of the first claim ever; 0: no file yet
        juce::int64 nextShow = 0;  // the earliest time the reminder may show again
        juce::int64 lastSeen = 0;  // the last claim or dismissal
        bool neverShow = false;    // the user chose "Don't show again"

        bool operator==(const State&) const = default;
    };

    // An exclusive lock on a lock file, held while the object lives. The file is created
    // (mode 0600) when absent, never followed through a symbolic link and never deleted.
    class Lock
    {
    public:
        explicit Lock(const juce::File& file);
        ~Lock();
        Lock(Lock&& other) noexcept;
        Lock& operator=(Lock&& other) noexcept;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        bool held() const { return descriptor >= 0; }

    private:
        int descriptor = -1;
    };

    static constexpr juce::int64 oneWeekMs = 604800000;
    static constexpr const char* stateFileName = "support-v1.txt";
    static constexpr const char* stateLockName = "support-state.lock";
    static constexpr const char* visibleLockName = "support-visible.lock";
    // A valid state file is at most this long; one byte more is read to notice a longer one.
    static constexpr size_t largestStateBytes = 160;

    explicit ReminderStore(juce::File folder);
    ~ReminderStore();

    // True when this instance may show the reminder now; it then holds the visible lock
    // until the answer is recorded or the store is destroyed.
    bool claim(juce::int64 nowMs);

    // Records the user's answer while the visible lock is held: "Don't show again" when
    // `permanently`, else a snooze of one week from `nowMs`. True when the answer is saved.
    bool saveAnswer(juce::int64 nowMs, bool permanently);

    // Fills `state` from the state file; true with `state` untouched when there is no file.
    bool read(State& state) const;
    // Replaces the state file in one step, so readers see the old or the new file whole.
    bool write(const State& state) const;

    Lock takeStateLock() const;
    bool holdsVisibleLock() const { return visibleLock != nullptr; }
    void releaseVisibleLock() { visibleLock.reset(); }
    const juce::File& folder() const { return dir; }

private:
    juce::File dir;
    std::unique_ptr<Lock> visibleLock;
};

// The state file's text form: five lines ("1", firstSeen, nextShow, lastSeen, "0" or "1"),
// each ended by a line feed.
std::string formatReminderState(const ReminderStore::State& state);

// The state held by a file's bytes, when they are exactly that form with a valid state.
std::optional<ReminderStore::State> parseReminderState(std::string_view bytes);

// firstSeen at least 1, and neither nextShow nor lastSeen before it.
bool isValidReminderState(const ReminderStore::State& state);

} // namespace novarilumex::release
