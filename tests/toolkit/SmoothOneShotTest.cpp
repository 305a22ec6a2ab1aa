/*
 * Checks SmoothOneShot, a player that records input into an internal fill buffer with
 * AppendToInternalFill, copies the newest captureLength samples into the segment shot with
 * SetupOneShotFromInternalFill, and plays that segment back through ProcessSingle or ProcessBlock.
 * SetLength sets the speed as segment size over play length, and loop and keepSpeedOnLoop decide
 * what happens at the segment's last sample. At such an end a looping player may recapture,
 * drawing from a std::mt19937 seeded by the second constructor argument. The helpers build exact
 * ramps and reproduce that draw, so outputs and generator state can be compared exactly.
 */
#include "SmoothOneShot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
/** Samples first, first + 1, ... scaled so that every value is distinct and exact in float. */
std::vector<float> Ramp (int n, int first = 0)
{
    std::vector<float> x (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t> (i)] = static_cast<float> (first + i) * 0.0009765625f;
    return x;
}

/** Records a ramp of n samples and captures all of it as the segment (no fades). */
void CaptureRamp (SmoothOneShot& player, int n)
{
    const auto x = Ramp (n);
    // The capture length equals the number of samples recorded, so the whole ramp becomes the
    // segment.
    player.captureLength = n;
    player.AppendToInternalFill (n, x.data());
    player.SetupOneShotFromInternalFill();
    ASSERT_EQ (player.size, n);
}

/** The next retrigger draw as the player must make it: two 32-bit outputs, low half first. */
double NextDraw (std::mt19937& gen)
{
    const auto low = static_cast<double> (gen());
    const auto high = static_cast<double> (gen());
    // Joins the two outputs into one 64-bit value and scales it by 2^-64. For example, low 0 and
    // high 2^31 give 0.5.
    return (low + high * 4294967296.0) * 0x1p-64;
}
} // namespace

TEST (SmoothOneShot, SilentAndStillBeforeTheFirstCapture)
{
    SmoothOneShot player (1000, 1);
    player.loop = true;
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ (player.ProcessSingle(), 0.0f);
    // With nothing captured, the position does not advance even though the player loops.
    EXPECT_EQ (player.position, 0.0);
}

TEST (SmoothOneShot, SetLengthHalvingPlayLengthDoublesSpeedAndRestartsAfterIt)
{
    SmoothOneShot player (10000, 1);
    player.loop = true;
    CaptureRamp (player, 8820);
    const auto ramp = Ramp (8820);

    // 8820 samples over a play length of 4410 give speed 2. The speed is there at once because the
    // speed smoother's first target is still pending.
    player.SetLength (4410.0f);
    EXPECT_EQ (player.playLength, 4410);
    EXPECT_EQ (player.speed.current, 2.0);

    // At speed 2, output k reads segment index 2k, so the last of these reads index 8818, one
    // before the last sample.
    for (int k = 0; k < 4410; ++k)
        ASSERT_EQ (player.ProcessSingle(), ramp[static_cast<size_t> (2 * k)]) << "output " << k;

    // The restart puts the speed back to 1 when the speed is not kept over loops.
    EXPECT_EQ (player.ProcessSingle(), ramp[0]);
    EXPECT_EQ (player.ProcessSingle(), ramp[1]);
    EXPECT_EQ (player.playLength, 8820);
    EXPECT_EQ (player.speed.current, 1.0);
}

TEST (SmoothOneShot, KeptSpeedSurvivesTheRestartAndFractionalSpeedInterpolates)
{
    SmoothOneShot player (1000, 1);
    player.loop = true;
    player.keepSpeedOnLoop = true;
    CaptureRamp (player, 100);
    const auto ramp = Ramp (100);

    player.SetLength (200.0f); // speed 0.5
    EXPECT_EQ (player.ProcessSingle(), ramp[0]);
    // At position 0.5 the output is the linear interpolation halfway between the first two
    // samples.
    EXPECT_FLOAT_EQ (player.ProcessSingle(), 0.5f * (ramp[0] + ramp[1]));

    for (int i = 2; i < 198; ++i)
        player.ProcessSingle();
    // 198 outputs at speed 0.5 advance the position to 99, the segment's last sample, so the next
    // call restarts.
    EXPECT_EQ (player.position, 99.0);
    EXPECT_EQ (player.ProcessSingle(), ramp[0]) << "restart at the last sample";
    // keepSpeedOnLoop holds the speed and playLength over the restart, unlike the previous test,
    // where both returned to the segment's own values.
    EXPECT_EQ (player.speed.current, 0.5);
    EXPECT_EQ (player.playLength, 200);
}

