// Waves that the library computes and loads into the source: one period of Ua, Ub, Uc, Ia, Ib and Ic in turn,
// each as three blocks of 240 samples, to the registers 0102h to 0113h.
#pragma once

#include <string>

#include "source/source_call.h"
#include "source/waves/synthesis/synthesis.h"

namespace qkcom {

// Appends to the list for the next download, unless that is full or the order is not one of a Spectrum.
void AddSynthHarmonic(std::string channel, int order, Partial partial);

// Uses the list up, whatever comes of it. `angle_text` holds the angles of Ub and Uc, `phi_text` the three
// U-to-I angles. Takes more than eight seconds; false at the first block that fails, and with nothing sent
// for a list that gives no wave.
bool Source_SendSynthWave(const SourceCall& call, const std::string& angle_text, const std::string& phi_text,
                          int phase_seq);

}  // namespace qkcom
