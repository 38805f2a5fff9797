/*
 * Tests RoomPartitions, a partitioned stereo convolver with a block size set as a template
 * parameter (256 and 2048 here). It plays an impulse starting at an offset for a given length,
 * after a fixed latency. Typed tests run each block size against a double-precision direct
 * convolution, a unit impulse per channel, silence through the latency, call-size independence,
 * clear and empty calls. Two plain tests check partition counts and that a tail starting at 3840
 * lines up with the head.
 */
#include "RoomImpulseTestSignals.h"

#include "RoomPartitions.h"

#include <gtest/gtest.h>

#include <memory>

using namespace convolution_test;

namespace
{

template <typename Convolver>
std::unique_ptr<Convolver> makeConvolver(const Stereo& impulse, int offset = 0)
{
    // The convolver reads from the offset onward, so the length shrinks by the offset.
    const int length = static_cast<int>(impulse.left.size()) - offset;
    return std::make_unique<Convolver>(impulse.left.data(), impulse.right.data(), offset, length);
}

template <typename Convolver> Stereo run(Convolver& convolver, const Stereo& input, int chunk)
{
    return runInChunks(input, chunk,
                       [&](const float* inL, const float* inR, float* outL, float* outR, int n)
                       { convolver.tickBlock(inL, inR, outL, outR, n); });
}

template <typename Convolver> class RoomPartitionsTest : public ::testing::Test
{
};

using BlockSizes = ::testing::Types<RoomPartitions<256>, RoomPartitions<2048>>;
// Each typed test runs once for every block size in BlockSizes.
TYPED_TEST_SUITE(RoomPartitionsTest, BlockSizes);

} // namespace

TEST(RoomPartitionsSplit, PartitionCountFollowsImpulseLength)
{
    struct Case
    {
        int length;
        int headPartitions;
        int tailPartitions;
    };
    // The partition count is ceil(length / blockSize) with a minimum of one, so a zero-length
    // impulse still gets one partition. 257 samples at 256 give 2, and 40961 at 2048 give 21.
    const Case cases[] = {{0, 1, 1},     {1, 1, 1},        {256, 1, 1},
                          {257, 2, 1},   {2048, 8, 1},     {2049, 9, 2},
                          {3840, 15, 2}, {40960, 160, 20}, {40961, 161, 21}};
    for (const Case& c : cases)
    {
        const Stereo impulse = noise(std::max(c.length, 1), 1);
        RoomPartitions<256> head(impulse.left.data(), impulse.right.data(), 0, c.length);
        auto tail = std::make_unique<RoomPartitions<2048>>(impulse.left.data(),
                                                           impulse.right.data(), 0, c.length);
        EXPECT_EQ(head.partitionCount(), c.headPartitions) << c.length;
        EXPECT_EQ(tail->partitionCount(), c.tailPartitions) << c.length;
    }
}

TYPED_TEST(RoomPartitionsTest, MatchesDirectConvolutionAfterItsLatency)
{
    constexpr int n = TypeParam::blockSize;
    // Enough partitions and signal that the input ring wraps several times.
    const Stereo impulse = decayingNoise(n * 15 - 17, 2);
    const Stereo input = noise(n * 12, 3);
    // The output runs long enough for the last input sample to pass through the whole impulse and
    // the latency.
    const int total =
        static_cast<int>(input.left.size() + impulse.left.size()) + TypeParam::latency;
    auto convolver = makeConvolver<TypeParam>(impulse);
    const Stereo output = run(*convolver, padded(input, total), 64);
    // Every output is checked at block size 256, but only every 7th at 2048.
    const int stride = n == 256 ? 1 : 7;
    EXPECT_LT(relativeError(output.left, input.left, impulse.left, TypeParam::latency, 0, stride),
              1e-5);
    EXPECT_LT(
        relativeError(output.right, input.right, impulse.right, TypeParam::latency, 0, stride),
        1e-5);
}

TYPED_TEST(RoomPartitionsTest, UnitImpulseDelaysEachChannelOnItsOwn)
{
    Stereo impulse = silence(TypeParam::blockSize * 2);
    impulse.left[0] = 1.0f;
    impulse.right[5] = -0.5f;
    const Stereo input = noise(TypeParam::blockSize * 6, 4);
    auto convolver = makeConvolver<TypeParam>(impulse);
    const Stereo output = run(*convolver, input, 100);
    const int latency = TypeParam::latency;
    for (int t = 0; t < static_cast<int>(input.left.size()); ++t)
    {
        const float left = t >= latency ? input.left[t - latency] : 0.0f;
        // The right impulse is −0.5 at index 5, so the right output is the input scaled by −0.5
        // and delayed 5 samples beyond the latency.
        const float right = t >= latency + 5 ? -0.5f * input.right[t - latency - 5] : 0.0f;
        ASSERT_NEAR(output.left[t], left, 1e-6f) << t;
        ASSERT_NEAR(output.right[t], right, 1e-6f) << t;
    }
}

