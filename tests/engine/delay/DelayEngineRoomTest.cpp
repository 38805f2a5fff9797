#include "EngineHarness.h"
#include "FakeImpulse.h"

#include <gtest/gtest.h>

#include <memory>

using namespace enginetest;

namespace
{
// Silence in, MIX 1: the output is exactly what the room adds, so with an impulse that
// answers 1 it shows the room send itself.
morvik::Parameters roomParameters(float space)
{
    morvik::Parameters p = neutralParameters(0.01);
    p.space = space;
    return p;
}

morvik::Plan roomPlan(int room)
{
    morvik::Plan plan = plainPlan();
    plan.room = room;
    return plan;
}

constexpr float sendStep = 1.0f / rampLength;
} // namespace

TEST(EngineRoom, ImpulseRoomSendFollowsSpace)
{
    FakeImpulse impulse(1.0f);
    auto engine = preparedEngine();
    Signal first(256);
    runBlocks(*engine, first, roomParameters(0.5f), roomPlan(morvik::roomImpulse), 256, &impulse);
    EXPECT_EQ(impulse.clears, 1) << "taken over at once, emptied";
    EXPECT_EQ(impulse.ticks, 0) << "a steady send runs block-wise";
    EXPECT_GT(impulse.blocks, 0);
    for (float v : first.left)
        ASSERT_FLOAT_EQ(v, 0.2f);

    Signal rise(2048);
    runBlocks(*engine, rise, roomParameters(1.0f), roomPlan(morvik::roomImpulse), 2048, &impulse);
    float space = 0.5f;
    for (int k = 0; k < 2048; ++k)
    {
        if (k < rampLength)
            space += 0.5f / rampLength;
        const float expected = k < rampLength - 1 ? 0.4f * space : 0.4f;
        ASSERT_NEAR(rise.left[k], expected, 2e-6) << k;
        ASSERT_EQ(rise.right[k], rise.left[k]);
    }

    Signal none(256);
    auto silent = preparedEngine();
    runBlocks(*silent, none, roomParameters(0.0f), roomPlan(morvik::roomImpulse), 256, &impulse);
    for (float v : none.left)
        ASSERT_EQ(v, 0.0f) << "SPACE 0 sends nothing to the room";
}

TEST(EngineRoom, ChangingTheRoomFadesTheSendOutSwitchesAndFadesItIn)
{
    struct Case
    {
        int from, to;
        bool impulseAfter; // the impulse room is the one heard after the switch
    };
    for (const Case c : {Case{morvik::roomImpulse, morvik::roomStudio, false},
                         Case{morvik::roomStudio, morvik::roomImpulse, true},
                         Case{morvik::roomImpulse, morvik::roomOff, false}})
    {
        FakeImpulse impulse(1.0f);
        auto engine = preparedEngine();
        Signal before(512);
        runBlocks(*engine, before, roomParameters(0.5f), roomPlan(c.from), 512, &impulse);
        const int clearsBefore = impulse.clears;

        Signal after(2000);
        runBlocks(*engine, after, roomParameters(0.5f), roomPlan(c.to), 2000, &impulse);
        // The send moves towards its target by at most 1/960 per sample; the room switches
        // on the sample where it reaches 0, and then the send rises towards the new room.
        float send = 0.2f;
        bool switched = false;
        for (int k = 0; k < 2000; ++k)
        {
            const float wanted = switched && c.to != morvik::roomOff ? 0.2f : 0.0f;
            send = std::fabs(wanted - send) <= sendStep
                       ? wanted
                       : send + (wanted > send ? sendStep : -sendStep);
            switched |= send <= 0.0f;
            const bool impulseHeard = switched ? c.impulseAfter : c.from == morvik::roomImpulse;
            ASSERT_NEAR(after.left[k], impulseHeard ? send : 0.0f, 1e-6)
                << c.from << "->" << c.to << " at " << k;
        }
        EXPECT_TRUE(switched);
        EXPECT_EQ(impulse.clears > clearsBefore, c.impulseAfter);
    }
}

