#pragma once

#include <cstddef>

// Counts heap allocations made by the calling thread between arm and disarm.
// The program replaces malloc and its relatives (operator new goes through
// malloc), so nothing escapes the count.
namespace allocation_counter
{

void arm();
std::size_t disarm(); // the number of allocations since arm

} // namespace allocation_counter
