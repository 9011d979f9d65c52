// The files beside the library as an output and a host leave them: a lamp mirror that an editor saved in
// UTF-16, and tables that an output learns while one of its amplifiers trips.
#include "qkcom/options.h"
#include "qkcom/source/source_settings.h"
#include "tests/support/output_test.h"

namespace qkcom {
namespace {

// The text of UTF-16 bytes after their mark; nullopt when they are no such text.
std::optional<std::u16string> Utf16Text(const std::string& bytes, std::string_view encoding) {
    const bool big_endian = encoding == "UTF-16 BE";
    if (bytes.size() % 2 != 0 || !bytes.starts_with(big_endian ? "\xFE\xFF" : "\xFF\xFE"))
        return std::nullopt;
    std::u16string text;
    for (std::size_t at = 2; at < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        text += static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
    }
    return text;
}

bool Holds(const std::optional<std::u16string>& text, std::u16string_view part) {
    return text && text->find(part) != std::u16string::npos;
}

using OutsideFiles = OutputTest;

TEST_F(OutsideFiles, TheLampMirrorStaysInUtf16) {
    PutFile("ParaState.ini",
            Saved(u"; 台体\r\n[BenchPara]\r\nRunstate=1\r\n[Other]\r\nKey=值\r\n", "UTF-16 LE"));
    GetAlarmLedState();
    const auto state = Utf16Text(FileText("ParaState.ini"), "UTF-16 LE");
    EXPECT_TRUE(Holds(state, u"; 台体\r\n[BenchPara]\r\nRunstate=0\r\n")) << FileText("ParaState.ini");
    EXPECT_TRUE(Holds(state, u"[Other]\r\nKey=值\r\n"));
}

// Phase B's amplifier trips at the first corrected set-point, and the meter shows no angle there. The pass
// before learnt the live phase.
TEST_F(OutsideFiles, ADeadPhaseLearnsNeitherItsPairNorItsAngle) {
    Wire();
    SetSoftwareReviseMode(1);
    std::vector<double> currents;
    source->OnChange([&] {
        double& ib = source->set_point.i[1];
        if (ib > 0.01 && (currents.empty() || currents.back() != ib)) currents.push_back(ib);
        if (currents.size() > 1) ib = 0.003, source->set_point.phi[1] = 0;
    });
    source->gain_error = 0.01;
    Adjust();
    ASSERT_GT(currents.size(), 1U);
    EXPECT_THAT(FileText("SoftwareRevise/Ib.ini"), HasSubstr("005.0000=5,"));
    EXPECT_THAT(FileText("SoftwareRevise/Ib.ini"), Not(HasSubstr(",0.003")));
    EXPECT_THAT(FileText("SoftwareRevise/UbIb.ini"), HasSubstr("60.00=60\r\n"));
}

}  // namespace
}  // namespace qkcom