TEST(EngineRoom, ExchangedImpulseFadesTheOldOutAndTheNewIn)
{
    auto oldImpulse = std::make_unique<FakeImpulse>(1.0f);
    FakeImpulse newImpulse(2.0f);
    auto engine = preparedEngine();
    const morvik::Plan plan = roomPlan(morvik::roomImpulse);
    Signal before(512);
    runBlocks(*engine, before, roomParameters(0.5f), plan, 512, oldImpulse.get());
    ASSERT_FLOAT_EQ(before.left.back(), 0.2f);
    oldImpulse.reset(); // the engine must not touch it again

    Signal after(1500);
    runBlocks(*engine, after, roomParameters(0.5f), plan, 1500, &newImpulse);
    EXPECT_EQ(newImpulse.clears, 1);
    for (int k = 0; k < 1500; ++k)
    {
        const float send = std::min((k + 1) * sendStep, 0.2f);
        const float fading =
            k < fadeLength ? static_cast<float>(fadeLength - k) / fadeLength * 0.2f : 0.0f;
        ASSERT_NEAR(after.left[k], send * 2.0f + fading, 1e-5) << k;
    }

    // Without an impulse the impulse room counts as no room: the send fades and adds nothing.
    Signal withdrawn(512);
    const int ticks = newImpulse.ticks + newImpulse.blocks;
    runBlocks(*engine, withdrawn, roomParameters(0.5f), plan, 512, nullptr);
    for (float v : withdrawn.left)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(newImpulse.ticks + newImpulse.blocks, ticks);
}

TEST(EngineRoom, StudioRoomAddsAScaledReverbOfTheWet)
{
    // The room hears the finished wet pair; its first output appears after the shortest line.
    auto engine = preparedEngine();
    morvik::Parameters p = neutralParameters(10.0 / rate);
    p.space = 0.5f;
    Signal s = impulseAt(4000, 0, 1.0f, 1.0f);
    runBlocks(*engine, s, p, roomPlan(morvik::roomStudio), 64);

    morvik::SpatialRoom room;
    room.prepare(rate);
    room.setMode(morvik::roomStudio);
    const auto c = static_cast<float>(1.0 - std::exp(-2.0 * M_PI * 60.0 / rate));
    float lowL = 0.0f, lowR = 0.0f, energy = 0.0f;
    for (std::size_t t = 0; t < s.size(); ++t)
    {
        // SPACE 0.5 widens the image by 0.15 of the mid against the history 3 ms (144 samples)
        // behind the head; the room hears that pair and the low-mono stage follows it.
        const float spread = t == 10 ? 0.15f : t == 154 ? -0.15f : 0.0f;
        const float mid = t == 10 ? 1.0f : 0.0f;
        const float wetL = mid + spread, wetR = mid - spread;
        const auto [l, r] = room.tick(wetL, wetR);
        float outL = wetL + 0.2f * l, outR = wetR + 0.2f * r;
        lowL += (outL - lowL) * c;
        lowR += (outR - lowR) * c;
        const float mono = (lowL + lowR) / 2.0f;
        outL += mono - lowL;
        outR += mono - lowR;
        energy += 0.04f * l * l;
        ASSERT_NEAR(s.left[t], outL, 1e-6) << t;
        ASSERT_NEAR(s.right[t], outR, 1e-6) << t;
    }
    EXPECT_GT(energy, 1e-3f);
}

// While SPACE rests at 0 the room must stay empty whatever the host's block size, so that
// raising SPACE again fades in the same (empty) room.
TEST(EngineRoom, ARoomAtZeroSpaceStaysEmptyForEveryBlockSize)
{
    const std::size_t segment = 6000;
    const Signal in = burstyNoise(3 * segment + 6000, 5, 3 * segment + 6000);
    morvik::Plan plan = plainPlan();
    plan.room = morvik::roomStudio;
    const auto render = [&](int blockSize)
    {
        Signal s = in;
        auto engine = preparedEngine();
        const float spaces[] = {0.5f, 0.0f, 0.0f, 0.5f};
        for (std::size_t part = 0; part < 4; ++part)
        {
            morvik::Parameters p = roomParameters(spaces[part]);
            const std::size_t end = std::min(s.size(), (part + 1) * segment);
            for (std::size_t start = part * segment; start < end;
                 start += static_cast<std::size_t>(blockSize))
                runBlock(*engine, s, start,
                         static_cast<int>(std::min<std::size_t>(blockSize, end - start)), p, plan);
        }
        return s;
    };
    const Signal reference = render(64);
    for (int blockSize : {1, 37, 512})
    {
        const Signal out = render(blockSize);
        ASSERT_EQ(out.left, reference.left) << "blocks of " << blockSize;
        ASSERT_EQ(out.right, reference.right) << "blocks of " << blockSize;
    }
}
