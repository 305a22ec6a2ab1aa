/*
 * Tests the IPP wrapper: elementwise vector helpers, a real FFT whose spectrum packs n/2 + 1
 * complex bins into n + 2 floats, a partitioned FIR filter, a fixed Chebyshev low-pass, a
 * per-block convolver and a resampler. The FIR tests feed one continuous stream through many
 * block-size patterns. They check tap changes, morphing between two kernels, shared-input and
 * banked processing, and Reset. Each result is compared with DirectFir, a double-precision
 * direct-form reference, or with a second filter run alone, often to the bit. Every random signal
 * comes from a seeded mt19937, so runs repeat exactly. FFT plans are created and released through
 * FftHandle.
 */
#include "IPP/IPPWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Uniform values in [-scale, scale). The generator is passed by reference, so successive calls in
// one test continue a single seeded sequence.
std::vector<float> randomSignal (std::size_t n, std::mt19937& rng, float scale = 1.0f)
{
    std::uniform_real_distribution<float> dist (-scale, scale);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

/** Plain direct-form FIR over one continuous stream, accumulated in double. */
class DirectFir
{
public:
    // The history holds maxTaps past inputs, all zero at first, so output begins as if silence
    // preceded the stream. setTaps must not be given more taps than this, since process reads
    // history[j] for every tap j.
    explicit DirectFir (unsigned maxTaps) : history (maxTaps, 0.0) {}

    // Replaces the taps but keeps the history, so new taps act at once on input already seen;
    // NewTapsActOnTheExistingHistory relies on this.
    void setTaps (unsigned count, const float* t) { taps.assign (t, t + count); }

    void process (unsigned n, const float* in, float* out)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            // Inserting at the front and dropping the back shifts everything by one, so history[j]
            // is the input j samples ago; this costs maxTaps moves per sample, which is fine for a
            // reference.
            history.insert (history.begin(), double (in[i]));
            history.pop_back();
            double sum = 0.0;
            for (std::size_t j = 0; j < taps.size(); ++j)
                sum += double (taps[j]) * history[j];
            out[i] = float (sum);
        }
    }

private:
    std::vector<float> taps;
    std::vector<double> history; // newest first
};

//==============================================================================
TEST (IPPVector, SubtractsFirstOperandFromSecond)
{
    const float a[] = { 1.0f, -2.0f }, b[] = { 5.0f, 3.0f };
    float dst[2] = {};
    // Sub gives second minus first: 5 - 1 = 4 and 3 - (-2) = 5.
    IPP::Sub (2, a, b, dst);
    EXPECT_EQ (dst[0], 4.0f);
    EXPECT_EQ (dst[1], 5.0f);
}

TEST (IPPVector, ElementwiseOperations)
{
    const float a[] = { 1.0f, 2.0f, 3.0f, 4.0f }, b[] = { 3.0f, 4.0f, -1.0f, 0.5f };
    float dst[4] = {};

    IPP::Mul (4, a, b, dst);
    EXPECT_EQ (std::vector<float> (dst, dst + 4), (std::vector<float> { 3.0f, 8.0f, -3.0f, 2.0f }));

    // (1 + 2i)(3 + 4i) = -5 + 10i, (3 + 4i)(-1 + 0.5i) = -5 - 2.5i
    IPP::MulComplex (2, a, b, dst);
    EXPECT_EQ (std::vector<float> (dst, dst + 4), (std::vector<float> { -5.0f, 10.0f, -5.0f, -2.5f }));
    float inPlace[] = { 3.0f, 4.0f, -1.0f, 0.5f };
    // The in-place form multiplies into its second operand, and the result must equal the
    // out-of-place one.
    IPP::MulComplexInPlace (2, a, inPlace);
    EXPECT_EQ (std::vector<float> (inPlace, inPlace + 4), (std::vector<float> { -5.0f, 10.0f, -5.0f, -2.5f }));

    IPP::MulConstant (4, a, -2.0f, dst);
    EXPECT_EQ (std::vector<float> (dst, dst + 4), (std::vector<float> { -2.0f, -4.0f, -6.0f, -8.0f }));
    // dst becomes -2a, then -a after halving, so adding a must give exact zeros; this checks both
    // in-place forms at once.
    IPP::MulConstantInPlace (4, dst, 0.5f);
    IPP::AddInPlace (4, a, dst);
    EXPECT_EQ (std::vector<float> (dst, dst + 4), (std::vector<float> { 0.0f, 0.0f, 0.0f, 0.0f }));

    IPP::Copy (4, b, dst);
    // b times a is 3, 8, -3, 2, and squaring in place gives 9, 64, 9, 4.
    IPP::MulInPlace (4, a, dst);
    IPP::Squares (4, dst);
    EXPECT_EQ (std::vector<float> (dst, dst + 4), (std::vector<float> { 9.0f, 64.0f, 9.0f, 4.0f }));

    std::vector<float> ramp (37);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float (i);
    // 0 + 1 + ... + 36 = 36 * 37 / 2 = 666, which float holds exactly.
    EXPECT_EQ (IPP::Sum (37, ramp.data()), 666.0f);

    IPP::Zero (4, dst);
    EXPECT_EQ (std::vector<float> (dst, dst + 4), (std::vector<float> (4, 0.0f)));
}

TEST (IPPVector, MoveHandlesOverlapBothWays)
{
    std::vector<float> v { 0, 1, 2, 3, 4, 5 };
    // The destination starts two floats past the source, so a front-to-back copy would overwrite 2
    // and 3 before reading them; the expected result needs memmove semantics.
    IPP::Move (4, v.data(), v.data() + 2);
    EXPECT_EQ (v, (std::vector<float> { 0, 1, 0, 1, 2, 3 }));
    // The opposite overlap: the destination lies before the source.
    IPP::Move (4, v.data() + 2, v.data());
    EXPECT_EQ (v, (std::vector<float> { 0, 1, 2, 3, 2, 3 }));
}

TEST (IPPVector, PolarRoundTrip)
{
    const float complexIn[] = { 3.0f, 4.0f, -1.0f, 0.0f, 0.0f, -2.0f, 0.0f, 0.0f };
    float magnitude[4], phase[4], back[8];
    // Input is four interleaved pairs: (3, 4) gives magnitude 5, (-1, 0) gives phase pi, (0, -2)
    // gives -pi/2, and (0, 0) gives magnitude 0, whose phase is left unchecked.
    IPP::RectToPolar (4, complexIn, magnitude, phase);
    EXPECT_FLOAT_EQ (magnitude[0], 5.0f);
    EXPECT_FLOAT_EQ (phase[0], std::atan2 (4.0f, 3.0f));
    EXPECT_FLOAT_EQ (phase[1], float (M_PI));
    EXPECT_FLOAT_EQ (phase[2], float (-M_PI / 2));
    EXPECT_EQ (magnitude[3], 0.0f);

    IPP::PolarToRect (4, magnitude, phase, back);
    // Going back to rectangular form must restore every float, including the zero pair, within
    // 1e-6.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (back[i], complexIn[i], 1e-6f) << i;
}

