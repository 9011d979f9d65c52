// The fixture of the output tests: a source, and a standard meter on a line of its own that measures it.
#pragma once

#include "tests/sim/instruments/qk8622b.h"
#include "tests/sim/instruments/source.h"
#include "tests/support/bench_test.h"

namespace qkcom {

inline constexpr int kSetPoint = 0x0002;
inline constexpr int kWriteBack = 0x003A;
inline constexpr int kCurrentsWriteBack = 0x0040;

class OutputTest : public BenchTest {
protected:
    // A new bench, and a library that knows nothing of the old one.
    template <class StandardMeter = sim::Qk8622b>
    StandardMeter& Wire(const std::string& meter_model = "QK8622B", int version = sim::Source::kPlain,
                        int flags = 0) {
        Dll_Port_Close();
        sim::ResetMachine(Path(""));
        Reload();
        source = &Com(kSourceCom).Add<sim::Source>(version, flags);
        source->noise = 0.00002;
        Com(kBusCom).AnswerWith([](const sim::Bytes&) { return Hex("01 41 06 06 06 17"); });  // the lamp
        model = meter_model + ",4,5";
        return Com(kMeterCom).Add<StandardMeter>(*source);
    }

    bool Adjust(double volts = 220, double amperes = 5, int wiring = 1, const char* pf = "0.5L") const {
        return Adjust_UI(wiring, volts, amperes, 50, 0, 0, 100, 100, "H", pf, model.c_str(), kSourceCom);
    }

    bool AdjustNew(double volts = 220, double amperes = 5, int wiring = 1, const char* pf = "0.5L") const {
        return Adjust_UI_New(wiring, volts, amperes, 50, 0, 0, 100, 100, "H", pf, model.c_str(), kSourceCom);
    }

    // The output of Adjust() as a load point that the software tables have learnt.
    void MarkLoadPoint() const {
        PutFile("SoftwareRevise/ReviseOK.ini",
                "[loadpoint]\r\nPhase1_UA220.000_UB220.000_UC220.000_IA005.0000_IB005.0000_IC005.0000_"
                "angA060.000_angB060.000_angC060.000=1\r\n");
    }

    static std::string LastError() {
        TextBuffer text;
        EXPECT_TRUE(GetDeviceLastError(text));
        return text.Text();
    }

    // The first registers of the source's writes, all of which are forgotten then.
    std::vector<int> TakeRegisters() const {
        std::vector<int> registers;
        for (const sim::RegisterWrite& write : std::exchange(source->writes, {})) {
            registers.push_back(write.first);
        }
        return registers;
    }

    // The data of the last write to a register, as hex digits.
    std::string LastWrite(int first) const {
        std::string data;
        for (const sim::RegisterWrite& write : source->writes) {
            if (write.first == first) data = Spell(write.data);
        }
        return data;
    }

    bool IsOff() const {
        return source->set_point.u == std::array<double, 3>{} &&
               source->set_point.i == std::array<double, 3>{};
    }

    sim::Source* source = nullptr;
    std::string model;
};

}  // namespace qkcom
