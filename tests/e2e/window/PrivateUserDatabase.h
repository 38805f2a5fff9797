#pragma once

#include <string>

namespace morvik::test
{

// The home folder this program's user-database lookups answer with: a private temporary
// folder, created on first use and removed when the program ends.
const std::string& privateUserHome();

} // namespace morvik::test