TEST (SmoothOneShot, SetLengthIgnoresSameZeroAndNegativeLengths)
{
    SmoothOneShot player (1000, 1);
    CaptureRamp (player, 500);
    player.SetLength (250.0f);
    player.ProcessSingle(); // the pending snap is spent: a later target would ramp, not jump
    ASSERT_EQ (player.speed.target, 2.0);

    // Besides 250 itself, this covers the fractional lengths 250.9 and 0.5 and the lengths 0 and
    // -10. None of them may change playLength or the speed target.
    for (float length : { 250.0f, 250.9f, 0.0f, 0.5f, -10.0f })
    {
        player.SetLength (length);
        EXPECT_EQ (player.playLength, 250) << length;
        EXPECT_EQ (player.speed.target, 2.0) << length;
    }
}

TEST (SmoothOneShot, CaptureFadesBothEndsWithRaisedCosine)
{
    SmoothOneShot player (2000, 1);
    player.fadeEnabled = true;
    player.fadeLength = 132;
    const int n = 1000;
    const std::vector<float> x (n, 0.5f);
    player.captureLength = n;
    player.AppendToInternalFill (n, x.data());
    player.SetupOneShotFromInternalFill();

    const auto& s = player.shot;
    ASSERT_EQ (s.size(), static_cast<size_t> (n));
    // The raised-cosine gain is 0 at both ends, 1 from index 132 inward, and half at index 66, so
    // the 0.5 input reads 0.25 there.
    EXPECT_EQ (s[0], 0.0f);
    EXPECT_EQ (s[n - 1], 0.0f);
    EXPECT_EQ (s[132], 0.5f);
    EXPECT_EQ (s[n - 133], 0.5f);
    EXPECT_EQ (s[133], 0.5f);
    EXPECT_EQ (s[n - 134], 0.5f);
    EXPECT_FLOAT_EQ (s[66], 0.25f);
    for (int i = 1; i <= 132; ++i)
    {
        ASSERT_GT (s[i], s[i - 1]) << i;
        // The fade-out mirrors the fade-in, sample for sample.
        ASSERT_FLOAT_EQ (s[n - 1 - i], s[i]) << i;
    }
}

TEST (SmoothOneShot, FillKeepsTheNewestSamplesWhateverTheBlockSize)
{
    // Fill of 200 samples; blocks larger than the player's size are recorded in pieces.
    for (int block : { 1, 37, 100, 250 })
    {
        SmoothOneShot player (100, 1);
        const auto x = Ramp (1000);
        // 1000 is not a multiple of 37 or 250, so the last block is shorter; the min keeps it
        // inside the ramp.
        for (int pos = 0; pos < 1000; pos += block)
            player.AppendToInternalFill (std::min (block, 1000 - pos), x.data() + pos);

        // After 1000 samples into a 200-sample fill the write position has wrapped, so the capture
        // must read across the wrap.
        ASSERT_LT (player.fillPosition, player.fill.size());
        player.captureLength = 100;
        player.SetupOneShotFromInternalFill();
        ASSERT_EQ (player.size, 100) << block;
        // Whatever the block size, the segment is exactly the last 100 input samples.
        EXPECT_EQ (player.shot, std::vector<float> (x.end() - 100, x.end())) << block;
    }
}

TEST (SmoothOneShot, CaptureWithoutEnoughNewSamplesChangesNothing)
{
    SmoothOneShot player (1000, 1);
    player.loop = true;
    CaptureRamp (player, 300);
    player.SetLength (150.0f);
    for (int i = 0; i < 40; ++i)
        player.ProcessSingle();

    const auto more = Ramp (299, 5000);
    // 299 new samples are one fewer than captureLength 300, so the capture below must refuse.
    player.AppendToInternalFill (299, more.data());

    const auto shot = player.shot;
    const auto position = player.position;
    const auto speed = player.speed;
    player.SetupOneShotFromInternalFill();

    EXPECT_EQ (player.shot, shot);
    EXPECT_EQ (player.size, 300);
    EXPECT_EQ (player.position, position);
    EXPECT_EQ (player.speed.current, speed.current);
    EXPECT_EQ (player.speed.target, speed.target);
    EXPECT_EQ (player.playLength, 150);
    // A refused capture also keeps the count of recorded samples, which a successful capture
    // resets to 0.
    EXPECT_EQ (player.fillPosition, 299u);

    // One more sample makes 300 recorded, but a capture length of 0 still leaves the segment
    // alone.
    player.captureLength = 0;
    player.AppendToInternalFill (1, more.data());
    player.SetupOneShotFromInternalFill();
    EXPECT_EQ (player.shot, shot) << "an empty capture is no capture";
}

