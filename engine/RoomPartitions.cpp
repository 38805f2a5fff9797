/*
 * Builds the 256 and 2048 partition sizes. Their constructor, block and clear bodies take no
 * action.
 */
#include "RoomPartitions.h"

template <int N> RoomPartitions<N>::RoomPartitions(const float*, const float*, int, int) {}

template <int N> void RoomPartitions<N>::tickBlock(const float*, const float*, float*, float*, int)
{
}

template <int N> void RoomPartitions<N>::clear() {}

template class RoomPartitions<256>;
template class RoomPartitions<2048>;
