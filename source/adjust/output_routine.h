// The routines behind the output exports: they fix the rated values, open the bench, download what the wave
// type needs and run an output sequence. The first edition goes on to correct the output; the second leaves
// that to another call of the host.
#pragma once

#include <string>

#include "source/set_point.h"
#include "source/source_call.h"

namespace qkcom {

struct AdjustRequest {
    double U = 0;     // 100 %, in volts
    double I = 0;     // and in amperes
    double Freq = 0;  // 0 keeps the present one
    OutputRequest Load;
    std::string Model;
    int Port = 0;
};

// Identifies the source and sets the main meter up.
void SetUpBench(const SourceCall& call, const std::string& model);

// Every failure leaves its text in LastError.
bool Adjust_UI_Enhance(const AdjustRequest& request);

// Only the sequence writes LastError, and only the sequence looks for a stop request.
bool Adjust_UI_Enhance_New(const AdjustRequest& request);

}  // namespace qkcom
