/*
 * Exercises ReminderStore, the file-backed weekly schedule for the support reminder. It covers the
 * exact text form of State, whole-file reads and writes, and claim's decision on whether a
 * reminder is due. It also covers the lock files that let at most one store show across processes,
 * and the answers saved while showing. Fixture helpers build a fresh store over a scratch folder
 * on each call, so a step sees only what went through the file. Several tests fork children, some
 * as an unprivileged user, because lock and permission behaviour only appears across processes.
 */
#include "StoreTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <limits>

using novarilumex::release::formatReminderState;
using novarilumex::release::parseReminderState;
using novarilumex::release::ReminderStore;
using namespace storetest;

namespace
{

// The top of the clock, used to probe the point where adding a week would overflow.
constexpr juce::int64 largest = std::numeric_limits<juce::int64>::max();

class ReminderStoreTest : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    // The file name the store is expected to use inside its folder; tests read and write it
    // directly to plant damaged or crafted bytes.
    juce::File stateFile = scratch.file("support-v1.txt");

    // A new store on every call means no in-memory state or held lock carries over between steps,
    // unlike the named stores some tests keep alive.
    ReminderStore store() const { return ReminderStore(scratch.root); }

    // Reads through a fresh store; a failed read flags the test but still returns a default State.
    State stored() const
    {
        State state;
        EXPECT_TRUE(store().read(state));
        return state;
    }

    void seed(const State& state) const { ASSERT_TRUE(store().write(state)); }

    // The week has passed: the next claim is due.
    void seedDue() const { seed({t0, t0 + week, t0 + day, false}); }
};

} // namespace

//==============================================================================
TEST(ReminderStateParseTest, AcceptsOnlyTheExactForm)
{
    // The four fields are written in this order after the version line "1"; the second and third
    // are the ones the table's comments call nextShow and lastSeen.
    const State good{1760000000000, 1760604800000, 1760000000001, false};
    struct Case
    {
        std::string bytes;
        bool accepted;
    };
    // Accepted: version 1 and four decimal values, each ending in a bare LF, with values up to the
    // int64 maximum. Rejected: missing or extra lines, CR, signs, spaces, non-digits, an embedded
    // NUL, overflow past the maximum, and a flag other than 0 or 1. Also rejected are well-formed
    // values that break the rules: all zeros, a negative first value, or nextShow or lastSeen
    // earlier than the first value.
    const Case table[] = {
        {"1\n1760000000000\n1760604800000\n1760000000001\n0\n", true},
        {"1\n1760000000000\n1760604800000\n1760000000001\n1\n", true},
        {"1\n1\n1\n1\n0\n", true},
        {"1\n1\n9223372036854775807\n9223372036854775807\n0\n", true},
        // Anything but the one form.
        {"", false},
        {"1\n1760000000000\n1760604800000\n1760000000001\n0", false},     // no final feed
        {"1\n1760000000000\n1760604800000\n1760000000001\n0\n\n", false}, // after the fifth
        {"1\n1760000000000\n1760604800000\n1760000000001\n0\n7\n", false},
        {"1\r\n1760000000000\n1760604800000\n1760000000001\n0\n", false}, // CR
        {"1\n1760000000000\r\n1760604800000\n1760000000001\n0\n", false},
        {"2\n1760000000000\n1760604800000\n1760000000001\n0\n", false}, // version
        {"1\n1760000000000\n1760604800000\n1760000000001\n2\n", false}, // neverShow 2
        {"1\n1760000000000\n1760604800000\n1760000000001\n-0x\n", false},
        {"1\n9223372036854775808\n9223372036854775808\n9223372036854775808\n0\n", false},
        {"1\n+1760000000000\n1760604800000\n1760000000001\n0\n", false},
        {"1\n 1760000000000\n1760604800000\n1760000000001\n0\n", false},
        {"1\n1760000000000 \n1760604800000\n1760000000001\n0\n", false},
        {"1\n01x\n1760604800000\n1760000000001\n0\n", false},
        {"1\n\n1760604800000\n1760000000001\n0\n", false},
        {"1\n1760000000000\n1760604800000\n0\n", false}, // a line short
        {"1\n1.5\n1760604800000\n1760000000001\n0\n", false},
        {std::string("1\n17600\0", 8) + "00000000\n1760604800000\n1760000000001\n0\n", false},
        // Shapes that parse but hold no valid state.
        {"1\n0\n0\n0\n0\n", false},
        {"1\n-5\n1\n1\n0\n", false},
        {"1\n1760000000000\n1759999999999\n1760000000001\n0\n", false}, // nextShow first
        {"1\n1760000000000\n1760604800000\n1759999999999\n0\n", false}, // lastSeen first
    };
    for (const auto& [bytes, accepted] : table)
        EXPECT_EQ(parseReminderState(bytes).has_value(), accepted) << bytes;

    // Formatting a valid state and parsing it back gives the same state.
    EXPECT_EQ(parseReminderState(formatReminderState(good)), good);
    EXPECT_EQ(formatReminderState(good), "1\n1760000000000\n1760604800000\n1760000000001\n0\n");
    // Formatting checks nothing: a negative first value that the parser would refuse is still
    // written out, and true is written as 1.
    EXPECT_EQ(formatReminderState({-3, 4, 5, true}), "1\n-3\n4\n5\n1\n");
}

