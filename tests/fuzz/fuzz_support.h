// What the fuzzers share: their entry point, and instruments whose replies come from the fuzzer's input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "tests/sweep/full_bench.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// Ends the program, which makes libFuzzer keep the input.
void Require(bool holds, const std::string& complaint);

std::vector<const sweep::Export*> ExportsThat(bool (*wanted)(const sweep::Export&));

// Calls one of `functions`. The input chooses it, and then each reply: the instrument's own, that with some
// bytes changed, or any content in a sound frame of one of the protocols, since chance finds no checksum.
void CallWithFuzzedReplies(FuzzedDataProvider& input, const std::vector<const sweep::Export*>& functions,
                           const std::string& model, bool enveloped = false);

}  // namespace fuzz