TEST (SmoothOneShot, CapturesOfEveryLengthReuseTheSegmentStorage)
{
    SmoothOneShot player (100, 1);
    // The data pointer of shot before any capture; every capture below must write into this same
    // buffer.
    const float* storage = player.shot.data();
    const auto x = Ramp (199);
    for (int length : { 10, 100, 199, 1, 150 })
    {
        // 199 fresh samples each time, enough for the longest capture tried.
        player.AppendToInternalFill (199, x.data());
        player.captureLength = length;
        player.SetupOneShotFromInternalFill();
        ASSERT_EQ (player.size, length);
        EXPECT_EQ (player.shot.data(), storage) << length;
    }
}

TEST (SmoothOneShot, WithoutLoopItFallsSilentAndStaysAtTheEnd)
{
    SmoothOneShot player (1000, 1);
    player.loop = false;
    player.retriggerProbability = 1.0;
    CaptureRamp (player, 50);
    // 49 steps at the default speed bring the position to 49, the last sample of the 50-sample
    // segment.
    for (int i = 0; i < 49; ++i)
        player.ProcessSingle();

    // A copy of the generator state, used to show that reaching the end without looping makes no
    // draw.
    const auto before = player.random;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (player.ProcessSingle(), 0.0f);
    // Without looping, the position stays on the last sample and the output is silent.
    EXPECT_EQ (player.position, 49.0);
    EXPECT_TRUE (player.random == before) << "a player that does not loop never draws";
}

TEST (SmoothOneShot, RetriggerDrawsFollowTheSeedExactly)
{
    struct Case
    {
        double probability;
        int samplesPerStep; // recorded per output sample; with none, a capture never has enough
    };
    // Probability 0 never draws, and probability 1 always passes the draw. The last case draws but
    // never has the 100 recorded samples a capture needs.
    const Case cases[] { { 0.0, 2 }, { 0.5, 2 }, { 1.0, 2 }, { 1.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "probability " << c.probability << " feed " << c.samplesPerStep);
        SmoothOneShot player (1000, 420);
        player.loop = true;
        player.keepSpeedOnLoop = true;
        CaptureRamp (player, 100);
        player.SetRetriggerProbability (c.probability);

        std::mt19937 shadow (420);
        const auto input = Ramp (2, 7);
        int ends = 0, captures = 0;
        for (int step = 0; step < 5000; ++step)
        {
            player.AppendToInternalFill (c.samplesPerStep, input.data());
            // Judged before the call: a truncated position on the last sample means this
            // ProcessSingle ends the segment and makes the retrigger decision.
            const bool atEnd = static_cast<int> (player.position) >= player.size - 1;
            // Copies of the segment and of the recorded count before the call, used afterwards to
            // tell whether a capture happened.
            const auto segment = player.shot;
            const auto recorded = player.fillPosition;
            player.ProcessSingle();
            if (! atEnd)
                continue;

            ++ends;
            // Mirrors the player: it draws only when the probability is above 0, and otherwise
            // uses a u of 1 that can never pass.
            const double u = c.probability > 0.0 ? NextDraw (shadow) : 1.0;
            // A capture needs the draw to pass and at least the capture length of 100 samples
            // recorded since the last capture.
            const bool expected = c.probability > u && recorded >= 100;
            // A capture resets the recorded count to 0, which is how the test sees that it
            // happened.
            const bool captured = recorded > 0 && player.fillPosition == 0;
            ASSERT_EQ (captured, expected) << "end " << ends;
            captures += captured;
            if (! captured)
            {
                ASSERT_EQ (player.shot, segment) << "end " << ends;
            }
        }

        // A 100-sample segment at speed 1 ends about every 100 steps, so 5000 steps give around 50
        // ends.
        EXPECT_GT (ends, 40);
        EXPECT_TRUE (player.random == shadow) << "exactly two 32-bit outputs per draw, none when the probability is 0";
        if (c.probability == 0.5)
        {
            // At probability 0.5 some ends capture and some do not, while at probability 1 with
            // input every end captures.
            EXPECT_GT (captures, 0);
            EXPECT_LT (captures, ends);
        }
        if (c.probability == 1.0 && c.samplesPerStep > 0)
        {
            EXPECT_EQ (captures, ends);
        }
    }
}

