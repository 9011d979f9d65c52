// The exports that read the standard meter for the host.
#include <numbers>
#include <tuple>

#include "foundation/exports/boundary.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/text/value_list.h"
#include "qkcom/stdmeter/std_meter.h"
#include "stdmeter/driver_table.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "stdmeter/model_setup.h"
#include "stdmeter/reading.h"
#include "stdmeter/result_list.h"

using namespace qkcom;

namespace {

struct IndependentMeter {
    std::string LastIndependentData;
};

int& Generation() { return SourceLink().SourceProtocolVersion; }

// The benches with these meters have a source of this generation.
constexpr int kPanelMeterGeneration = 6;
bool IsYt194(std::string_view model) {
    return IsOneOf(model, "YT194E-9S4", "YT194I", "YT194U", "YT194E-9S4-1A");
}

// A list with this many empty values in a row is handed out, but not kept for later.
bool HasGap(std::string_view list) { return Contains(list, ",,,,,,,,"); }

void RememberUnlessGapped(const std::string& list) {
    if (!HasGap(list)) Meter().LastStdMeterData = list;
    DebugLog("monitordataUpdate", Meter().LastStdMeterData);
}

// Keeps a good list, and gives the last good one for a failed read.
std::string LastGood(const std::string& list, std::string& last) {
    if (list != kRecvBad) last = list;
    return last;
}

// A bench of generation 2 is single-phase, whatever its host calls the meter.
Decoder* DecoderOnBench(std::string_view model, Route route) {
    const bool has_own_decoder = model == "QK6436P" && route == kMonitorList;
    return Generation() == 2 && !has_own_decoder ? DecodeStdMeter_QN84 : DriverFor(model, route).decode;
}

// A further meter is read and listed by its own model and spelling, not by the flags of the main meter.
Decoder* IndependentDecoder(const ReadRequest& meter) {
    if (!IsSinglePhaseQn(meter.model)) return DriverFor(meter.model, kIndependentList).decode;
    return meter.h_model ? DecodeStdMeter_QN84H : DecodeStdMeter_QN84;
}

// The list of a QK8672 in the order of a VX6422, for hosts written for that meter.
std::string InVx6422Order(const std::string& list) {
    constexpr int kOrder[] = {1, 4, 2, 5, 3, 6, 28, 0, 24, 23, 15, 19, 25, 26, 27, 12, 13, 14, 0, 0, 0, 0};
    ValueList ordered;
    for (const int number : kOrder) ordered.AddText(number == 0 ? "0" : GetCommaField(list, number));
    return ordered.Joined();
}

std::string InOrderOfTag(const std::string& list, std::string_view model, std::string_view tag) {
    return model == "QK8672" && tag == "VX6422" && list != kRecvBad ? InVx6422Order(list) : list;
}

bool OpenSourceForRead(const std::string& model_text, int port) {
    Meter().StdMeterModel = model_text;
    if (model_text == kSourceMeter) return false;
    if (OpenSourcePort(port)) return true;
    DebugLog("sourceportOpenErr", "error");
    return false;
}

std::string ReadMonitorText(TSerialPort* slot, std::string_view tag) {
    if (Generation() == 1) return ReadSourceMeasuringBlock(SourceHandle());
    const std::string model = Meter().StdMeterModel;
    const bool wants_raw = Contains(tag, "MeterData") && IsOneOf(Generation(), 2, 5, 6);
    std::string reply = ReadStdMeter(slot, wants_raw && tag == "MeterData4W" ? Decode::Yes : Decode::No);
    DebugLogAt(2, "Read_Standard_Meter_Recvtmpstr", reply);
    if (wants_raw) return reply;
    return InOrderOfTag(DecodeReply(DecoderOnBench(model, kMonitorList), reply, "stdmeterRead_Exception"),
                        model, tag);
}

std::string ReadRealList(TSerialPort* slot, std::string_view tag) {
    if (Generation() == 1) return ReadSourceMeasuringBlock(SourceHandle());
    const std::string model = Meter().StdMeterModel;
    const std::string reply = ReadStdMeter(slot, Decode::Yes);
    DebugLogAt(2, "stdmeter_read_real_end", "0");
    return InOrderOfTag(DecodeReply(DecoderOnBench(model, kRealList), reply, "stdmeterReadReal_Exception"),
                        model, tag);
}

std::string ReadList(TSerialPort* slot, Route route) {
    if (Generation() == 1) return ReadSourceMeasuringBlock(SourceHandle());
    Decoder* const decoder = DecoderOnBench(Meter().StdMeterModel, route);
    return DecodeReply(decoder, ReadStdMeter(slot, Decode::No));
}

}  // namespace

qk_bool InitMultiStdMeter(const char* model, int32_t index, uint8_t port) {
    return Guarded([&] {
        auto& slots = Ports().StdMeterPort;
        return index >= 0 && index < std::ssize(slots) && StdMeter_InitPort(slots[index], Text(model), port);
    });
}

