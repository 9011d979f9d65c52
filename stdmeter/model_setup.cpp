// What a model does not mention keeps its value: the line settings of an RD-31 or the stability grades of a
// panel meter stay in force for the main meter until another model replaces them.
#include "stdmeter/model_setup.h"

#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"

namespace qkcom {
namespace {

// The line of a meter, and the grades and window of the closed-loop correction against it.
struct Presets {
    std::string settings;
    double bp_grade1;
    double bp_grade2;
    int samples;
};

// Checks run in order and a later match wins. The first three replace the whole set, the last two
// only the line: a text with both K2008 and 8244 ends with 9600 baud and K2008's grades 0.01 and
// 0.1. With no match the presets handed in come back unchanged, so the caller decides what an
// unknown model gets.
Presets PresetsOf(std::string_view text, Presets presets) {
    if (NamesRd31(text) || NamesRx30(text)) presets = {"57600,n,8,1", 0.02, 0.1, 5};
    if (Contains(text, "K2008")) presets = {"19200,n,8,1", 0.01, 0.1, 5};
    if (Contains(text, "K2006")) presets = {"9600,n,8,1", 0.02, 0.1, 5};
    if (Contains(text, "VLW 722.6")) presets.settings = "4800,n,8,1";
    if (Contains(text, "8244")) presets.settings = "9600,n,8,1";
    return presets;
}

// `qk86_mark` is what the name of a three-element meter of the QK86 series contains.
int ElementCount(const ModelSpelling& model, std::string_view qk86_mark) {
    // The mark matters for names that hold QK86 but no other entry of this list: such a name
    // counts three with the mark QK86 and one with QK8622B. The single-element flag overrides a
    // match.
    const bool three =
        ContainsAny(model.name, {"QN8626", "VD-6222D", "8672", qk86_mark, "3622", "RD", "RX", "MTE", "8244"});
    return three && !model.single_element_qk8622b ? 3 : 1;
}

// A full comparison, not a search. Either mark that ElementCount is given also matches this name,
// so a meter with per-phase ranges is one with three elements.
bool HasPerPhaseRanges(const ModelSpelling& model) {
    return model.name == "QK8622B" && !model.single_element_qk8622b;
}

double PollDelayOf(std::string_view name) {
    if (NamesQnMeter(name)) return 0.35;
    if (NamesFastMeter(name) || Contains(name, "QK8244")) return 0.2;
    if (ContainsAny(name, {kSourceMeter, "VD"})) return 0.3;
    return Contains(name, "194") ? 0.7 : 0.75;
}

// The text maps intervals of the current range to a terminal, and CompareTerminals looks ranges up
// in it later: for a QK8622B, 5 A gives 10 on a small bench and 20 on a large one. The bench size
// is read from SourceLink now, so SourceIMax must be known before a model is set up.
const char* CurrentTerminalsOf(std::string_view name) {
    const bool small_bench = SourceLink().SourceIMax < kHighCurrentBench;
    if (ContainsAny(name, {"QN8", "QK8622B"})) {
        return small_bench ? "[0;1]=1,(1;10]=10,(10;100]=100" : "[0;2]=2,(2;20]=20,(20;240]=200";
    }
    return small_bench ? "[0;120]=100" : "[0;240]=200";
}

// The less precise meters never stand as still as the others. `grades` is a port entry or the MeterState.
void LoosenStableGrades(auto& grades, std::string_view name) {
    const bool panel_meter = Contains(name, "194");
    if (!panel_meter && !ContainsAny(name, {kSourceMeter, "VD"})) return;
    grades.StableGrade1 = grades.StableGrade3 = panel_meter ? 1.0 : 0.1;
    grades.StableGrade2 = grades.StableGrade4 = panel_meter ? 2.0 : 0.3;
}

void CopyStableGrades(TSerialPort& entry, const MeterState& meter) {
    entry.StableGrade1 = meter.StableGrade1;
    entry.StableGrade2 = meter.StableGrade2;
    entry.StableGrade3 = meter.StableGrade3;
    entry.StableGrade4 = meter.StableGrade4;
}

void DescribeMeter(TSerialPort& entry, const ModelSpelling& model, const Presets& presets, int elements) {
    entry.Model = model.name;
    entry.ThreePhaseIndependent = HasPerPhaseRanges(model);
    entry.PollDelay = PollDelayOf(model.name);
    entry.BpGrade1 = presets.bp_grade1;
    entry.BpGrade2 = presets.bp_grade2;
    entry.SampleTime = presets.samples;
    entry.GearInfo.MModel = model.m_model;
    entry.GearInfo.PhaseNum = elements;
    entry.GearInfo.CurrentPort = CurrentTerminalsOf(model.name);
}

void LogOneRange(const ModelSpelling& model) {
    if (model.one_range_volt) DebugLog("OneRangeVolt", Cat(*model.one_range_volt));
}

bool OpenLogged(std::string_view tag, TSerialPort*& slot, std::string_view settings, int port_no) {
    const bool opened = OpenCommPortEntry(slot, settings, port_no);
    DebugLog(tag, opened ? Cat("ok_", slot->Handle.Value()) : "failed");
    return opened;
}

// "model,meter port,bus port". False when the meter's port does not open.
bool OpenNamedPorts(std::string_view text) {
    PortRegistry& ports = Ports();
    // A field that is not a number leaves its port as it is and is no failure, so true does not
    // mean that a port was opened.
    if (const auto port_no = TryTextToInt(GetCommaField(text, 2))) {
        if (!OpenLogged("OpenStdmeterPort", MainMeter(), ports.StdMeterPortSetting, *port_no)) return false;
    }
    if (const auto port_no = TryTextToInt(GetCommaField(text, 3))) {
        // The result is not passed on: a bus that does not open is only logged, and the setup of
        // the meter goes on.
        OpenLogged("OpenErrUnitPort", ports.ErrUnitPort, ports.ErrUnitPortSetting, *port_no);
    }
    return true;
}

void ReopenMainPort() {
    TSerialPort*& slot = MainMeter();
    // Unless the slot shares the source's line there is nothing to open. Past this test the slot
    // must hold an entry, since PortNo is read from it.
    if (!ShareSourceLine(slot)) return;
    const bool opened = OpenCommPortEntry(slot, Ports().StdMeterPortSetting, slot->PortNo);
    DebugLog("SM_autoModel",
             opened ? Cat("OpenSTDCommPort_ok_", slot->Handle.Value()) : "OpenSTDCommPort_Err");
}

// This has to run before a port is opened, because both ways of opening the main meter read
// StdMeterPortSetting.
Presets AdoptMainPresets(std::string_view name) {
    Configuration& config = Config();
    std::string& settings = Ports().StdMeterPortSetting;
    Presets presets = PresetsOf(name, {settings, config.BpGrade1, config.BpGrade2, config.SampleTIME});
    settings = presets.settings;
    config.BpGrade1 = presets.bp_grade1;
    config.BpGrade2 = presets.bp_grade2;
    config.SampleTIME = presets.samples;
    return presets;
}

void AdoptMainModel(const ModelSpelling& model) {
    MeterState& meter = Meter();
    meter.StdMeterModel = model.name;
    meter.HModelFlag = model.h_model;
    meter.IsVG6422N = model.name == "VG6422-N";
    meter.Vd6222Variant = model.vd6222_variant;
    meter.IsVd6222D9 = model.vd6222_variant == kVd6222D9;
    meter.StdMeterPerPhaseRange = HasPerPhaseRanges(model);
    // Only a model with one voltage range writes these two; the fields above are rewritten for
    // each model, so no flag of the previous meter survives there.
    if (model.one_range_volt) {
        Options().StdMeterOneVoltRange = true;
        meter.OneRangeVolt = *model.one_range_volt;
    }
    LogOneRange(model);
    LoosenStableGrades(meter, model.name);
    Config().IntervalWaitTime = PollDelayOf(model.name);
}

std::string MainMeterName(const std::string& field) {
    if (NamesRd31(field)) return "RD-31";
    if (NamesRx30(field)) return "RX-30";
    return NamesNoMeter(field) ? "" : field;
}

}  // namespace

void StdMeter_SetupModel(std::string_view model_text) {
    const std::string text = UpperCase(model_text);
    const std::string name = MainMeterName(GetCommaField(text, 1));
    // Set before the early returns: an empty name thus unsets the meter while ports and timings
    // stay, and a failed opening leaves the name without its aliases resolved.
    Meter().StdMeterModel = name;
    if (name.empty()) return;

    const Presets presets = AdoptMainPresets(name);
    if (!Contains(text, ",")) {
        ReopenMainPort();
    } else if (!OpenNamedPorts(text)) {
        return;
    }

    const ModelSpelling model = ResolveAliases(name);
    AdoptMainModel(model);
    // The slot can still be empty here, for example when no comma was given and no line was
    // shared; the model's flags and timings are then in force without an entry.
    if (TSerialPort* entry = MainMeter()) {
        DescribeMeter(*entry, model, presets, ElementCount(model, "QK86"));
        CopyStableGrades(*entry, Meter());
    }
}

bool StdMeter_InitPort(TSerialPort*& slot, std::string_view model_text, int port_no) {
    std::string text = UpperCase(model_text);
    if (NamesRx30(text)) text = "RX-30";
    // Fixed defaults instead of the main meter's settings, so the presets do not depend on what
    // was set up before.
    const Presets presets = PresetsOf(text, {"9600,n,8,1", 0.05, 0.1, 3});
    if (!OpenLogged("OpenStdmeterPort", slot, presets.settings, port_no)) return false;

    const ModelSpelling model = ResolveAliases(text);
    TSerialPort& entry = *slot;
    DescribeMeter(entry, model, presets, ElementCount(model, "QK8622B"));
    LogOneRange(model);
    // A fresh MeterState supplies the default grades first; the other order would overwrite the
    // loosened ones.
    CopyStableGrades(entry, MeterState{});
    LoosenStableGrades(entry, model.name);
    Meter().IsVG6422N = model.name == "VG6422-N";
    return true;
}

}  // namespace qkcom
