#pragma once

#include "ReminderStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace storetest
{

using State = novarilumex::release::ReminderStore::State;
constexpr juce::int64 week = novarilumex::release::ReminderStore::oneWeekMs;
constexpr juce::int64 day = 86400000;
constexpr juce::int64 t0 = 1'760'000'000'000; // an ordinary moment in 2025

// A private folder for one test's store files.
class ScratchFolder
{
public:
    ScratchFolder() { EXPECT_TRUE(root.createDirectory().wasOk()); }
    ~ScratchFolder()
    {
        ::chmod(root.getFullPathName().toRawUTF8(), 0700);
        root.deleteRecursively();
    }
    juce::File file(const char* name) const { return root.getChildFile(name); }

    juce::File root = juce::File::createTempFile("reminder");
};

inline bool writeBytes(const juce::File& file, const std::string& bytes)
{
    // JUCE deletes the file when asked to write nothing.
    if (bytes.empty())
        return file.deleteFile() && file.create().wasOk();
    return file.replaceWithData(bytes.data(), bytes.size());
}

inline std::string readBytes(const juce::File& file)
{
    return file.loadFileAsString().toStdString();
}

// Kills the program when a step that must not block does block.
class Watchdog
{
public:
    explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
    ~Watchdog() { ::alarm(0); }
};

// Runs `body` in a child process and returns its exit status (or -1 when it did not exit).
inline int runInChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::alarm(20);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs `body` in a child process as an ordinary user who owns `folder` and its files, so
// that permission bits the body sets on them hold (root ignores them). Returns the body's
// result: 0 for success, otherwise the number of the step that failed.
inline int runAsOrdinaryUser(const juce::File& folder, const std::function<int()>& body)
{
    constexpr uid_t nobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root)
    {
        ::chown(folder.getFullPathName().toRawUTF8(), nobody, nobody);
        for (const auto& entry : folder.findChildFiles(juce::File::findFiles, false))
            ::lchown(entry.getFullPathName().toRawUTF8(), nobody, nobody);
    }
    return runInChild(
        [&]
        {
            if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                return 99;
            return body();
        });
}

} // namespace storetest