//==============================================================================
struct FftHandle
{
    // Init fills both pointers through their addresses and Destroy releases them, so each test
    // frees its plan on every exit path. The fields start null, and RefusedOrderLeavesNullHandles
    // shows Init leaves them null for an order it refuses.
    explicit FftHandle (int order) { IPP::FFT::Init (&spec, order, &work); }
    ~FftHandle() { IPP::FFT::Destroy (spec, work); }
    FFTSpec_R_32f* spec = nullptr;
    unsigned char* work = nullptr;
};

TEST (IPPFFT, ImpulseGivesFlatSpectrumAndComesBack)
{
    for (int order : { 1, 5, 10, 11 })
    {
        const int n = 1 << order;
        FftHandle fft (order);
        // n + 2 floats hold bins 0 to n/2 as re, im pairs; the -7 fill makes any entry left
        // unwritten show up.
        std::vector<float> impulse (std::size_t (n), 0.0f), spectrum (std::size_t (n + 2), -7.0f);
        impulse[0] = 1.0f;

        IPP::FFT::Forward (impulse.data(), spectrum.data(), fft.spec, fft.work);
        for (int k = 0; k <= n / 2; ++k)
        {
            // An impulse has a spectrum of 1 in every bin with zero imaginary part, so Forward
            // applies no scaling.
            EXPECT_FLOAT_EQ (spectrum[std::size_t (2 * k)], 1.0f) << "order " << order << " bin " << k;
            EXPECT_EQ (spectrum[std::size_t (2 * k + 1)], 0.0f) << "order " << order << " bin " << k;
        }

        std::vector<float> back (std::size_t (n), -7.0f);
        IPP::FFT::Inverse (spectrum.data(), back.data(), fft.spec, fft.work);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (back[std::size_t (i)], i == 0 ? 1.0f : 0.0f, 1e-6f) << "order " << order << " sample " << i;
        // spectrum[0] must still be 1 after Inverse has read it.
        EXPECT_FLOAT_EQ (spectrum[0], 1.0f) << "Inverse must leave its source untouched";
    }
}

TEST (IPPFFT, MatchesDirectDftInCcsLayout)
{
    // From sizes the split pass handles pair by pair up to ones where it runs four pairs at
    // a time, around the middle value it pairs with itself.
    for (int order : { 1, 2, 3, 4, 5, 6, 7, 11 })
    {
        const int n = 1 << order;
        std::mt19937 rng (11);
        const auto x = randomSignal (std::size_t (n), rng);
        FftHandle fft (order);
        std::vector<float> spectrum (std::size_t (n + 2));
        IPP::FFT::Forward (x.data(), spectrum.data(), fft.spec, fft.work);

        // Float error in n-term sums of unit-sized values grows with n: order 11 allows 2048 *
        // 2e-7, about 4.1e-4.
        const double tolerance = 2e-7 * n;
        for (int k = 0; k <= n / 2; ++k)
        {
            std::complex<double> sum;
            for (int i = 0; i < n; ++i)
                sum += double (x[std::size_t (i)]) * std::polar (1.0, -2.0 * M_PI * k * i / n);
            ASSERT_NEAR (spectrum[std::size_t (2 * k)], sum.real(), tolerance) << "order " << order << " bin " << k;
            ASSERT_NEAR (spectrum[std::size_t (2 * k + 1)], sum.imag(), tolerance) << "order " << order << " bin " << k;
        }
        // In this layout the imaginary parts of bin 0 and of the Nyquist bin are stored as exact
        // zeros.
        EXPECT_EQ (spectrum[1], 0.0f);
        EXPECT_EQ (spectrum[std::size_t (n + 1)], 0.0f);
    }
}

TEST (IPPFFT, InverseMatchesDirectDftAndIgnoresTheImaginaryEnds)
{
    for (int order : { 1, 2, 3, 4, 5, 6, 7, 11 })
    {
        const int n = 1 << order;
        std::mt19937 rng (3);
        // Any spectrum; the imaginary parts at 0 Hz and Nyquist have no real sequence and
        // must not leak into the result.
        auto spectrum = randomSignal (std::size_t (n + 2), rng);
        FftHandle fft (order);
        std::vector<float> x ((std::size_t) n);
        IPP::FFT::Inverse (spectrum.data(), x.data(), fft.spec, fft.work);

        // A fixed bound is enough here because the result is divided by n.
        const double tolerance = 4e-7;
        for (int i = 0; i < n; ++i)
        {
            // Bins 0 and n/2 count once, with their real parts only, and the Nyquist term
            // alternates sign with i. Every other bin counts twice for its conjugate, so
            // spectrum[1] and spectrum[n + 1] never enter and must be ignored by Inverse.
            double sum = spectrum[0] + spectrum[std::size_t (n)] * (i % 2 == 0 ? 1.0 : -1.0);
            for (int k = 1; k < n / 2; ++k)
                sum += 2.0 * std::real (std::complex<double> (spectrum[std::size_t (2 * k)], spectrum[std::size_t (2 * k + 1)])
                                        * std::polar (1.0, 2.0 * M_PI * k * i / n));
            ASSERT_NEAR (x[std::size_t (i)], sum / n, tolerance) << "order " << order << " sample " << i;
        }
    }
}

TEST (IPPFFT, RoundTripWithUnalignedAndAliasedBuffers)
{
    constexpr int order = 11, n = 1 << order;
    std::mt19937 rng (5);
    const auto x = randomSignal (n, rng);
    FftHandle fft (order);

    // Offsets of one float defeat any alignment the plans were made for.
    for (std::size_t offset : { 0u, 1u, 3u })
    {
        // Each buffer is enlarged by offset, and the data starts offset floats in.
        std::vector<float> source (n + offset), spectrum (n + 2 + offset), back (n + offset);
        std::copy (x.begin(), x.end(), source.begin() + long (offset));
        IPP::FFT::Forward (source.data() + offset, spectrum.data() + offset, fft.spec, fft.work);
        IPP::FFT::Inverse (spectrum.data() + offset, back.data() + offset, fft.spec, fft.work);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (back[std::size_t (i) + offset], x[std::size_t (i)], 2e-6f) << "offset " << offset << " sample " << i;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (source[std::size_t (i) + offset], x[std::size_t (i)]) << "Forward must leave its source untouched";
    }

    // In place, as the band masker's frame buffer may be both source and destination.
    std::vector<float> buffer (n + 2, 0.0f);
    std::copy (x.begin(), x.end(), buffer.begin());
    // In place needs n + 2 floats because the spectrum is two floats longer than the signal.
    IPP::FFT::Forward (buffer.data(), buffer.data(), fft.spec, fft.work);
    std::vector<float> reference (n + 2);
    IPP::FFT::Forward (x.data(), reference.data(), fft.spec, fft.work);
    for (int i = 0; i < n + 2; ++i)
        ASSERT_FLOAT_EQ (buffer[std::size_t (i)], reference[std::size_t (i)]) << i;
    // After the in-place Inverse, the first n floats hold the signal again.
    IPP::FFT::Inverse (buffer.data(), buffer.data(), fft.spec, fft.work);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (buffer[std::size_t (i)], x[std::size_t (i)], 2e-6f) << i;
}

