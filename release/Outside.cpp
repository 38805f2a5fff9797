#include "Outside.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace novarilumex::release
{

namespace
{

// A scheme (a letter, then letters, digits, '+', '-' or '.') and a colon, then printable
// ASCII only. Anything else could be read by the opener as an option or a local file.
bool isPlainAddress(const std::string& address)
{
    const auto colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size())
        return false;
    if (!juce::CharacterFunctions::isLetter(address[0]))
        return false;
    for (size_t i = 1; i < colon; ++i)
    {
        const char c = address[i];
        if (!juce::CharacterFunctions::isLetterOrDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return false;
    return true;
}

// Openers normally hand the address on and exit at once. They are reaped without waiting on
// each later launch, so no thread of ours outlives an unloaded plug-in.
std::vector<pid_t>& runningOpeners()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapFinishedOpeners()
{
    auto& pids = runningOpeners();
    std::erase_if(pids,
                  [](pid_t pid)
                  {
                      int status = 0;
                      const auto result = ::waitpid(pid, &status, WNOHANG);
                      return result == pid || (result < 0 && errno == ECHILD);
                  });
}

struct SpawnSettings
{
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool ready = false;

    SpawnSettings()
    {
        if (posix_spawn_file_actions_init(&actions) != 0)
            return;
        if (posix_spawnattr_init(&attributes) != 0)
        {
            posix_spawn_file_actions_destroy(&actions);
            return;
        }
        sigset_t none;
        sigemptyset(&none);
        // The host's descriptors and blocked signals stay with the host.
        ready = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
                posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK) == 0;
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

} // namespace

bool openLinkWithDesktop(const juce::String& address)
{
    const std::string text = address.toStdString();
    if (!isPlainAddress(text))
        return false;

    reapFinishedOpeners();

    SpawnSettings settings;
    if (!settings.ready)
        return false;

    std::string program = "xdg-open";
    std::string argument = text;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), &settings.actions, &settings.attributes, arguments,
                     environ) != 0)
        return false;
    runningOpeners().push_back(pid);
    return true;
}

Outside::Outside()
    : copyText([](const juce::String& text) { juce::SystemClipboard::copyTextToClipboard(text); })
{
}

Outside& outside()
{
    static Outside instance;
    return instance;
}

ScopedOutside::ScopedOutside(Outside replacement) : previous(std::move(outside()))
{
    outside() = std::move(replacement);
}

ScopedOutside::~ScopedOutside()
{
    outside() = std::move(previous);
}

} // namespace novarilumex::release
