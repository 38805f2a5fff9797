#pragma once

#include "WavLayout.h"

#include <cstdint>
#include <vector>

namespace morvik
{

// A plain RIFF file holding only the checked "fmt " and "data" chunks of an accepted
// file, for the sample reader. The reader then sees exactly the layout that was
// checked: it never parses metadata chunks, never meets RF64 size fields it reads
// differently (a zero ds64 data size, an empty chunk before "data"), and never reads
// past the checked data.
std::vector<uint8_t> buildWavReaderImage(const uint8_t* bytes, const WavLayout& layout);

} // namespace morvik