TEST (IPPFFT, SetUpFromSeveralThreadsAtOnce)
{
    // Plug-in instances may prepare on different threads; planning must not race.
    std::vector<std::thread> threads;
    // Counted atomically because four threads may increment it at once.
    std::atomic<int> failures { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&failures, t] {
            for (int round = 0; round < 10; ++round)
            {
                // Orders 8 to 11 vary by thread and round, and the FIR filter's second argument
                // cycles through 1024, 512 and 256. FFT and FIR setup therefore overlap across
                // threads with different sizes.
                const int order = 8 + (t + round) % 4, n = 1 << order;
                FftHandle fft (order);
                IPP::FIRFilter filter (64, 1024 >> (round % 3));
                std::vector<float> impulse (std::size_t (n), 0.0f), spectrum (std::size_t (n + 2));
                impulse[0] = 1.0f;
                IPP::FFT::Forward (impulse.data(), spectrum.data(), fft.spec, fft.work);
                // spectrum[n] is the real part of the Nyquist bin, which is 1 for an impulse.
                if (spectrum[std::size_t (n)] != 1.0f)
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (failures.load(), 0);
}

TEST (IPPFFT, RefusedOrderLeavesNullHandles)
{
    // Non-null starting values show that Init really writes null back when it refuses order 0.
    FFTSpec_R_32f* spec = reinterpret_cast<FFTSpec_R_32f*> (1);
    unsigned char* work = reinterpret_cast<unsigned char*> (1);
    IPP::FFT::Init (&spec, 0, &work);
    EXPECT_EQ (spec, nullptr);
    EXPECT_EQ (work, nullptr);
    // Destroy must accept the null handles a refused Init leaves.
    IPP::FFT::Destroy (spec, work);
}

//==============================================================================
// The tolerance is single-precision rounding of a 1024-tap sum of unit-sized terms.
constexpr float firTolerance = 3e-5f;

// Checks sizes, then every sample within firTolerance; an ASSERT here ends only this helper, and
// `what` labels the failure.
void expectStreamsMatch (const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], firTolerance) << what << ", sample " << i;
}

TEST (IPPFIRFilter, SilentWithoutTaps)
{
    // Before any SetTaps the filter has no taps and must output silence, here with input and
    // output in one buffer.
    IPP::FIRFilter filter (300, 1024);
    std::mt19937 rng (1);
    auto x = randomSignal (300, rng);
    filter.Process (300, x.data(), x.data());
    for (float v : x)
        ASSERT_EQ (v, 0.0f) << "before the first SetTaps";

    // Zero taps must also silence what the long taps had already prepared for coming samples.
    const auto taps = randomSignal (1024, rng, 0.1f);
    filter.SetTaps (1024, taps.data());
    x = randomSignal (300, rng);
    filter.Process (300, x.data(), x.data());
    // A count of 0 with a null pointer is accepted and leaves GetTapCount at 0.
    filter.SetTaps (0, nullptr);
    EXPECT_EQ (filter.GetTapCount(), 0u);
    x = randomSignal (300, rng);
    filter.Process (300, x.data(), x.data());
    for (float v : x)
        ASSERT_EQ (v, 0.0f) << "after SetTaps with no taps";
}

TEST (IPPFIRFilter, BlockSplitsFormOneContinuousStream)
{
    std::mt19937 rng (2);
    // 2047 is deliberately not a power of two, so blocks never line up with a power-of-two
    // partition.
    const unsigned maxBlock = 2047, maxTaps = 1024;
    const auto taps = randomSignal (maxTaps, rng, 0.1f);
    const auto x = randomSignal (20000, rng);

    DirectFir reference (maxTaps);
    reference.setTaps (maxTaps, taps.data());
    std::vector<float> expected (x.size());
    // The reference runs all 20000 samples in one call, so every block split of the filter must
    // give the same stream.
    reference.process (unsigned (x.size()), x.data(), expected.data());

    // Block size 1, sizes around powers of two, then random sizes up to maxBlock.
    for (int pattern = 0; pattern < 4; ++pattern)
    {
        IPP::FIRFilter filter (maxBlock, maxTaps);
        filter.SetTaps (maxTaps, taps.data());
        std::vector<float> y (x.size());
        std::uniform_int_distribution<unsigned> sizes (1, maxBlock);
        for (std::size_t pos = 0; pos < x.size();)
        {
            const unsigned fixed[] = { 1, 63, 64, 65, 127, 128, 129 };
            // Patterns 0 to 2 cycle through the fixed sizes, changing every 1000 samples of
            // position with a different start; for example, pattern 1 at position 0 uses 63.
            // Pattern 3 draws sizes from 1 to maxBlock.
            unsigned n = pattern == 3 ? sizes (rng) : fixed[(pos / 1000 + unsigned (pattern)) % 7];
            if (pattern == 0 && pos > 3000)
                n = 512;
            // The last block is clipped to what remains of the signal.
            n = unsigned (std::min<std::size_t> (n, x.size() - pos));
            filter.Process (n, x.data() + pos, y.data() + pos);
            pos += n;
        }
        expectStreamsMatch (y, expected, "block pattern");
    }
}

TEST (IPPFIRFilter, TwoCallsEqualOneJoinedCall)
{
    std::mt19937 rng (3);
    const auto taps = randomSignal (1024, rng, 0.1f);
    const auto x = randomSignal (128, rng);

    IPP::FIRFilter joined (128, 1024), split (128, 1024);
    joined.SetTaps (1024, taps.data());
    split.SetTaps (1024, taps.data());
    std::vector<float> a (128), b (128);
    joined.Process (128, x.data(), a.data());
    // 100 then 28 samples must equal one call of 128.
    split.Process (100, x.data(), b.data());
    split.Process (28, x.data() + 100, b.data() + 100);
    expectStreamsMatch (b, a, "100 + 28");
}

TEST (IPPFIRFilter, InPlaceEqualsSeparateBuffers)
{
    std::mt19937 rng (4);
    const auto taps = randomSignal (1024, rng, 0.1f);
    const auto x = randomSignal (6000, rng);

    IPP::FIRFilter separate (700, 1024), inPlace (700, 1024);
    separate.SetTaps (1024, taps.data());
    inPlace.SetTaps (1024, taps.data());
    std::vector<float> y (x.size()), buffer = x;
    for (std::size_t pos = 0; pos < x.size(); pos += 600)
    {
        const unsigned n = unsigned (std::min<std::size_t> (600, x.size() - pos));
        separate.Process (n, x.data() + pos, y.data() + pos);
        // One pointer serves as both input and output here, and the result must match the
        // separate-buffer filter to the bit.
        inPlace.Process (n, buffer.data() + pos, buffer.data() + pos);
    }
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (buffer[i], y[i]) << i;
}

