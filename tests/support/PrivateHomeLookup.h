#pragma once

#include <pwd.h>

#include <cstring>
#include <string>

namespace morvik::test
{

// The home folder the user-database lookup below answers with: a private one, never the
// real home.
inline std::string privateHome;

// A user-database lookup for the outside seam that gives `privateHome` as the home folder.
inline int privateHomeLookup(uid_t, passwd* entry, char* buffer, size_t bytes, passwd** result)
{
    std::strncpy(buffer, privateHome.c_str(), bytes - 1);
    buffer[bytes - 1] = 0;
    entry->pw_dir = buffer;
    *result = entry;
    return 0;
}

} // namespace morvik::test