//==============================================================================
TEST_F(ReminderStoreTest, ReadLeavesTheStateAloneWithoutAFile)
{
    // With no state file, read succeeds and leaves the caller's values untouched, so a caller's
    // defaults survive a missing file.
    State state{7, 8, 9, true};
    EXPECT_TRUE(store().read(state));
    EXPECT_EQ(state, (State{7, 8, 9, true}));
}

TEST_F(ReminderStoreTest, ReadRefusesDamagedOversizedAndEmptyFiles)
{
    const std::string valid = "1\n1760000000000\n1760604800000\n1760000000001\n0\n";
    // An empty file is refused, unlike a missing one. At 161 bytes a file is refused whether it
    // holds digits or a valid state padded with line feeds. The same 46-byte valid state is
    // accepted once the file holds only it.
    const std::string cases[] = {std::string(),
                                 std::string(161, '1'),
                                 valid + std::string(161 - valid.size(), '\n'),
                                 std::string(5000, '7'),
                                 "1\n1\n1\n1\n0\n\n",
                                 "garbage"};
    for (const auto& bytes : cases)
    {
        ASSERT_TRUE(writeBytes(stateFile, bytes));
        State state;
        EXPECT_FALSE(store().read(state)) << bytes.size();
    }
    ASSERT_TRUE(writeBytes(stateFile, valid));
    EXPECT_EQ(stored(), (State{1760000000000, 1760604800000, 1760000000001, false}));
}

TEST_F(ReminderStoreTest, WriteReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    // The second write must replace the first, not append to it. The file ends up holding exactly
    // one formatted state, and the folder contains nothing but that file.
    seed({t0, t0 + week, t0, false});
    seed({t0, t0 + 2 * week, t0 + day, true});
    EXPECT_EQ(readBytes(stateFile), formatReminderState({t0, t0 + 2 * week, t0 + day, true}));
    const auto files = scratch.root.findChildFiles(juce::File::findFilesAndDirectories, false);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0], stateFile);
}

TEST_F(ReminderStoreTest, AnEmptyFolderIsRefusedNotTakenForTheRoot)
{
    // A default juce::File has an empty path. Read, write, claim and the state lock all refuse it
    // instead of resolving names against the filesystem root, which the last check confirms by
    // looking for the state file at "/".
    ReminderStore nowhere{juce::File()};
    State state;
    EXPECT_FALSE(nowhere.read(state));
    EXPECT_FALSE(nowhere.write({t0, t0, t0, false}));
    EXPECT_FALSE(nowhere.claim(t0));
    EXPECT_FALSE(nowhere.takeStateLock().held());
    EXPECT_FALSE(juce::File("/support-v1.txt").exists());
}