TEST (IPPFIRFilter, FewerTapsThanRoomFiltersWithExactlyThoseTaps)
{
    std::mt19937 rng (5);
    const auto x = randomSignal (5000, rng);
    // Counts around the partition edges and far below the room the filter has.
    for (unsigned maxTaps : { 1u, 7u, 64u, 1024u, 1500u, 4096u })
        for (unsigned count : { 1u, 5u, 63u, 64u, 65u, 127u, 128u, 129u, 300u, 1023u, 1024u, 1500u, 4096u })
        {
            // Counts above the filter's room are skipped; for example, maxTaps 7 runs only counts
            // 1 and 5.
            if (count > maxTaps)
                continue;
            const auto taps = randomSignal (count, rng, 0.1f);
            IPP::FIRFilter filter (333, maxTaps);
            filter.SetTaps (count, taps.data());
            EXPECT_EQ (filter.GetTapCount(), count);
            DirectFir reference (maxTaps);
            reference.setTaps (count, taps.data());

            std::vector<float> y (x.size()), expected (x.size());
            reference.process (unsigned (x.size()), x.data(), expected.data());
            // 333 matches the filter's first argument, and the last block is 5000 - 15 * 333 = 5
            // samples.
            for (std::size_t pos = 0; pos < x.size(); pos += 333)
            {
                const unsigned n = unsigned (std::min<std::size_t> (333, x.size() - pos));
                filter.Process (n, x.data() + pos, y.data() + pos);
            }
            SCOPED_TRACE (testing::Message() << "maxTaps " << maxTaps << " count " << count);
            expectStreamsMatch (y, expected, "fewer taps");
        }
}

TEST (IPPFIRFilter, NewTapsActOnTheExistingHistory)
{
    std::mt19937 rng (6);
    const unsigned maxBlock = 2047, maxTaps = 1024;
    const auto x = randomSignal (30000, rng);
    IPP::FIRFilter filter (maxBlock, maxTaps);
    DirectFir reference (maxTaps);
    std::vector<float> y (x.size()), expected (x.size());

    std::uniform_int_distribution<unsigned> sizes (1, 700);
    std::uniform_int_distribution<unsigned> counts (1, maxTaps);
    std::uniform_int_distribution<int> action (0, 5);
    // Taps always keep full length; count alone decides how many of them are used.
    auto taps = randomSignal (maxTaps, rng, 0.1f);
    unsigned count = maxTaps;
    filter.SetTaps (count, taps.data());
    reference.setTaps (count, taps.data());

    for (std::size_t pos = 0; pos < x.size();)
    {
        // Every block sets taps, as the tape stage does; most often they are unchanged.
        switch (action (rng))
        {
            case 0: taps = randomSignal (maxTaps, rng, 0.1f); break;             // all partitions change
            case 1: taps[std::size_t (rng() % maxTaps)] += 0.05f; break;          // one partition changes
            case 2: count = counts (rng); break;                                  // a different length
            default: break;                                                       // unchanged
        }
        // Both get identical arguments every block, so any change acts on both histories the same
        // way.
        filter.SetTaps (count, taps.data());
        reference.setTaps (count, taps.data());

        const unsigned n = unsigned (std::min<std::size_t> (sizes (rng), x.size() - pos));
        filter.Process (n, x.data() + pos, y.data() + pos);
        reference.process (n, x.data() + pos, expected.data() + pos);
        pos += n;
    }
    expectStreamsMatch (y, expected, "taps changed mid-stream");
}

TEST (IPPFIRFilter, EveryPartitionSizeAndCallPatternMatchesTheDirectForm)
{
    // The partition follows maxBlock; calls of whole partitions take the spectral path, other
    // calls the direct head, and streams that mix both must stay one continuous filter.
    struct Case
    {
        unsigned maxBlock;
        // Sizes may exceed maxBlock, for example 200 with maxBlock 1 or 192 with 100, so Process
        // must accept any length.
        std::vector<unsigned> pattern; // block sizes, repeated
    };
    const Case cases[] = {
        { 1, { 1, 7, 64, 64, 200 } },
        { 64, { 64 } },
        { 64, { 64, 64, 1, 63, 64, 128, 30 } },
        { 100, { 100, 64, 36, 128, 192 } },
        { 512, { 512 } },
        { 512, { 512, 100, 412, 512, 3, 125, 384 } },
    };
    std::mt19937 rng (7);
    const auto x = randomSignal (12000, rng);
    // 100 taps fall well below the room of 1024, and 1024 fill it.
    for (unsigned count : { 100u, 1024u })
    {
        const auto taps = randomSignal (count, rng, 0.1f);
        DirectFir reference (1024);
        reference.setTaps (count, taps.data());
        std::vector<float> expected (x.size());
        reference.process (unsigned (x.size()), x.data(), expected.data());

        for (const auto& c : cases)
        {
            IPP::FIRFilter filter (c.maxBlock, 1024);
            filter.SetTaps (count, taps.data());
            std::vector<float> y (x.size());
            std::size_t call = 0;
            for (std::size_t pos = 0; pos < x.size(); ++call)
            {
                const auto n = unsigned (std::min<std::size_t> (c.pattern[call % c.pattern.size()], x.size() - pos));
                filter.Process (n, x.data() + pos, y.data() + pos);
                pos += n;
            }
            SCOPED_TRACE (testing::Message() << "count " << count << " maxBlock " << c.maxBlock << " first block " << c.pattern[0]);
            expectStreamsMatch (y, expected, "partition size and call pattern");
        }
    }
}

TEST (IPPFIRFilter, MorphActsLikeSetTapsWithTheBlendedKernel)
{
    std::mt19937 rng (8);
    const unsigned maxTaps = 1024;
    const auto x = randomSignal (16000, rng);
    const auto a = randomSignal (maxTaps, rng, 0.1f), b = randomSignal (maxTaps, rng, 0.1f);

    for (unsigned maxBlock : { 64u, 300u })
    {
        IPP::FIRFilter filter (maxBlock, maxTaps);
        filter.SetMorph (0.5f); // before any kernels: nothing happens
        EXPECT_EQ (filter.GetTapCount(), 0u);
        filter.SetMorphKernels (maxTaps, a.data(), b.data());
        EXPECT_EQ (filter.GetTapCount(), maxTaps);

        DirectFir reference (maxTaps);
        std::vector<float> blended (maxTaps);
        // Builds the same float blend a(1 - w) + bw and hands it to the reference, which then
        // defines what the morphing filter must produce.
        auto load = [&] (float w)
        {
            for (unsigned i = 0; i < maxTaps; ++i)
                blended[i] = a[i] * (1.0f - w) + b[i] * w;
            reference.setTaps (maxTaps, blended.data());
        };
        // Right after SetMorphKernels the filter must act as kernel a, which is morph 0.
        load (0.0f);

        std::vector<float> y (x.size()), expected (x.size());
        std::uniform_int_distribution<unsigned> sizes (1, 2 * maxBlock);
        std::uniform_int_distribution<unsigned> steps (0, 499);
        for (std::size_t pos = 0, block = 0; pos < x.size(); ++block)
        {
            // A move every block, a jump back to an end now and then, and plain taps in between.
            if (block % 7 == 3)
            {
                filter.SetTaps (maxTaps, a.data());
                load (0.0f);
            }
            else
            {
                const float w = block % 5 == 0 ? 1.0f : float (steps (rng)) / 500.0f;
                filter.SetMorph (w);
                load (w);
            }
            // Even blocks are exactly maxBlock; odd ones are random, from 1 up to twice maxBlock.
            const unsigned n = block % 2 == 0 ? maxBlock : sizes (rng);
            const auto m = unsigned (std::min<std::size_t> (n, x.size() - pos));
            filter.Process (m, x.data() + pos, y.data() + pos);
            reference.process (m, x.data() + pos, expected.data() + pos);
            pos += m;
        }
        SCOPED_TRACE (testing::Message() << "maxBlock " << maxBlock);
        expectStreamsMatch (y, expected, "morph");
    }
}

