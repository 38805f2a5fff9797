#pragma once

namespace morvik
{

// The editor scale nearest to `scale` among 0.75, 1, 1.25, 1.5 and 2; a tie goes to the
// smaller value except between 0.75 and 1, which goes to 1. Not finite gives 1.
float snapUiScale(double scale);

} // namespace morvik