TYPED_TEST(RoomPartitionsTest, IsSilentForItsLatencyAfterConstructionAndClear)
{
    const Stereo impulse = noise(TypeParam::blockSize * 3, 5);
    // The loud input lasts exactly one latency, and at amplitude 60 any leaked value would be
    // obvious. The second round runs after more loud input and a clear.
    const Stereo loud = noise(TypeParam::latency, 6, 60.0f);
    auto convolver = makeConvolver<TypeParam>(impulse);
    for (int round = 0; round < 2; ++round)
    {
        const Stereo output = run(*convolver, loud, 64);
        for (int t = 0; t < TypeParam::latency; ++t)
        {
            ASSERT_EQ(output.left[t], 0.0f) << round << " " << t;
            ASSERT_EQ(output.right[t], 0.0f) << round << " " << t;
        }
        run(*convolver, noise(TypeParam::blockSize * 5, 7, 60.0f), 64);
        convolver->clear();
    }
}

TYPED_TEST(RoomPartitionsTest, OutputDoesNotDependOnCallSizes)
{
    const Stereo impulse = decayingNoise(TypeParam::blockSize * 4 + 3, 8);
    const Stereo input = noise(TypeParam::blockSize * 9, 9);
    auto reference = makeConvolver<TypeParam>(impulse);
    // The reference takes the whole input in a single call.
    const Stereo expected = run(*reference, input, static_cast<int>(input.left.size()));
    for (int chunk : {1, 7, 64, 1000, 4096})
    {
        auto convolver = makeConvolver<TypeParam>(impulse);
        const Stereo output = run(*convolver, input, chunk);
        EXPECT_EQ(output.left, expected.left) << chunk;
        EXPECT_EQ(output.right, expected.right) << chunk;
    }
}

TYPED_TEST(RoomPartitionsTest, ClearNeverCombinesOldSpectraWithNewInput)
{
    const Stereo impulse = decayingNoise(TypeParam::blockSize * 6, 10);
    // 9 × blockSize + 77 samples stop 77 samples into a block before clear is called.
    const Stereo before = noise(TypeParam::blockSize * 9 + 77, 11, 50.0f);
    const Stereo after = noise(TypeParam::blockSize * 10, 12);
    auto used = makeConvolver<TypeParam>(impulse);
    run(*used, before, 64);
    used->clear();
    auto fresh = makeConvolver<TypeParam>(impulse);
    const Stereo expected = run(*fresh, after, 64);
    const Stereo output = run(*used, after, 64);
    EXPECT_EQ(output.left, expected.left);
    EXPECT_EQ(output.right, expected.right);
}

TEST(RoomPartitionsTail, LinesUpWithTheHeadWhenItStartsAt3840)
{
    // Impulse sample 3840 played by the tail arrives 256 + 3840 samples late.
    Stereo impulse = silence(3841);
    impulse.left[3840] = 1.0f;
    impulse.right[3840] = 1.0f;
    auto tail = makeConvolver<RoomPartitions<2048>>(impulse, 3840);
    // With offset 3840 and one remaining sample, the tail holds a single partition with a unit at
    // its start.
    EXPECT_EQ(tail->partitionCount(), 1);
    const Stereo input = noise(9000, 13);
    const Stereo output = run(*tail, input, 64);
    for (int t = 0; t < 9000; ++t)
    {
        // 4096 = 256 + 3840, the head's latency plus the offset, so the tail's output lines up
        // with the head's.
        const float expected = t >= 4096 ? input.left[t - 4096] : 0.0f;
        ASSERT_NEAR(output.left[t], expected, 1e-6f) << t;
    }
}

TYPED_TEST(RoomPartitionsTest, EmptyCallsChangeNothing)
{
    const Stereo impulse = decayingNoise(TypeParam::blockSize * 2, 14);
    const Stereo input = noise(TypeParam::blockSize * 5, 15);
    auto fresh = makeConvolver<TypeParam>(impulse);
    auto probed = makeConvolver<TypeParam>(impulse);
    float in[1] = {1.0f};
    float out[1] = {7.0f};
    // Counts of 0 and −3 must leave the output untouched and change no state. The later match with
    // a fresh convolver checks the state.
    probed->tickBlock(in, in, out, out, 0);
    probed->tickBlock(in, in, out, out, -3);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(run(*probed, input, 64).left, run(*fresh, input, 64).left);
}