//==============================================================================
double sineGainDb (IPP::FixedLowPassFilter& filter, double sampleRate, double frequency)
{
    // 20000 samples let the filter settle before 40000 are measured.
    const int settle = 20000, measure = 40000;
    std::vector<float> x (std::size_t (settle + measure));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float (std::sin (2.0 * M_PI * frequency * double (i) / sampleRate));
    // The whole signal is filtered in place in one call.
    filter.Process (unsigned (x.size()), x.data());
    double energy = 0.0;
    for (std::size_t i = std::size_t (settle); i < x.size(); ++i)
        energy += double (x[i]) * x[i];
    // The mean square over the measured span, divided by 0.5 (a unit sine's mean square), gives
    // the power gain: a mean square of 0.5 reads as 0 dB.
    return 10.0 * std::log10 (energy / measure / 0.5);
}

TEST (IPPFixedLowPassFilter, ChebyshevResponse)
{
    const double fs = 48000.0, cutoff = 4000.0;
    for (unsigned order : { 10u, 5u })
    {
        SCOPED_TRACE (testing::Message() << "order " << order);
        // DC: even orders sit at the bottom of the 0.5 dB ripple, odd orders at the top.
        IPP::FixedLowPassFilter dc (fs, cutoff, order);
        std::vector<float> ones (20000, 1.0f);
        dc.Process (unsigned (ones.size()), ones.data());
        // After 20000 ones the output has settled at the DC gain: -0.5 dB for order 10, 0 dB for
        // order 5.
        EXPECT_NEAR (20.0 * std::log10 (ones.back()), order % 2 == 0 ? -0.5 : 0.0, 1e-3);

        for (double f : { 500.0, 1500.0, 2500.0, 3500.0, 3990.0 })
        {
            IPP::FixedLowPassFilter filter (fs, cutoff, order);
            const double gain = sineGainDb (filter, fs, f);
            // Passband bounds: the 0.5 dB ripple with 0.02 dB of slack on each side.
            EXPECT_GE (gain, -0.52) << f;
            EXPECT_LE (gain, 0.02) << f;
        }
        IPP::FixedLowPassFilter edge (fs, cutoff, order);
        // At the cutoff itself the response sits at the bottom of the ripple band.
        EXPECT_NEAR (sineGainDb (edge, fs, cutoff), -0.5, 0.03);

        IPP::FixedLowPassFilter stop (fs, cutoff, order);
        // One octave above the cutoff, order 10 must be below -80 dB and order 5 below -35 dB.
        EXPECT_LT (sineGainDb (stop, fs, 2.0 * cutoff), order == 10 ? -80.0 : -35.0);
    }
}

TEST (IPPFixedLowPassFilter, RefusedDesignPassesAudioUnchanged)
{
    // Zero, exactly Nyquist for 48 kHz, and above Nyquist.
    for (double cutoff : { 0.0, 24000.0, 30000.0 })
    {
        IPP::FixedLowPassFilter filter (48000.0, cutoff, 10);
        float data[] = { 1.0f, -0.5f, 0.25f };
        filter.Process (3, data);
        EXPECT_EQ (data[0], 1.0f);
        EXPECT_EQ (data[1], -0.5f);
        EXPECT_EQ (data[2], 0.25f);
    }
}

//==============================================================================
TEST (IPPConvolver, EachBlockIsConvolvedOnItsOwn)
{
    std::mt19937 rng (8);
    const auto taps = randomSignal (50, rng);
    IPP::Convolver convolver (200, 64);
    // 50 taps, a count the constructor's 64 admits.
    convolver.SetTaps (50, taps.data());

    for (unsigned n : { 200u, 30u, 1u })
    {
        auto x = randomSignal (n, rng);
        std::vector<float> y (n);
        convolver.Process (n, x.data(), y.data());
        for (unsigned i = 0; i < n; ++i)
        {
            double sum = 0.0;
            // Only samples of this block enter the sum (j <= i), so each block is convolved as if
            // preceded by silence.
            for (unsigned j = 0; j < 50 && j <= i; ++j)
                sum += double (taps[j]) * x[i - j];
            ASSERT_NEAR (y[i], sum, 1e-5) << "block " << n << " sample " << i;
        }
        // The same block, now in place, must give exactly the first result; any state kept from
        // the first call would change it.
        convolver.Process (n, x.data(), x.data());
        EXPECT_EQ (x, y) << "in place, and nothing carried over from the previous block";
    }
}

//==============================================================================
/** Least-squares fit of a sine of the given frequency; returns the residual's RMS over the amplitude. */
double sineFitError (const std::vector<float>& y, std::size_t from, std::size_t to, double cyclesPerSample, double* amplitude)
{
    // Accumulates the normal equations of the two-parameter least-squares fit y = a sin + b cos
    // over samples from to to.
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::size_t i = from; i < to; ++i)
    {
        const double s = std::sin (2 * M_PI * cyclesPerSample * double (i)), c = std::cos (2 * M_PI * cyclesPerSample * double (i));
        ss += s * s; sc += s * c; cc += c * c; ys += y[i] * s; yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc;
    // Solves the 2x2 system by Cramer's rule; a and b are the sine and cosine amplitudes.
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double residual = 0;
    for (std::size_t i = from; i < to; ++i)
    {
        const double fit = a * std::sin (2 * M_PI * cyclesPerSample * double (i)) + b * std::cos (2 * M_PI * cyclesPerSample * double (i));
        residual += (y[i] - fit) * (y[i] - fit);
    }
    *amplitude = std::hypot (a, b);
    // The residual RMS divided by the fitted amplitude gives an error relative to the signal size.
    return std::sqrt (residual / double (to - from)) / *amplitude;
}

TEST (IPPResample, SineKeepsItsFrequencyAndTheLengthRatio)
{
    struct Case { int inRate, outRate; IPP::Resample::Quality quality; };
    const Case cases[] = {
        { 44100, 88200, IPP::Resample::Quality::Normal },
        { 88200, 44100, IPP::Resample::Quality::Normal },
        { 48000, 96000, IPP::Resample::Quality::High },
        { 96000, 48000, IPP::Resample::Quality::Fast },
        { 48000, 48000, IPP::Resample::Quality::Normal },
        { 44100, 48000, IPP::Resample::Quality::Normal },
        { 48000, 44100, IPP::Resample::Quality::High },
    };
    const double frequency = 1000.0;
    // 48000 input samples go through in 96 calls of 500.
    const int total = 48000, block = 500;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.inRate << " -> " << c.outRate);
        IPP::Resample resampler (c.quality, c.inRate, c.outRate, block);
        // out holds 4000 floats per call, well above the 1000 a ratio of 2 gives from 500 inputs.
        std::vector<float> x (total), y, out (8 * block);
        for (int i = 0; i < total; ++i)
            x[std::size_t (i)] = float (0.8 * std::sin (2 * M_PI * frequency * i / c.inRate));
        for (int pos = 0; pos < total; pos += block)
        {
            // Process returns the number of output samples written; the test treats a negative
            // count as failure.
            const int m = resampler.Process (block, x.data() + pos, out.data());
            ASSERT_GE (m, 0);
            y.insert (y.end(), out.begin(), out.begin() + m);
        }

        const double factor = double (c.outRate) / c.inRate;
        // Only the last `history` input samples are still held back.
        EXPECT_NEAR (double (y.size()), total * factor, 70 * factor);

        double amplitude = 0;
        // The first quarter of the output is skipped to leave out the start-up transient;
        // frequency is given in cycles per output sample.
        const double error = sineFitError (y, y.size() / 4, y.size(), frequency / c.outRate, &amplitude);
        EXPECT_LT (error, 2e-3);
        EXPECT_NEAR (amplitude, 0.8, 0.01);
    }
}

} // namespace

