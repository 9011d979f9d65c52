// The exports that command a VG6422, QK8672 or QK8622B directly: raw frames, settings and the energy count.
#include "qkcom/stdmeter/meter_commands.h"

#include "foundation/exports/boundary.h"
#include "foundation/links/a3_frame.h"
#include "foundation/serial/wait.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/text.h"
#include "foundation/text/value_list.h"
#include "stdmeter/families/a3/common_meter.h"
#include "stdmeter/families/a3/frames/measurement.h"
#include "stdmeter/families/a3/frames/settings.h"
#include "stdmeter/families/a3/meter_constant.h"
#include "stdmeter/families/a3/text_channel.h"
#include "stdmeter/families/a3/vg6422.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "stdmeter/model_setup.h"
#include "stdmeter/ranges/read_back.h"

using namespace qkcom;

namespace {

constexpr char kQk8622b[] = "QK8622B";
// Later comma fields are not looked at, so an eleventh command is not sent.
constexpr int kMostCommands = 10;

// For the commands that leave the slots alone; a closed handle on failure.
PortHandle OpenAt9600(int port_no, std::string_view error_tag) {
    const OpenedPort port = SetSerialPort(port_no, kDefaultPortSetting);
    if (!port) DebugLog(error_tag, port.ErrMsg);
    return port.Handle;
}

// Each body that is not empty gets a frame of its own, and all frames go out in one transmission.
// "C023,,C900" makes two frames and a count of 2.
std::string SendCommands(const std::string& commands, bool wait_reply) {
    std::string frames;
    int count = 0;
    for (int number = 1; number <= kMostCommands; ++number) {
        const std::string body = GetCommaField(commands, number);
        if (body.empty()) continue;
        frames += A301Frame(body);
        ++count;
    }
    // Without waiting, "SENDED" tells only that the bytes were sent, not that the meter accepted
    // them.
    if (!wait_reply) return HexSendLogged(MainMeterHandle(), frames) ? "SENDED" : kRecvBad;
    // Exchange is given the number of frames sent, except when the whole text is kEverything, a
    // request that has a segment number of its own.
    return a3::Exchange(MainMeterHandle(), frames,
                        commands == a3::kEverything ? a3::kSegmentsOfEverything : count);
}

// The port is opened before the model is compared, so a call for another model still opens it and
// then fails. The name is compared as passed in, without NormaliseStdModel. Success needs an "OK"
// somewhere in the reply.
bool SetByText(const std::string& model, const std::string& command, int port_no) {
    if (!OpenStdMeterPort(port_no) || model != kQk8622b) return false;
    const TextAnswer answer = StdMeterCmdAsc(command, port_no);
    return answer && Contains(answer.Reply, "OK");
}

bool CountsEnergyByQnCommand(std::string_view model) { return IsOneOf(model, "QN8626C-77", "QN8626C-77_K7"); }

// As with its ranges, only the acknowledgement counts.
bool SendQnEnergyCommand(const PortHandle& port, std::string_view command) {
    return Retry({3}, [&] {
        const bool acknowledged = AskQnAcknowledged(port, command);
        // The pause follows every try, a successful one too, so whatever is sent next is also kept
        // 0.1 seconds away from this command.
        Delay(0.1);
        return acknowledged;
    });
}

// C023 has to go out before C900, and if it cannot be sent the second is not tried. No reply is
// read, so true means only that both frames were sent.
bool StartQk8622bEnergy(const PortHandle& port) {
    if (!HexSendLogged(port, A301Frame("C023"))) return false;
    Delay(0.05);
    if (!HexSendLogged(port, A301Frame("C900"))) return false;
    Delay(0.1);
    return true;
}

}  // namespace

qk_bool Comm_VG6422_All(char** reply, const char* commands, uint8_t wait_reply, const char* model,
                        uint8_t port) {
    return Guarded([&] {
        const TextOut out{reply};
        const std::string bodies = Text(commands);
        StdMeter_SetupModel(Text(model));
        if (!OpenStdMeterPort(port)) return false;
        TSerialPort& meter = *MainMeter();
        const std::string answer = SendCommands(bodies, wait_reply != 0);  // a frame may set a range
        // The text is handed out on failure as well and is then kRecvBad, the same value the
        // result is judged by.
        out.Set(answer);
        return SetByHand(meter.GearInfo, answer != kRecvBad);
    });
}

double StrToFloat_VG6422(const char* digits) {
    return Guarded([&] { return DecodeTenCharNumber(Text(digits)); });
}

// Only stores the rate in the VG6422 state. No port is opened and nothing is sent here.
void Set_VG6422_Baud(int32_t baud) {
    Guarded([&] { Vg6422().VG6422Baud = baud; });
}

qk_bool ReadCommonStdMeter(char** list, const char* model, uint8_t port) {
    return Guarded([&] {
        const TextOut out{list};
        StdMeter_SetupModel(Text(model));
        // Emptied before the port is opened, so a port that fails to open or a failed reading
        // leaves an empty list and not that of an earlier call.
        out.Set("");
        if (!OpenStdMeterPort(port)) return false;
        const std::optional<std::string> reading = ReadCommonMeter(*MainMeter());
        if (reading) out.Set(*reading);
        return reading.has_value();
    });
}