//==============================================================================
TEST_F(ReminderStoreTest, ClaimFollowsTheWeeklySchedule)
{
    // First sight only starts the week.
    EXPECT_FALSE(store().claim(t0));
    // The first claim finds no file and records the sighting as both the start and lastSeen, with
    // nextShow one week later; it never shows on that call.
    EXPECT_EQ(readBytes(stateFile), formatReminderState({t0, t0 + week, t0, false}));

    // Six days later: not yet due, the sighting is recorded.
    EXPECT_FALSE(store().claim(t0 + 6 * day));
    EXPECT_EQ(stored(), (State{t0, t0 + week, t0 + 6 * day, false}));

    // One millisecond before the week is over, then exactly at its end.
    EXPECT_FALSE(store().claim(t0 + week - 1));
    // A named store is kept because the visible lock it takes on success must stay held for the
    // checks below. lastSeen moves to the claim time, but nextShow stays at t0 + week.
    ReminderStore showing(scratch.root);
    EXPECT_TRUE(showing.claim(t0 + week));
    EXPECT_TRUE(showing.holdsVisibleLock());
    EXPECT_EQ(stored(), (State{t0, t0 + week, t0 + week, false}));

    // One claim per store.
    EXPECT_FALSE(showing.claim(t0 + week + 1));
}

TEST_F(ReminderStoreTest, ClaimEightDaysAfterTheFirstIsDue)
{
    EXPECT_FALSE(store().claim(t0));
    ReminderStore later(scratch.root);
    // Eight days after the first sighting is past nextShow, so this claim shows.
    EXPECT_TRUE(later.claim(t0 + 8 * day));
    // Showing does not move the date: closing without an answer brings it back next time.
    EXPECT_EQ(stored(), (State{t0, t0 + week, t0 + 8 * day, false}));
    // Releasing the lock without an answer leaves nextShow where it was, so the claim on day 9 is
    // due again.
    later.releaseVisibleLock();
    EXPECT_TRUE(ReminderStore(scratch.root).claim(t0 + 9 * day));
}

TEST_F(ReminderStoreTest, ClaimRefusesNeverShowFutureStatesAndDamagedFiles)
{
    // With neverShow set, even a claim thirty days later is refused, and the file is not touched,
    // not even lastSeen.
    seed({t0, t0 + week, t0 + day, true});
    EXPECT_FALSE(store().claim(t0 + 30 * day));
    EXPECT_EQ(stored(), (State{t0, t0 + week, t0 + day, true}));

    // A clock set back before lastSeen.
    seed({t0, t0 + week, t0 + 20 * day, false});
    // Day 19 is before the stored lastSeen of day 20, so the claim is refused and lastSeen does
    // not go backwards.
    EXPECT_FALSE(store().claim(t0 + 19 * day));
    EXPECT_EQ(stored().lastSeen, t0 + 20 * day);

    // A damaged file is never repaired by a claim.
    const std::string damaged = "1\n1760000000000\n1760604800000\n1760000000001\n2\n";
    ASSERT_TRUE(writeBytes(stateFile, damaged));
    // A flag value of 2 makes the file unparsable; the claim refuses, and the bytes stay exactly
    // as planted.
    EXPECT_FALSE(store().claim(t0 + 30 * day));
    EXPECT_EQ(readBytes(stateFile), damaged);
}

TEST_F(ReminderStoreTest, ClaimGuardsTheEndsOfTheClock)
{
    // A folder two levels deep that does not exist yet; a refused claim must not create it.
    const auto folder = scratch.root.getChildFile("deeper").getChildFile("Shared");
    // Zero and negative times are refused. So is any time whose week would end past the int64
    // maximum: largest - week + 1 plus one week is largest + 1.
    for (const juce::int64 now : {juce::int64{0}, juce::int64{-1}, largest - week + 1, largest})
    {
        EXPECT_FALSE(ReminderStore(folder).claim(now)) << now;
        EXPECT_FALSE(folder.exists()) << now;
    }
    // The latest moment allowed still starts a week that fits.
    EXPECT_FALSE(ReminderStore(folder).claim(largest - week));
    State state;
    // The accepted claim created both missing folder levels and wrote nextShow exactly at the
    // maximum.
    EXPECT_TRUE(ReminderStore(folder).read(state));
    EXPECT_EQ(state, (State{largest - week, largest, largest - week, false}));
    // The same moment again is a sighting before nextShow, so it still shows no reminder.
    EXPECT_FALSE(ReminderStore(folder).claim(largest - week));

    // The first moment allowed.
    EXPECT_FALSE(store().claim(1));
    // 1 is the smallest accepted time, giving nextShow = 1 + week.
    EXPECT_EQ(stored(), (State{1, 1 + week, 1, false}));
}