TEST (IPPFIRFilter, FiltersRunOnOneSharedInputGiveWhatEachGivesAlone)
{
    // Three filters share one input's transforms: long taps, taps within one partition (no
    // spectral path at all) and taps changed midway; blocks of every shape, with the first
    // output written over the input. Each must match, to the bit, a filter of its own.
    std::mt19937 rng (21);
    const unsigned maxTaps = 1024;
    const auto x = randomSignal (12000, rng);
    const auto a = randomSignal (maxTaps, rng, 0.1f), b = randomSignal (40, rng, 0.3f), c = randomSignal (700, rng, 0.1f);
    const auto later = randomSignal (maxTaps, rng, 0.1f);
    for (unsigned maxBlock : { 64u, 512u })
    {
        IPP::FIRFilter s0 (maxBlock, maxTaps), s1 (maxBlock, maxTaps), s2 (maxBlock, maxTaps);
        IPP::FIRFilter r0 (maxBlock, maxTaps), r1 (maxBlock, maxTaps), r2 (maxBlock, maxTaps);
        s0.SetTaps (maxTaps, a.data());
        r0.SetTaps (maxTaps, a.data());
        s1.SetTaps (40, b.data());
        r1.SetTaps (40, b.data());
        s2.SetTaps (700, c.data());
        r2.SetTaps (700, c.data());
        IPP::FIRFilter* shared[] { &s0, &s1, &s2 };
        IPP::FIRFilter* alone[] { &r0, &r1, &r2 };

        std::uniform_int_distribution<unsigned> sizes (1, 2 * maxBlock);
        std::vector<float> y0 (x.size()), y1 (x.size()), y2 (x.size());
        std::vector<std::vector<float>> expected (3, std::vector<float> (x.size()));
        for (std::size_t pos = 0, block = 0; pos < x.size(); ++block)
        {
            // From block 9 the third pair switches from 700 taps to a full 1024.
            if (block == 9)
            {
                s2.SetTaps (maxTaps, later.data());
                r2.SetTaps (maxTaps, later.data());
            }
            // Every third block is exactly maxBlock; the others range from 1 to twice maxBlock.
            const unsigned n = block % 3 == 0 ? maxBlock : sizes (rng);
            const auto m = unsigned (std::min<std::size_t> (n, x.size() - pos));
            // y0 receives the input first because the first filter's output is written over that
            // same buffer.
            std::copy_n (x.data() + pos, m, y0.data() + pos);
            float* outs[] { y0.data() + pos, y1.data() + pos, y2.data() + pos };
            // All three read one input through its shared transforms, each writing its own output;
            // the lone filters read the untouched x.
            IPP::FIRFilter::ProcessShared (shared, 3, m, y0.data() + pos, outs);
            for (int k = 0; k < 3; ++k)
                alone[k]->Process (m, x.data() + pos, expected[(std::size_t) k].data() + pos);
            pos += m;
        }
        SCOPED_TRACE (testing::Message() << "maxBlock " << maxBlock);
        // Vector equality demands all 12000 samples match to the bit.
        EXPECT_EQ (y0, expected[0]);
        EXPECT_EQ (y1, expected[1]);
        EXPECT_EQ (y2, expected[2]);
    }

    // Filters built unlike cannot share; each is run on its own input state.
    IPP::FIRFilter small (64, 128), large (512, maxTaps), smallAlone (64, 128), largeAlone (512, maxTaps);
    for (auto* f : { &small, &smallAlone })
        f->SetTaps (128, a.data());
    for (auto* f : { &large, &largeAlone })
        f->SetTaps (maxTaps, a.data());
    IPP::FIRFilter* unlike[] { &large, &small };
    std::vector<float> p (512), q (512), pAlone (512), qAlone (512);
    for (int block = 0; block < 6; ++block)
    {
        float* outs[] { p.data(), q.data() };
        // Each call processes 512 samples for both filters, and small must equal, to the bit, a
        // lone copy fed in 64-sample pieces.
        IPP::FIRFilter::ProcessShared (unlike, 2, 512, x.data() + 512 * block, outs);
        largeAlone.Process (512, x.data() + 512 * block, pAlone.data());
        for (unsigned piece = 0; piece < 512; piece += 64)
            smallAlone.Process (64, x.data() + 512 * block + piece, qAlone.data() + piece);
        ASSERT_EQ (p, pAlone) << "block " << block;
        ASSERT_EQ (q, qAlone) << "block " << block;
    }
}

TEST (IPPFIRFilter, BanksGiveWhatEachFilterGivesAlone)
{
    // Banks of every shape the fused sums take and of shapes cut into them: kernels of two
    // long taps and one within a partition, all changed midway in every stream, blocks of
    // every shape, the first kernel's output written over its stream's input. Every output
    // must match, to the bit, a filter of its own.
    struct Shape { unsigned streams, kernels; };
    const Shape shapes[] { { 1, 2 }, { 2, 1 }, { 2, 2 }, { 3, 1 }, { 4, 1 }, { 2, 3 }, { 5, 2 } };
    std::mt19937 rng (23);
    const unsigned maxTaps = 1024;
    const std::vector<std::vector<float>> kernels { randomSignal (maxTaps, rng, 0.1f), randomSignal (maxTaps, rng, 0.1f),
                                                    randomSignal (40, rng, 0.3f) };
    const auto later = randomSignal (maxTaps, rng, 0.1f);
    for (const auto shape : shapes)
        for (unsigned maxBlock : { 64u, 512u })
        {
            // Filter p belongs to stream p / kernels and uses kernel p % kernels; shape {2, 3},
            // for example, brings in the 40-tap kernel.
            const unsigned count = shape.streams * shape.kernels;
            std::vector<std::unique_ptr<IPP::FIRFilter>> bank, alone;
            std::vector<IPP::FIRFilter*> bankPointers;
            for (unsigned p = 0; p < count; ++p)
            {
                const auto& taps = kernels[p % shape.kernels];
                for (auto* set : { &bank, &alone })
                {
                    set->push_back (std::make_unique<IPP::FIRFilter> (maxBlock, maxTaps));
                    set->back()->SetTaps ((unsigned) taps.size(), taps.data());
                }
                bankPointers.push_back (bank.back().get());
            }
            std::vector<std::vector<float>> x, y (count), expected (count);
            for (unsigned s = 0; s < shape.streams; ++s)
                x.push_back (randomSignal (6000, rng));
            for (unsigned p = 0; p < count; ++p)
                y[p].resize (6000), expected[p].resize (6000);

            std::uniform_int_distribution<unsigned> sizes (1, 2 * maxBlock);
            for (std::size_t pos = 0, block = 0; pos < 6000; ++block)
            {
                // At block 7 the first filter of each stream takes full-length new taps.
                if (block == 7)
                    for (unsigned p = 0; p < count; p += shape.kernels)
                    {
                        bank[p]->SetTaps (maxTaps, later.data());
                        alone[p]->SetTaps (maxTaps, later.data());
                    }
                const unsigned n = block % 3 == 0 ? maxBlock : sizes (rng);
                const auto m = unsigned (std::min<std::size_t> (n, 6000 - pos));
                std::vector<const float*> ins;
                std::vector<float*> outs;
                for (unsigned s = 0; s < shape.streams; ++s)
                {
                    // The first output of each stream doubles as its input buffer, so the input is
                    // copied there before the call.
                    float* first = y[s * shape.kernels].data() + pos;
                    std::copy_n (x[s].data() + pos, m, first);
                    ins.push_back (first);
                    for (unsigned j = 0; j < shape.kernels; ++j)
                        outs.push_back (y[s * shape.kernels + j].data() + pos);
                }
                // outs is ordered stream by stream, kernels within a stream, matching the filter
                // order in bankPointers.
                IPP::FIRFilter::ProcessBank (bankPointers.data(), shape.streams, shape.kernels, m, ins.data(), outs.data());
                for (unsigned p = 0; p < count; ++p)
                    alone[p]->Process (m, x[p / shape.kernels].data() + pos, expected[p].data() + pos);
                pos += m;
            }
            for (unsigned p = 0; p < count; ++p)
                EXPECT_EQ (y[p], expected[p]) << shape.streams << " streams of " << shape.kernels << " kernels, filter " << p
                                              << ", maxBlock " << maxBlock;
        }
}

