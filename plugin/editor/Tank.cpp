/*
 * Lays out and draws the desync scene. feed stores the five inputs and bumps a per-slot counter on
 * each change. scene turns values into positions and poses, and counters into frames, giving 28
 * sprites in drawing order. paint draws each one from its group's strip, clipped inside a 2 px
 * border, and paintOverChildren then lays the overlay over everything.
 */
#include "Tank.h"

#include "BinaryData.h"

namespace
{
// Five bat columns; odd columns take the higher offsets, so neighbouring columns stagger by 20 px.
constexpr int bat_x_pos[] { -14, 46, 106, 166, 226 };
constexpr int bat_odd_y_pos[] { -100, -70, -40 };
constexpr int bat_even_y_pos[] { -80, -50, -20 };

constexpr int trio_x_pos[] { 110, 168, 228 };
constexpr int trio_y_offset[] { -78, -71, -65 };
constexpr int row_x_pos[] { -3, 34, 70, 107, 143, 180, 216, 253 };

constexpr int counterModulus = 16;

juce::Image load (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

Tank::Tank()
    : strips { load (BinaryData::temp_binary_data_29, BinaryData::temp_binary_data_29Size),
               load (BinaryData::temp_binary_data_30, BinaryData::temp_binary_data_30Size),
               load (BinaryData::temp_binary_data_31, BinaryData::temp_binary_data_31Size),
               load (BinaryData::temp_binary_data_32, BinaryData::temp_binary_data_32Size),
               load (BinaryData::temp_binary_data_33, BinaryData::temp_binary_data_33Size) },
      overlay (load (BinaryData::temp_binary_data_34, BinaryData::temp_binary_data_34Size))
{
}

Tank::Scene Tank::scene() const noexcept
{
    // Products in single precision, truncated toward zero; frames advance one per 4 (bats,
    // row) or 5 (trio) changes of their control.
    Scene s {};
    int n = 0;

    // Example: Desync Mid at 0.5 gives batY 45; counter 9 gives batFrame 2, so each column's three
    // bats show frames 2, 3 and 0.
    const int batY = (int) (tankValues[desyncMid] * 91.0f);
    const int batFrame = changeCounters[desyncMid] / 4;
    for (int i = 0; i < 5; ++i)
    {
        const auto& ys = (i % 2 == 1) ? bat_odd_y_pos : bat_even_y_pos;
        for (int j = 0; j < 3; ++j)
            s[(size_t) n++] = { bats, (batFrame + j) % 4, bat_x_pos[i], batY + ys[j] };
    }

    s[(size_t) n++] = { middle, (int) (tankValues[delta] * 54.0f), 55, 30 };

    const int trioY = (int) (tankValues[desyncHigh] * 60.0f);
    const int trioFrame = changeCounters[desyncHigh] / 5;
    for (int i = 0; i < 3; ++i)
        s[(size_t) n++] = { trio, (trioFrame + i) % 3, trio_x_pos[i], trioY + trio_y_offset[i] };

    s[(size_t) n++] = { back, (int) (tankValues[rate] * 70.0f), 3, 8 };

    // Inverted: Desync Low at 0 puts the row at y 115, at 1 at y 84.
    const int rowY = (int) ((1.0f - tankValues[desyncLow]) * 31.0f + 84.0f);
    const int rowFrame = changeCounters[desyncLow] / 4;
    for (int i = 0; i < 8; ++i)
        s[(size_t) n++] = { row, (rowFrame + i) % 4, row_x_pos[i], rowY };

    jassert (n == numSprites);
    return s;
}

void Tank::paint (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (2, 2, getWidth() - 4, getHeight() - 4);

    for (const auto& sprite : scene())
    {
        const auto& strip = strips[(size_t) sprite.group];
        const int w = strip.getWidth();
        // A frame is the strip height divided by the group's frame count, and frame k starts k
        // frame heights down.
        const int h = strip.getHeight() / groupFrames[(size_t) sprite.group];
        g.drawImage (strip, sprite.x, sprite.y, w, h, 0, sprite.frame * h, w, h);
    }
}

void Tank::paintOverChildren (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.drawImage (overlay, 0, 0, w, h, 0, 0, w, h);
}

bool Tank::feed (const std::array<float, numSlots>& values)
{
    bool changed = false;
    for (size_t slot = 0; slot < values.size(); ++slot)
    {
        if (values[slot] == tankValues[slot])
            continue;
        tankValues[slot] = values[slot];
        // The counter wraps from 15 to 0. Because 16 is a multiple of 4, the bats' and row's
        // frames keep stepping by one across the wrap.
        changeCounters[slot] = (changeCounters[slot] + 1) % counterModulus;
        changed = true;
    }

    if (changed)
        repaint();
    return changed;
}