// The five numbers go into one text command: 1 to 5 give "SET:PULSEOUT=1,2,3,4,5;". SetByText
// decides by the model whether it is sent.
qk_bool SetStdMeterChannel(const char* model, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                           uint8_t port) {
    return Guarded([&] {
        return SetByText(Text(model), Cat("SET:PULSEOUT=", a, ',', b, ',', c, ',', d, ',', e, ';'), port);
    });
}

qk_bool SetSubHarmonicWaveType(const char* model, int32_t wave_type, uint8_t port) {
    return Guarded([&] { return SetByText(Text(model), Cat("SET:SUBHAR=", wave_type, ';'), port); });
}

// Takes no model, so the caller must make sure that the meter on this port understands the frame.
qk_bool set_8622B_OutputHighChl(int32_t first1, int32_t first2, int32_t first3, int32_t second1,
                                int32_t second2, int32_t second3, uint8_t port) {
    return Guarded([&] {
        const std::string frame = a3::ChannelFrame({first1, first2, first3}, {second1, second2, second3});
        return OpenStdMeterPort(port) && a3::SendTwice(MainMeterHandle(), frame, 0.02, 0.02);
    });
}

// A longer name that contains QK8622B passes too. For other models the && ends the call before the
// port is touched.
qk_bool ReadStdMeterConstant(const char* model, uint8_t port) {
    return Guarded(
        [&] { return Contains(NormaliseStdModel(Text(model)), kQk8622b) && ReadStdConst_QK8622B(port); });
}

qk_bool SetQpowerMeasureMode(int32_t mode, const char* model, uint8_t port) {
    return Guarded([&] {
        if (const std::string name = NormaliseStdModel(Text(model)); name != kQk8622b) {
            DebugLog("SetQpowerMeasureMode_Err", Cat("smodel", name, " not support"));
            return false;
        }
        // The mode fills the upper four bits and the lower four are all set: mode 1 gives 1F and
        // the body C0291F, mode -1 gives FF.
        const std::string frame = A301Frame("C029" + HexByte(TwosComplement(mode, 4) << 4 | 0xF));
        const PortHandle meter = OpenAt9600(port, "SetQpowerMeasureMode_err");
        return meter && a3::SendTwice(meter, frame, 0.2, 0.1);
    });
}

qk_bool SetHarmonicWaveEnergyType(const char* model, int32_t a, int32_t b, uint8_t port) {
    return Guarded([&] {
        const std::string name = NormaliseStdModel(Text(model));
        // The model already in the state is set up again, as a copy detached from that state. The
        // `model` argument serves only for the check below.
        StdMeter_SetupModel(std::string{Meter().StdMeterModel});
        if (!OpenStdMeterPort(port) || !Contains(name, kQk8622b)) return false;
        const std::string frame = A301Frame("C031" + a3::ValueByte(a) + a3::ValueByte(b));
        return a3::SendTwice(MainMeterHandle(), frame, 0.1, 0.2);
    });
}

// A QK8622B gets two frames that are not acknowledged, the two QN models a command that must be.
// Any other model fails, though only after the port has been opened.
qk_bool StdMeter_Energy_Start(const char* model, uint8_t port) {
    return Guarded([&] {
        const std::string name = NormaliseStdModel(Text(model));
        const PortHandle meter = OpenAt9600(port, "SetSerialPortError_StdMeter_Energy_Start");
        if (!meter) return false;
        if (name == kQk8622b) return StartQk8622bEnergy(meter);
        return CountsEnergyByQnCommand(name) && SendQnEnergyCommand(meter, "NS0");
    });
}

// Only the two QN models are served. For any other name, QK8622B included, nothing is sent and the
// result is false.
qk_bool StdMeter_Energy_stop(const char* model, uint8_t port) {
    return Guarded([&] {
        const std::string name = NormaliseStdModel(Text(model));
        const PortHandle meter = OpenAt9600(port, "SetSerialPortError_StdMeter_Energy_stop");
        return meter && CountsEnergyByQnCommand(name) && SendQnEnergyCommand(meter, "NS1");
    });
}

qk_bool StdMeter_Energy_Read(char** energy, const char* model, uint8_t mode, uint8_t port) {
    return Guarded([&] {
        const TextOut out{energy};
        StdMeter_SetupModel(Text(model));
        // The check looks at the model in the state after the setup, not at the argument, and an
        // empty name there is accepted as well.
        if (!OpenStdMeterPort(port) || !IsOneOf(Meter().StdMeterModel, "", kQk8622b)) return false;

        const std::string reply = a3::Exchange(MainMeterHandle(), A301Frame("FA00"), 1);
        // Emptied only now, so a port or model that fails leaves the caller's text unset, while a
        // bad reply leaves it empty.
        out.Set("");
        if (IsRecvBad(reply)) return false;
        const a3::Segment segment = a3::Segment::At(reply, 1);
        ValueList list;
        // Mode 2 lists the first value alone, any other mode the first four.
        for (int number = 1; number <= (mode == 2 ? 1 : 4); ++number) {
            list.Add("0.0000", segment.Value(number));
        }
        out.Set(list.Joined());
        return true;
    });
}
