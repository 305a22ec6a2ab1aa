#pragma once

#include "FIRDesign.h"

#include <vector>

/** Crossover frequencies of the three-band split, in Hz, ascending: below 400, 400 to 2000, above 2000. */
extern const std::vector<float> xover_freqs;

/** Spectrum of the cassette hiss: shapes the white noise (designed at 0 dB peak gain). */
extern const std::vector<FreqMagPhase> NOISE_RESP;

/** Response of the worn tape, the low-quality end of the tape filter (designed at 6 dB peak gain). */
extern const std::vector<FreqMagPhase> TAPE_RESP;

/** Response of good tape, the high-quality end of the tape filter (designed at 2 dB peak gain). */
extern const std::vector<FreqMagPhase> HIGH_END_TAPE_RESP;
