// Two programs that load the library from one folder and learn points at the same moments.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "foundation/files/ini_file.h"
#include "foundation/files/settings_files.h"
#include "foundation/state/output_state.h"
#include "source/correction/software_tables.h"
#include "stdmeter/meter_state.h"
#include "tests/posix/posix_test.h"

namespace qkcom {
namespace {

// These sections make Ua.ini about 1 MB long, so reading and rewriting it takes a while and the
// two programs are likelier to collide.
constexpr int kEarlierPoints = 20000;
constexpr int kPassesEach = 8;

// Gives the library a folder of its own with a long table already in it. The base class has
// attached the library before this constructor runs, and detaches it after the folder is gone.
class SharedFolder : public PosixTest {
protected:
    SharedFolder() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("qkcom-shared-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_ / "SoftwareRevise");
        // Set after the attach in the base class, so that this path is the one that holds when the
        // points are learnt.
        Identity().DllFileName = folder_ / "libQKCOM.so";
        // The stream closes at the end of the constructor, so the table is complete on disk before
        // a test forks.
        std::ofstream table{folder_ / "SoftwareRevise/Ua.ini", std::ios::binary};
        for (int point = 0; point < kEarlierPoints; ++point) {
            table << "[phase1_earlier" << point << "]\r\n050.0000=50,49.9,,,,,,,,,,\r\n";
        }
    }
    ~SharedFolder() override {
        // With an error code, remove_all reports a failure without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // One host program: learns its points at the same moments as the other.
    static void LearnPoints(double volts, int start_signal) {
        char go = 0;
        // Blocks until the parent writes. Status 2 tells a missing start signal from a normal end.
        if (read(start_signal, &go, 1) != 1) _exit(2);
        for (int pass = 0; pass < kPassesEach; ++pass) {
            // The output is in hundredths: 22000 stands for 220 V and 500 for 5 A. The measured
            // values are in plain units.
            Output().OutputParams = {.WiringMode = 1, .Ua = (volts + pass) * 100, .Ia = 500};
            Output().RevisedOutput = Output().OutputParams;
            Meter().MeasuredData = {.Ua = volts + pass - 0.5, .Ia = 4.99};
            UpdateSoftReviseData();
            SetReviseOK();
        }
        // Ends the child at once, without the fixture's destructor, which would delete the folder
        // that the other program still uses, and without going on to further tests.
        _exit(0);
    }

    std::filesystem::path folder_;
};

TEST_F(SharedFolder, TwoProgramsLearningAtOnceKeepEachOthersPoints) {
    int start[2] = {};
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> programs;
    for (const double volts : {220.0, 100.0}) {
        const pid_t program = fork();
        // LearnPoints does not return, so the lines below run in the parent alone.
        if (program == 0) LearnPoints(volts, start[0]);
        programs.push_back(program);
    }
    // One byte for each child, sent in a single write after both exist, so that they start
    // together.
    ASSERT_EQ(write(start[1], "go", 2), 2);
    for (const pid_t program : programs) {
        int status = 0;
        // The files are read below once both programs have ended.
        waitpid(program, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    close(start[0]);
    close(start[1]);

    const IniFile volts{folder_ / "SoftwareRevise/Ua.ini"};
    const IniFile currents{folder_ / "SoftwareRevise/Ia.ini"};
    const IniFile marks{folder_ / "SoftwareRevise/ReviseOK.ini"};
    // The programs learn 220 to 227 and 100 to 107. No point is shared, so all 16 must be there,
    // and a missing one means that one program overwrote the other's work.
    for (const int base : {220, 100}) {
        for (int pass = 0; pass < kPassesEach; ++pass) {
            const int point = base + pass;
            SCOPED_TRACE(point);
            const std::string name =
                Cat("_UA", FormatFloat("000.000", point),
                    "_UB000.000_UC000.000_IA005.0000_IB000.0000_IC000.0000_angA000.000_angB000."
                    "000_angC000.000");
            // Point 220 has the key 220.0000 and the value "220,219.5" followed by ten commas.
            EXPECT_EQ(volts.Read("phase1" + name, FormatFloat("000.0000", point)),
                      Cat(point, ',', point - 0.5, ",,,,,,,,,,"));
            EXPECT_EQ(currents.Read("phase1" + name, "005.0000"), "5,4.99,,,,,,,,,,");
            EXPECT_EQ(marks.Read("loadpoint", "Phase1" + name), "1");
        }
    }
    // The first, middle and last of the earlier sections show that the long table was not cut
    // short.
    for (const int point : {0, kEarlierPoints / 2, kEarlierPoints - 1}) {
        EXPECT_EQ(volts.Read(Cat("phase1_earlier", point), "050.0000"), "50,49.9,,,,,,,,,,");
    }
}

}  // namespace
}  // namespace qkcom
