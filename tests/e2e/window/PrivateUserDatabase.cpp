#include "PrivateUserDatabase.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace morvik::test
{

namespace
{

struct TemporaryHome
{
    std::string path;

    TemporaryHome()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/morvik-e2e-home-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort(); // without it the plug-in would write into the real home
        path = pattern;
    }
    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Copies `text` into the caller's buffer; nullptr when it does not fit.
char* place(const std::string& text, char*& cursor, size_t& left)
{
    if (text.size() + 1 > left)
        return nullptr;
    std::memcpy(cursor, text.c_str(), text.size() + 1);
    char* placed = cursor;
    cursor += text.size() + 1;
    left -= text.size() + 1;
    return placed;
}

} // namespace

const std::string& privateUserHome()
{
    static TemporaryHome home;
    return home.path;
}

} // namespace morvik::test

// The plug-in finds its per-user folders through the C library's user database, never
// $HOME. The executable's own definition comes first in the dynamic linker's search, so
// this one also answers the bundle loaded into the program: the plug-in under test keeps
// its files in a private folder and never touches the real home.
extern "C" __attribute__((visibility("default"))) int
getpwuid_r(uid_t uid, passwd* entry, char* buffer, size_t bytes, passwd** result)
{
    *result = nullptr;
    char* cursor = buffer;
    size_t left = bytes;
    char* name = morvik::test::place("morvik-test", cursor, left);
    char* empty = morvik::test::place("", cursor, left);
    char* home = morvik::test::place(morvik::test::privateUserHome(), cursor, left);
    char* shell = morvik::test::place("/bin/sh", cursor, left);
    if (name == nullptr || empty == nullptr || home == nullptr || shell == nullptr)
        return ERANGE;
    *entry = passwd{name, empty, uid, ::getgid(), empty, home, shell};
    *result = entry;
    return 0;
}
