// What the host sets through the option exports; include/qkcom/options.h says what each means to it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/state/library_state.h"

namespace qkcom {

struct HostOptions {
    // Set-point limits, V and A.
    double MaxU = 500;
    double MaxI = 250;
    double MaxU2 = 400;
    double MaxI2 = 250;

    // Correction of the output.
    int ReviseMode = 3;
    bool NoRevise = false;
    bool SoftReviseEnabled = false;

    // Instrument transformers between the source and the standard meter.
    bool HmcFlag = false;
    bool Hmc2016Flag = false;
    bool HmcNewFlag = false;
    int HmcCT1 = 0;
    double HmcUNum = 1;
    double HmcUDen = 1;
    double HmcINum = 1;
    double HmcIDen = 1;
    double HmcIPhaseA = 1;
    double HmcIPhaseB = 1;
    double HmcIPhaseC = 1;
    std::string GongFangCTPara;
    std::string GongFangCTDisplayPara;

    // The Rogowski-coil output mode.
    bool RCoilEnable = false;
    int RCoilParaMode = 0;
    double RCoilParaA = 500;
    double RCoilParaB = 100;
    double RCoilParaC = 400;

    // The standard meter and its ranges.
    std::uint8_t SameRangeU = 0;
    std::uint8_t SameRangeI = 0;
    bool DoubleVRang = false;
    bool DoubleARang = false;
    int DoubleARangBL = 0;
    bool StdMeterOneVoltRange = false;
    int SPowerCalcMode = 0;
    bool BackRate = false;
    double CTRate = 1;  // written by the VD meters' range setters, only read by the host

    // Error units and boards.
    bool ErrFmt = false;
    double ErrorFactor = 0;
    double StdFreq = 50000;
    int TerminalVersion = 0;
};

inline HostOptions& Options() { return LibraryState<HostOptions>(); }

}  // namespace qkcom
