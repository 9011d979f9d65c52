// The fixture of every test that uses the library: a freshly loaded one, in a folder of its own, on a
// simulated machine whose ports the test wires up with sim::Com.
#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "qkcom.h"
#include "tests/sim/platform.h"

namespace qkcom {

using sim::Com;
using sim::Hex;
using sim::Post;
using sim::Spell;
using testing::Contains;
using testing::DoubleNear;
using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

inline constexpr int kSourceCom = 3;
inline constexpr int kMeterCom = 4;
inline constexpr int kBusCom = 5;
inline constexpr int kMissingCom = 99;

// The host's buffer for a text result; it converts to the `char**` that the exports take.
class TextBuffer {
public:
    static constexpr char kUntouched[] = "untouched";

    explicit TextBuffer(const std::string& content = kUntouched) : room_(content) {
        room_.resize(16384);
        pointer_ = room_.data();
    }
    TextBuffer(const TextBuffer&) = delete;

    operator char**() { return &pointer_; }
    std::string Text() const { return room_.c_str(); }

private:
    std::string room_;
    char* pointer_ = nullptr;
};

// The virtual seconds that a call takes. A reply that comes at once costs one or two milliseconds.
double Duration(const std::function<void()>& call);

// The bytes of `text` as an editor saves it in "UTF-8", "UTF-16 LE" or "UTF-16 BE", with or without the mark
// of its encoding.
std::string Saved(std::u16string_view text, std::string_view encoding, bool mark = true);

class BenchTest : public testing::Test {
protected:
    BenchTest();
    ~BenchTest() override;

    // Unloads and loads the library. Files, lines and instruments stay.
    static void Reload();

    // Sets a key of qkcomconf.ini, and reloads.
    void Configure(const std::string& section, const std::string& key, const std::string& value);

    // Switches the log on, and reloads. TakeLog gives the lines since its last call, each as "tag=text".
    void StartLog(int level = 1);
    std::vector<std::string> TakeLog();

    // Files beside the library.
    std::filesystem::path Path(const std::string& name) const { return folder_ / name; }
    std::string FileText(const std::string& name) const;
    void PutFile(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path folder_;
};

}  // namespace qkcom