qk_bool StdMeter_Read(char** data, const char* model, uint8_t port) {
    return Guarded([&] {
        const TextOut out{data};
        const std::string tag = out.Get();
        const std::string model_text = Text(model);
        if (!OpenSourceForRead(model_text, port)) return false;
        DebugLogAt(2, "stdmeter_read_smodel", model_text);
        // The canonical name of a QN meter depends on the source's maximum current.
        if (Contains(NormaliseStdModel(model_text), "QN")) DetectSourceOnce(SourceHandle());
        if (IsYt194(model_text) && Generation() == kSourceNotAsked) Generation() = kPanelMeterGeneration;
        StdMeter_SetupModel(model_text);
        DebugLogAt(2, "stdmeter_read_readstart", "0");

        std::string text = ReadMonitorText(ShareSourceLine(MainMeter()), tag);
        if (text != kRecvBad) {
            RememberUnlessGapped(text);
        } else if (!HasGap(Meter().LastStdMeterData)) {
            text = Meter().LastStdMeterData;
        }
        DebugLog("stdmeterReadRecvData", text);
        out.Set(text);
        return true;
    });
}

qk_bool StdMeter_Read_Real(char** data, const char* model, uint8_t port) {
    return Guarded([&] {
        const TextOut out{data};
        const std::string tag = out.Get();
        const std::string model_text = Text(model);
        if (!OpenSourceForRead(model_text, port)) return false;
        DebugLogAt(2, "stdmeter_read_real_start", "0");
        DetectSourceOnce(SourceHandle());
        if (IsYt194(model_text)) Generation() = kPanelMeterGeneration;
        StdMeter_SetupModel(model_text);
        DebugLogAt(2, "stdmeter_read_real_start", "0");

        std::string list = ReadRealList(ShareSourceLine(MainMeter()), tag);
        const bool fresh = list != kRecvBad;
        if (fresh) {
            RememberUnlessGapped(list);
        } else {
            list.clear();
        }
        DebugLog("stdmeterRead_real_data", list);
        out.Set(list);
        return fresh;
    });
}

qk_bool StdMeter_Read_Direct(char** data, const char* model, uint8_t port) {
    return Guarded([&] {
        const TextOut out{data};
        StdMeter_SetupModel(Text(model));
        TSerialPort* slot = nullptr;
        if (!OpenCommPortEntry(slot, Ports().StdMeterPortSetting, port)) return false;
        Generation() = 5;
        out.Set(LastGood(ReadList(slot, kDirectList), Meter().LastStdMeterData));
        return true;
    });
}

qk_bool StdMeter_Read_Independent(char** data, const char* model, uint8_t port) {
    return Guarded([&] {
        const TextOut out{data};
        const std::string model_text = Text(model);
        const OpenedPort opened = SetSerialPort(port, kDefaultPortSetting);
        if (!opened) {
            DebugLog("SetSerialPortError", opened.ErrMsg);
            return false;
        }
        const ReadRequest meter{.model = NormaliseStdModel(model_text),
                                .port = opened.Handle,
                                .h_model = ResolveAliases(UpperCase(GetCommaField(model_text, 1))).h_model};
        Power_Data unused;
        const std::string reply = ReadStdMeterTo(meter, Decode::No, unused);
        const std::string list = DecodeReply(IndependentDecoder(meter), reply);
        DebugLog("stdmeterRead_ind", list);
        out.Set(LastGood(list, LibraryState<IndependentMeter>().LastIndependentData));
        return true;
    });
}

qk_bool ReadVoltCur(double* first, double* second, const char* model, uint8_t port) {
    return Guarded([&] {
        double& first_value = Out(first);
        double& second_value = Out(second);
        const std::string model_text = Text(model);
        Meter().StdMeterModel = model_text;
        if (!OpenStdMeterPort(port)) return false;
        if (!Ports().SourcePort) Ports().SourcePort = MainMeter();
        DetectSourceOnce(SourceHandle());
        StdMeter_SetupModel(model_text);

        const std::string list = LastGood(ReadList(MainMeter(), kVoltCurList), Meter().LastStdMeterData);
        first_value = TextToFloatDef(GetCommaField(list, 1), 0);
        second_value = TextToFloatDef(GetCommaField(list, 2), 0);
        return true;
    });
}

qk_bool Set_StdMeter_Channel(const char* model, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t port) {
    return Guarded([&] {
        const bool has_channels = IsOneOf(Text(model), "", "QK8622", "QK8623");
        if (!OpenStdMeterPort(port)) return false;
        return !has_channels || AskQnAcknowledged(MainMeterHandle(), Cat("MC", a, b, c, d));
    });
}

qk_bool GetPhaseVolt(double uab, double ubc, double uca, double* ua, double* ub, double* uc) {
    return Guarded([&] {
        std::tie(Out(ua), Out(ub), Out(uc)) =
            std::tuple{uab / std::numbers::sqrt3, ubc / std::numbers::sqrt3, uca / std::numbers::sqrt3};
    });
}