TEST (IPPFIRFilter, BankOfUnlikeFiltersRunsEachStreamOnItsOwn)
{
    // A stream whose filter holds another number of partitions than stream 0's cannot borrow
    // its spectra: each stream must filter with its own taps.
    std::mt19937 rng (24);
    const auto x0 = randomSignal (2048, rng), x1 = randomSignal (2048, rng);
    const auto a = randomSignal (1024, rng, 0.1f), b = randomSignal (700, rng, 0.1f);
    IPP::FIRFilter f0 (64, 1024), f1 (64, 1024), r0 (64, 1024), r1 (64, 1024);
    f0.SetTaps (1024, a.data());
    r0.SetTaps (1024, a.data());
    f1.SetTaps (700, b.data());
    r1.SetTaps (700, b.data());
    IPP::FIRFilter* bank[] { &f0, &f1 };
    std::vector<float> y0 (2048), y1 (2048), e0 (2048), e1 (2048);
    for (unsigned pos = 0; pos < 2048; pos += 64)
    {
        const float* ins[] { x0.data() + pos, x1.data() + pos };
        float* outs[] { y0.data() + pos, y1.data() + pos };
        // Two streams, one kernel each, in blocks of exactly 64.
        IPP::FIRFilter::ProcessBank (bank, 2, 1, 64, ins, outs);
        r0.Process (64, x0.data() + pos, e0.data() + pos);
        r1.Process (64, x1.data() + pos, e1.data() + pos);
    }
    EXPECT_EQ (y0, e0);
    EXPECT_EQ (y1, e1);
}

TEST (IPPFIRFilter, ResetForgetsTheInputButKeepsTheTaps)
{
    // Stopped mid-frame, reset, then run on: the output must be a fresh filter's with the same taps.
    std::mt19937 rng (25);
    const auto taps = randomSignal (1024, rng, 0.1f), x = randomSignal (1500, rng), y = randomSignal (1024, rng);
    for (unsigned maxBlock : { 64u, 512u })
    {
        IPP::FIRFilter used (maxBlock, 1024), fresh (maxBlock, 1024);
        used.SetTaps (1024, taps.data());
        fresh.SetTaps (1024, taps.data());
        std::vector<float> out (1500), expected (1024), after (1024);
        // 1500 samples is not a whole number of 64- or 512-sample blocks.
        used.Process (1500, x.data(), out.data());
        used.Reset();
        used.Process (1024, y.data(), after.data());
        fresh.Process (1024, y.data(), expected.data());
        // After Reset the output must equal a fresh filter's to the bit: the taps stay, the
        // history goes.
        EXPECT_EQ (after, expected) << "maxBlock " << maxBlock;
    }
}

TEST (IPPFIRFilter, BankedMorphsGiveWhatEachMorphGivesAlone)
{
    // Banks of one, two and three streams whose shared morph moves block after block, then
    // rests for many frames, takes plain taps and moves again, in blocks of every shape. Every
    // stream must match, to the bit, a filter that always moved and ran alone, and up to
    // rounding one that was handed the morphed taps themselves.
    std::mt19937 rng (26);
    const unsigned maxTaps = 1024;
    const auto a = randomSignal (maxTaps, rng, 0.1f), b = randomSignal (maxTaps, rng, 0.1f), plain = randomSignal (maxTaps, rng, 0.1f);
    for (unsigned streams : { 1u, 2u, 3u })
        for (unsigned maxBlock : { 64u, 512u })
        {
            std::vector<std::unique_ptr<IPP::FIRFilter>> bank, alone;
            std::vector<IPP::FIRFilter*> bankPointers;
            // All three result sets share one shape; byTaps is used for stream 0 only.
            std::vector<std::vector<float>> x, y (streams, std::vector<float> (12000)), expected = y, byTaps = y;
            IPP::FIRFilter tapsFilter (maxBlock, maxTaps);
            std::vector<float> morphed (a);
            // Starts with kernel a, matching the banked filters' morph position after
            // SetMorphKernels.
            tapsFilter.SetTaps (maxTaps, morphed.data());
            for (unsigned s = 0; s < streams; ++s)
            {
                for (auto* set : { &bank, &alone })
                {
                    set->push_back (std::make_unique<IPP::FIRFilter> (maxBlock, maxTaps));
                    set->back()->SetMorphKernels (maxTaps, a.data(), b.data());
                }
                bankPointers.push_back (bank.back().get());
                x.push_back (randomSignal (12000, rng));
            }

            std::uniform_int_distribution<unsigned> sizes (1, 2 * maxBlock), steps (0, 499);
            for (std::size_t pos = 0, block = 0; pos < 12000; ++block)
            {
                // In each run of 40 blocks, 0 to 11 and 33 to 39 move the morph, 30 sets plain
                // taps, and the rest leave everything as it is.
                const auto phase = block % 40;
                if (phase == 30)
                {
                    for (auto* set : { &bank, &alone })
                        for (auto& f : *set)
                            f->SetTaps (maxTaps, plain.data());
                    tapsFilter.SetTaps (maxTaps, plain.data());
                }
                else if (phase < 12 || phase > 32)
                {
                    const float w = float (steps (rng)) / 500.0f;
                    // One call moves every banked filter to w; each lone filter gets the same w
                    // through SetMorph.
                    IPP::FIRFilter::SetMorphShared (bankPointers.data(), streams, w);
                    for (auto& f : alone)
                        f->SetMorph (w);
                    for (unsigned i = 0; i < maxTaps; ++i)
                        morphed[i] = a[i] * (1.0f - w) + b[i] * w;
                    tapsFilter.SetTaps (maxTaps, morphed.data());
                }
                const unsigned n = block % 3 == 0 ? maxBlock : sizes (rng);
                const auto m = unsigned (std::min<std::size_t> (n, 12000 - pos));
                std::vector<const float*> ins;
                std::vector<float*> outs;
                for (unsigned s = 0; s < streams; ++s)
                {
                    ins.push_back (x[s].data() + pos);
                    outs.push_back (y[s].data() + pos);
                    alone[s]->Process (m, x[s].data() + pos, expected[s].data() + pos);
                }
                IPP::FIRFilter::ProcessBank (bankPointers.data(), streams, 1, m, ins.data(), outs.data());
                tapsFilter.Process (m, x[0].data() + pos, byTaps[0].data() + pos);
                pos += m;
            }
            for (unsigned s = 0; s < streams; ++s)
                EXPECT_EQ (y[s], expected[s]) << streams << " streams, stream " << s << ", maxBlock " << maxBlock;
            double worst = 0.0;
            for (std::size_t i = 0; i < 12000; ++i)
                worst = std::max (worst, (double) std::abs (y[0][i] - byTaps[0][i]));
            // Filtering with the blended taps directly may differ only by rounding, here under
            // 1e-5.
            EXPECT_LT (worst, 1e-5) << streams << " streams, maxBlock " << maxBlock;
        }
}

