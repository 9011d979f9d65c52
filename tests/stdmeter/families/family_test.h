// The fixture for a meter family that is shown by a scripted exchange: a detected source of generation 6, on
// whose line the test puts the meter.
#pragma once

#include "foundation/state/output_state.h"
#include "foundation/text/text.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/reading.h"
#include "tests/sim/instruments/source.h"
#include "tests/support/bench_test.h"

namespace qkcom {

class FamilyTest : public BenchTest {
protected:
    FamilyTest() {
        EXPECT_TRUE(EnterEncryptMode(0, kSourceCom));
        line.TakeSent();
        set_point.AngUb = 121;
        set_point.AngUc = -119;
    }

    static std::string List(const char* model) { return Read(model, ""); }

    // The list of StdMeter_Read_Real, or "false".
    static std::string FreshList(const char* model) {
        TextBuffer text{""};
        return StdMeter_Read_Real(text, model, kSourceCom) ? text.Text() : "false";
    }

    // The voltages, the currents and the five angles of a reading into MeasuredData.
    static std::string Measured(const char* model) {
        Read(model, "MeterData4W");
        return Quantities(Meter().MeasuredData);
    }

    // The same for a reading into a caller's record.
    static std::string MeasuredForCaller(const char* model, Power_Data record = {}) {
        EXPECT_NE(ReadStdMeterTo({.model = model, .port = SourceHandle()}, Decode::Yes, record), "RECV_BAD");
        return Quantities(record);
    }

    static bool SetRange(const char* model, int wiring, double volts, double amperes) {
        return Set_Standard_Meter_Range(wiring, volts, amperes, model, kSourceCom);
    }

    // A reading with nothing usable in it must reach neither the host nor the record.
    static void ExpectFailedRead(const char* model) {
        const std::string before = Quantities(Meter().MeasuredData);
        Meter().LastStdMeterData = "the last good list";
        EXPECT_EQ(Read(model, "MeterData4W"), "the last good list") << model;
        EXPECT_EQ(List(model), "the last good list") << model;
        EXPECT_EQ(Quantities(Meter().MeasuredData), before) << model;
    }

    sim::Line& line = Com(kSourceCom);
    sim::Source& source = line.Add<sim::Source>();
    Power_Data& set_point = Output().OutputParams;

private:
    static std::string Read(const char* model, const char* tag) {
        TextBuffer text{tag};
        EXPECT_TRUE(StdMeter_Read(text, model, kSourceCom));
        return text.Text();
    }

    static std::string Quantities(const Power_Data& r) {
        return Cat("U ", r.Ua, ' ', r.Ub, ' ', r.Uc, " I ", r.Ia, ' ', r.Ib, ' ', r.Ic, " Phi ", r.PhiA, ' ',
                   r.PhiB, ' ', r.PhiC, " Ang ", r.AngUb, ' ', r.AngUc);
    }
};

}  // namespace qkcom