//==============================================================================
TEST_F(ReminderStoreTest, OnlyOneOfTwoStoresInOneProcessShows)
{
    seedDue();
    ReminderStore first(scratch.root);
    ReminderStore second(scratch.root);
    // Both stores live in one process. The visible lock held by first makes second refuse, yet
    // second still writes its sighting.
    EXPECT_TRUE(first.claim(t0 + 8 * day));
    // The other store still records its sighting.
    EXPECT_FALSE(second.claim(t0 + 9 * day));
    EXPECT_EQ(stored().lastSeen, t0 + 9 * day);

    // Once first releases the lock, a third store claiming on day 10 can show, since nextShow has
    // not moved.
    first.releaseVisibleLock();
    ReminderStore third(scratch.root);
    EXPECT_TRUE(third.claim(t0 + 10 * day));
}

TEST_F(ReminderStoreTest, AHeldStateLockMeansNoReminderAndNoWrite)
{
    seedDue();
    const auto before = readBytes(stateFile);
    // Taking the state lock from outside the store, under its lock-file name, makes claim give up:
    // it shows no reminder and leaves the file's bytes unchanged.
    const ReminderStore::Lock elsewhere(scratch.file("support-state.lock"));
    ASSERT_TRUE(elsewhere.held());
    EXPECT_FALSE(store().claim(t0 + 8 * day));
    EXPECT_EQ(readBytes(stateFile), before);
}

TEST_F(ReminderStoreTest, LockFilesStayPrivateAndInPlace)
{
    seedDue();
    {
        // The showing store lives only inside this block, so its locks are released before the
        // files are inspected.
        ReminderStore showing(scratch.root);
        ASSERT_TRUE(showing.claim(t0 + 8 * day));
    }
    for (const char* name : {"support-state.lock", "support-visible.lock"})
    {
        // lstat is used rather than stat so that a symlink is seen as itself and fails S_ISREG.
        // Both lock files must be regular files that only the owner can read and write.
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(scratch.file(name).getFullPathName().toRawUTF8(), &info), 0) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // Released with the store.
    EXPECT_TRUE(ReminderStore::Lock(scratch.file("support-visible.lock")).held());
}