TEST (IPPFIRFilter, NewTapsRightAfterABankedMorphMoveReplaceIt)
{
    // Whole frames only, so the morph is still being blended on the way in when the new taps
    // come: from then on the bank must filter with them, as a filter handed them does.
    std::mt19937 rng (27);
    const auto a = randomSignal (1024, rng, 0.1f), b = randomSignal (1024, rng, 0.1f), plain = randomSignal (1024, rng, 0.1f);
    const auto x = randomSignal (64 * 8, rng);
    IPP::FIRFilter banked (64, 1024), reference (64, 1024);
    banked.SetMorphKernels (1024, a.data(), b.data());
    reference.SetTaps (1024, a.data());
    IPP::FIRFilter* bank[] { &banked };
    std::vector<float> y (64), expected (64);
    // Eight blocks of 64, each exactly one maxBlock, so every call is a whole frame.
    for (int block = 0; block < 8; ++block)
    {
        if (block == 3)
        {
            banked.SetMorph (0.5f);
            std::vector<float> half (1024);
            for (size_t i = 0; i < half.size(); ++i)
                half[i] = a[i] * 0.5f + b[i] * 0.5f;
            // The reference gets the blended taps directly, so the comparison is within 1e-5
            // rather than bit for bit.
            reference.SetTaps (1024, half.data());
        }
        if (block == 4)
        {
            banked.SetTaps (1024, plain.data());
            reference.SetTaps (1024, plain.data());
        }
        const float* in = x.data() + 64 * block;
        float* out = y.data();
        IPP::FIRFilter::ProcessBank (bank, 1, 1, 64, &in, &out);
        reference.Process (64, in, expected.data());
        for (size_t i = 0; i < 64; ++i)
            ASSERT_NEAR (y[i], expected[i], 1e-5) << "block " << block << ", sample " << i;
    }
}

TEST (IPPFIRFilter, MorphSharedGivesWhatEachMorphGivesAlone)
{
    // s1 has s0's kernels and reads s0's blend; s2 has kernels of its own and must blend them.
    // Between the shared moves, the leader and the follower also change on their own (new
    // taps, a lone move), after which each must filter with its own taps again. Blocks of
    // every shape; each filter must match, to the bit, one that always moved alone.
    std::mt19937 rng (22);
    const unsigned maxTaps = 1024;
    const auto x = randomSignal (20000, rng);
    const auto a = randomSignal (maxTaps, rng, 0.1f), b = randomSignal (maxTaps, rng, 0.1f);
    const auto c = randomSignal (maxTaps, rng, 0.1f), plain = randomSignal (maxTaps, rng, 0.1f);
    for (unsigned maxBlock : { 64u, 100u, 512u })
    {
        IPP::FIRFilter s0 (maxBlock, maxTaps), s1 (maxBlock, maxTaps), s2 (maxBlock, maxTaps);
        IPP::FIRFilter r0 (maxBlock, maxTaps), r1 (maxBlock, maxTaps), r2 (maxBlock, maxTaps);
        for (auto* f : { &s0, &s1, &r0, &r1 })
            f->SetMorphKernels (maxTaps, a.data(), b.data());
        for (auto* f : { &s2, &r2 })
            f->SetMorphKernels (maxTaps, c.data(), b.data());
        IPP::FIRFilter* shared[] { &s0, &s1, &s2 };
        IPP::FIRFilter* alone[] { &r0, &r1, &r2 };

        std::uniform_int_distribution<unsigned> sizes (1, 2 * maxBlock);
        std::uniform_int_distribution<unsigned> steps (0, 499);
        std::vector<std::vector<float>> y (3, std::vector<float> (x.size())), expected = y;
        for (std::size_t pos = 0, block = 0; pos < x.size(); ++block)
        {
            const float w = float (steps (rng)) / 500.0f;
            // Block number mod 11 picks the event: 4, 6 and 8 are the solo changes named below;
            // all other blocks move every filter together.
            switch (block % 11)
            {
                case 4: // the follower takes plain taps
                    s1.SetTaps (maxTaps, plain.data());
                    r1.SetTaps (maxTaps, plain.data());
                    break;
                case 6: // the leader moves alone: the follower stays where it was
                    s0.SetMorph (w);
                    r0.SetMorph (w);
                    break;
                case 8: // the leader takes plain taps, then the follower moves alone
                    s0.SetTaps (maxTaps, plain.data());
                    r0.SetTaps (maxTaps, plain.data());
                    s1.SetMorph (w);
                    r1.SetMorph (w);
                    break;
                default:
                    // One shared move to w for all three; the lone filters each get the same w on
                    // their own.
                    IPP::FIRFilter::SetMorphShared (shared, 3, w);
                    for (auto* f : alone)
                        f->SetMorph (w);
            }
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ (shared[k]->GetTapCount(), alone[k]->GetTapCount());

            const unsigned n = block % 3 == 0 ? maxBlock : sizes (rng);
            const auto m = unsigned (std::min<std::size_t> (n, x.size() - pos));
            for (std::size_t k = 0; k < 3; ++k)
            {
                // Only the morph is shared; each filter processes the input on its own, and must
                // match its lone twin to the bit.
                shared[k]->Process (m, x.data() + pos, y[k].data() + pos);
                alone[k]->Process (m, x.data() + pos, expected[k].data() + pos);
            }
            pos += m;
        }
        SCOPED_TRACE (testing::Message() << "maxBlock " << maxBlock);
        EXPECT_EQ (y[0], expected[0]);
        EXPECT_EQ (y[1], expected[1]);
        EXPECT_EQ (y[2], expected[2]);
    }
}