TEST (SmoothOneShot, SameSeedAndInputGiveTheSameCaptures)
{
    // The input comes from a generator with a fixed seed, so only the player's seed differs
    // between runs.
    const auto play = [] (int seed) {
        SmoothOneShot player (2000, seed);
        player.loop = true;
        player.keepSpeedOnLoop = true;
        player.fadeEnabled = true;
        player.fadeLength = 20;
        player.SetRetriggerProbability (0.5);

        std::mt19937 gen (7);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> block (64), out;
        for (int b = 0; b < 400; ++b)
        {
            for (auto& v : block)
                v = dist (gen);
            player.captureLength = 300;
            player.AppendToInternalFill (64, block.data());
            player.SetLength (250.0f);
            // Block 10 forces one capture; any others come from the random retriggers at segment
            // ends.
            if (b == 10)
                player.SetupOneShotFromInternalFill();
            for (int i = 0; i < 64; ++i)
                out.push_back (player.ProcessSingle());
        }
        return out;
    };

    const auto a = play (420);
    EXPECT_EQ (a, play (420));
    // Another seed gives different retrigger draws and so different output.
    EXPECT_NE (a, play (69));
}

TEST (SmoothOneShot, BlocksGiveExactlyTheSampleBySampleOutput)
{
    // Lengths change while segments play (the speed ramp moves), segments end inside blocks and
    // are recaptured at random, and one player stops looping at the end, so every turn of the
    // block loop is crossed at block sizes from 1 upward.
    for (bool looping : { true, false })
    {
        SCOPED_TRACE (looping ? "looping" : "one pass");
        // Both players share seed 69, so their draws match as long as they make them at the same
        // ends.
        SmoothOneShot single (3000, 69), block (3000, 69);
        std::mt19937 gen (3);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        const int sizes[] { 1, 64, 7, 512, 130, 3 };
        std::vector<float> input (512), expected (512), actual (512);
        for (auto* player : { &single, &block })
        {
            player->loop = looping;
            player->keepSpeedOnLoop = true;
            player->fadeEnabled = true;
            player->fadeLength = 30;
            player->SetRetriggerProbability (0.4);
        }
        for (int b = 0; b < 300; ++b)
        {
            const int n = sizes[b % 6];
            for (int i = 0; i < n; ++i)
                input[(size_t) i] = dist (gen);
            for (auto* player : { &single, &block })
            {
                // The capture length runs from 400 to 1000 and the play length from 300 to 1500 as
                // the block changes, so the speed ramp is often moving.
                player->captureLength = 400 + (b % 5) * 150;
                player->AppendToInternalFill (n, input.data());
                player->SetLength ((float) (300 + (b % 7) * 200));
                // Forces a capture on blocks 3, 43, 83 and so on, on top of the random ones.
                if (b % 40 == 3)
                    player->SetupOneShotFromInternalFill();
            }
            for (int i = 0; i < n; ++i)
                expected[(size_t) i] = single.ProcessSingle();
            // Gets the same input and settings as the sample-by-sample player, and each output
            // must match exactly.
            block.ProcessBlock (n, actual.data());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (actual[(size_t) i], expected[(size_t) i]) << "block " << b << " sample " << i;
            ASSERT_EQ (block.position, single.position) << "block " << b;
        }
        // After all blocks, the speed smoother and the generator must also agree.
        EXPECT_EQ (block.speed.current, single.speed.current);
        EXPECT_TRUE (block.random == single.random);
    }
}

TEST (SmoothOneShot, SegmentOfOneSampleRestartsEverySample)
{
    // The end test fires on every sample; each restart still plays the one sample.
    SmoothOneShot player (8, 1);
    player.loop = true;
    // Ramp(1) is the single sample 0, so every output is 0.
    CaptureRamp (player, 1);
    std::vector<float> out (16, -1.0f);
    // With a one-sample segment, position 0 is already the last sample, so each of the 16 outputs
    // goes through a restart.
    player.ProcessBlock (16, out.data());
    for (float v : out)
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (player.position, 1.0);
}