TEST_F(ReminderStoreTest, TwoProcessesNeverBothShow)
{
    // Twenty rounds raise the chance of catching a race between the two processes; each round
    // starts from a due state.
    for (int round = 0; round < 20; ++round)
    {
        seedDue();
        // Each side claims at the go signal, then keeps its store (and a shown reminder's
        // lock) until the other side has claimed too.
        int toChild[2];
        int toParent[2];
        ASSERT_EQ(::pipe(toChild), 0);
        ASSERT_EQ(::pipe(toParent), 0);
        // Returns 1 if shown, 0 if not, and 2 on a pipe failure. Each side waits for its go byte,
        // claims, sends 'd' to the other side, then waits for the other's 'd'. That way neither
        // store is destroyed, and no visible lock is released, until both sides have claimed.
        const auto claimTogether = [&](int in, int out)
        {
            char byte = 0;
            if (::read(in, &byte, 1) != 1)
                return 2;
            ReminderStore mine(scratch.root);
            const bool shown = mine.claim(t0 + 8 * day);
            if (::write(out, "d", 1) != 1 || ::read(in, &byte, 1) != 1)
                return 2;
            return shown ? 1 : 0;
        };
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(claimTogether(toChild[0], toParent[1]));
        ASSERT_GT(child, 0);
        // The parent sends both go bytes, one down the child's pipe and one into its own, so both
        // sides start claiming at about the same moment.
        ASSERT_EQ(::write(toChild[1], "g", 1), 1);
        ASSERT_EQ(::write(toParent[1], "g", 1), 1);
        const int here = claimTogether(toParent[0], toChild[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The parent closes all four pipe ends once the child has exited.
        for (const int descriptor : {toChild[0], toChild[1], toParent[0], toParent[1]})
            ::close(descriptor);
        ASSERT_TRUE(WIFEXITED(status));
        const int there = WEXITSTATUS(status);
        ASSERT_LE(here, 1);
        ASSERT_LE(there, 1);
        // At most one of the two processes may have shown the reminder.
        EXPECT_LE(here + there, 1) << "round " << round;
        // Deleting the file also asserts that it still exists; the next round's seedDue writes it
        // again.
        ASSERT_TRUE(stateFile.deleteFile());
    }
}

TEST_F(ReminderStoreTest, AnotherProcessShowingMeansNoReminderButTheSightingCounts)
{
    seedDue();
    ReminderStore showing(scratch.root);
    ASSERT_TRUE(showing.claim(t0 + 8 * day));
    // The child finds the visible lock held in the parent, so it returns 0, yet its day-9 sighting
    // still reaches the file.
    const int result = runInChild([&] { return ReminderStore(scratch.root).claim(t0 + 9 * day); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stored().lastSeen, t0 + 9 * day);
}

//==============================================================================
TEST_F(ReminderStoreTest, ASymlinkedStateFileIsRefused)
{
    const auto elsewhere = scratch.file("elsewhere.txt");
    // The state file's name is a symlink to a valid state elsewhere. Read and claim must both
    // refuse it, and the target's contents must stay as they were.
    ASSERT_TRUE(writeBytes(elsewhere, formatReminderState({t0, t0 + week, t0, false})));
    ASSERT_TRUE(elsewhere.createSymbolicLink(stateFile, false));
    State state;
    EXPECT_FALSE(store().read(state));
    EXPECT_FALSE(store().claim(t0 + 8 * day));
    EXPECT_EQ(readBytes(elsewhere), formatReminderState({t0, t0 + week, t0, false}));

    // A link to nowhere is no missing file either.
    ASSERT_TRUE(stateFile.deleteFile());
    // A dangling link is refused too, rather than treated as a missing file and replaced by a
    // first sighting.
    ASSERT_TRUE(scratch.file("nowhere").createSymbolicLink(stateFile, false));
    EXPECT_FALSE(store().read(state));
    EXPECT_FALSE(store().claim(t0));
}

TEST_F(ReminderStoreTest, ASymlinkedLockFileIsNeverTaken)
{
    seedDue();
    const auto target = scratch.file("target");
    ASSERT_TRUE(writeBytes(target, "keep"));
    // A symlink in place of either lock file makes claim refuse, and the link's target keeps its
    // contents.
    ASSERT_TRUE(target.createSymbolicLink(scratch.file("support-state.lock"), false));
    EXPECT_FALSE(store().claim(t0 + 8 * day));
    EXPECT_EQ(readBytes(target), "keep");

    ASSERT_TRUE(scratch.file("support-state.lock").deleteFile());
    ASSERT_TRUE(target.createSymbolicLink(scratch.file("support-visible.lock"), false));
    EXPECT_FALSE(store().claim(t0 + 8 * day));
    // A lock link pointing at a missing file creates nothing there.
    const auto missing = scratch.file("missing");
    // Taking a lock through a dangling link must fail without creating the file the link points
    // to.
    ASSERT_TRUE(missing.createSymbolicLink(scratch.file("dangling"), false));
    EXPECT_FALSE(ReminderStore::Lock(scratch.file("dangling")).held());
    EXPECT_FALSE(missing.exists());
}

TEST_F(ReminderStoreTest, AFifoCannotBlockTheStore)
{
    // If opening a FIFO blocked, the alarm would end the test after 10 seconds instead of letting
    // it hang.
    const Watchdog watchdog(10);
    // A FIFO at the state path must be refused by both read and claim; at a lock path, the lock
    // must not be held.
    ASSERT_EQ(::mkfifo(stateFile.getFullPathName().toRawUTF8(), 0600), 0);
    State state;
    EXPECT_FALSE(store().read(state));
    EXPECT_FALSE(store().claim(t0));

    const auto lockFifo = scratch.file("fifo.lock");
    ASSERT_EQ(::mkfifo(lockFifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE(ReminderStore::Lock(lockFifo).held());
}

TEST_F(ReminderStoreTest, AReadOnlyFolderShowsNothingAndChangesNothing)
{
    seedDue();
    const auto before = readBytes(stateFile);
    // Runs as an unprivileged owner so that mode 0500 really denies writes. Each nonzero return
    // names the step that succeeded when it should have failed.
    const int result =
        runAsOrdinaryUser(scratch.root,
                          [&]
                          {
                              ::chmod(scratch.root.getFullPathName().toRawUTF8(), 0500);
                              ReminderStore mine(scratch.root);
                              if (mine.write({t0, t0, t0, false}))
                                  return 1;
                              if (mine.claim(t0 + 8 * day))
                                  return 2;
                              if (mine.claim(t0))
                                  return 3;
                              return 0;
                          });
    EXPECT_EQ(result, 0);
    // Nothing in the read-only folder changed.
    EXPECT_EQ(readBytes(stateFile), before);
}

//==============================================================================
TEST_F(ReminderStoreTest, AnswersAreSavedOnlyWhileShowing)
{
    seedDue();
    ReminderStore showing(scratch.root);
    // Before a successful claim the store is not showing, so an answer is refused.
    EXPECT_FALSE(showing.saveAnswer(t0 + 8 * day, false));
    ASSERT_TRUE(showing.claim(t0 + 8 * day));

    // "Not now" snoozes a week from the answer.
    EXPECT_TRUE(showing.saveAnswer(t0 + 9 * day, false));
    EXPECT_EQ(stored(), (State{t0, t0 + 9 * day + week, t0 + 9 * day, false}));

    // "Don't show again" keeps the later time and sticks.
    EXPECT_TRUE(showing.saveAnswer(t0 + 8 * day, true));
    EXPECT_EQ(stored(), (State{t0, t0 + 9 * day + week, t0 + 9 * day, true}));
    // Once neverShow is set, a later "not now" still reports success but changes nothing, so the
    // flag cannot be undone.
    EXPECT_TRUE(showing.saveAnswer(t0 + 10 * day, false));
    EXPECT_EQ(stored(), (State{t0, t0 + 9 * day + week, t0 + 9 * day, true}));
}

TEST_F(ReminderStoreTest, ASnoozeRefusesAClockBeforeLastSeenOrNearTheEnd)
{
    seedDue();
    ReminderStore showing(scratch.root);
    ASSERT_TRUE(showing.claim(t0 + 8 * day));
    const auto before = readBytes(stateFile);
    // Day 7 is before the day-8 lastSeen, and largest - week + 1 would push nextShow past the
    // int64 maximum; both are refused without writing.
    EXPECT_FALSE(showing.saveAnswer(t0 + 7 * day, false));
    EXPECT_FALSE(showing.saveAnswer(largest - week + 1, false));
    EXPECT_EQ(readBytes(stateFile), before);
    // A damaged file is not overwritten by an answer.
    ASSERT_TRUE(writeBytes(stateFile, "damaged"));
    // A file that no longer parses is left as it is, and the answer reports failure.
    EXPECT_FALSE(showing.saveAnswer(t0 + 9 * day, true));
    EXPECT_EQ(readBytes(stateFile), "damaged");
}

TEST_F(ReminderStoreTest, AnAnswerInAFolderThatBecameReadOnlyIsNotSaved)
{
    seedDue();
    const int result =
        runAsOrdinaryUser(scratch.root,
                          [&]
                          {
                              // The claim happens while the folder is writable, so only the answer
                              // meets the read-only folder. The failed save keeps the visible
                              // lock, and the same answer succeeds once write access returns.
                              ReminderStore mine(scratch.root);
                              if (!mine.claim(t0 + 8 * day))
                                  return 1;
                              ::chmod(scratch.root.getFullPathName().toRawUTF8(), 0500);
                              if (mine.saveAnswer(t0 + 9 * day, true))
                                  return 2;
                              if (!mine.holdsVisibleLock())
                                  return 3;
                              ::chmod(scratch.root.getFullPathName().toRawUTF8(), 0700);
                              if (!mine.saveAnswer(t0 + 9 * day, true))
                                  return 4;
                              return 0;
                          });
    EXPECT_EQ(result, 0);
    // The parent confirms that the child's final answer was stored.
    EXPECT_TRUE(stored().neverShow);
}
