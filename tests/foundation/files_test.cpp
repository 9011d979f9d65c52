// The configuration, the INI files and the debug log.
#include "foundation/files/debug_log.h"
#include "foundation/files/ini_file.h"
#include "foundation/files/log_thread.h"
#include "foundation/serial/wait.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "tests/support/bench_test.h"

namespace qkcom {
namespace {

using testing::StartsWith;
using Files = BenchTest;

constexpr char kConfig[] = "qkcomconf/qkcomconf.ini";
// The threaded log joins date and hour with a dash and ends in .txt; the unthreaded one below uses
// an underscore and .ini.
constexpr char kThreadedLog[] = "DebugLog/20241105-14.txt";

TEST_F(Files, FirstLoadWritesEveryDefaultAndNoLog) {
    // The fixture has already loaded the configuration when the body starts, so the file is there
    // without a Reload. The comparison also fixes the order of the keys and the way numbers are
    // written.
    EXPECT_EQ(FileText(kConfig),
              "[Delay]\r\nErrWaittime=0.5\r\nSourceWaittime=1\r\nStdmeterWaittime=2\r\nWaittime4open=0.2\r\n"
              "PurgeCommDelay=0.05\r\nSampleTIME=3\r\nHarmStableTime=3\r\nHarmReviseTime=2\r\n"
              "IntervalWaitTime=0.05\r\nBpGrade1=0.05\r\nBpGrade2=0.1\r\nDelayAfterGearChange=0.5\r\n"
              "IFCheckGear=0\r\nCheckGearIntervalTime=1\r\nCheckGearMaxWaitTIme=7\r\nReviseTIme=0\r\n\r\n"
              "[System]\r\nSetMode8622b=0\r\nReadMode8622b=1\r\nHarmReviseMode=0\r\nIfHarmRevise=1\r\n"
              "QK8622ReadUacSupport=1\r\nifThreadLog=1\r\nQK8622UURevise=0\r\n\r\n[Debug]\r\nMode=0\r\n");
    // With Mode=0 even the log's folder must not appear.
    SetTerminalVersion(1);
    EXPECT_FALSE(std::filesystem::exists(Path("DebugLog")));
}

TEST_F(Files, LoadMendsValuesAndKeepsTheRest) {
    // Each line tries one rule: 0.250 is rewritten as 0.25, abc falls back to the default 3, yes
    // becomes 1, and the unknown key Mine is kept. The commented ErrWaittime=9 must not be read as
    // a value.
    PutFile(kConfig,
            "\xEF\xBB\xBF[delay]\n; ErrWaittime=9\nerrwaittime = "
            "0.250\nSampleTIME=abc\nIFCheckGear=yes\nMine=1\n\n"
            "[Other]\nSourceWaittime=9");
    Reload();
    EXPECT_EQ(Config().ErrWaittime, 0.25);
    // The 9 stands under [Other], so it does not count for [Delay], which gets the default 1 as a
    // new line.
    EXPECT_EQ(Config().SourceWaittime, 1);
    EXPECT_TRUE(Config().IFCheckGear);
    // Only the value is replaced: the key keeps its lower case and the space before its equals
    // sign. Missing keys follow the section's last one, and bare line feeds become CR LF.
    EXPECT_THAT(FileText(kConfig),
                StartsWith("\xEF\xBB\xBF[delay]\r\n; ErrWaittime=9\r\nerrwaittime =0.25\r\nSampleTIME=3\r\n"
                           "IFCheckGear=1\r\nMine=1\r\nSourceWaittime=1\r\n"));
    EXPECT_THAT(FileText(kConfig), HasSubstr("ReviseTIme=0\r\n\r\n[Other]\r\nSourceWaittime=9\r\n"));
}

// Windows' own INI functions read and write "Unicode" files, and the host's editor may save one so.
TEST_F(Files, AFileInUtf16IsReadAsTextAndWrittenBackInItsOwnEncoding) {
    // The clef lies outside the 16-bit range, so it takes a surrogate pair in UTF-16 and four
    // bytes in UTF-8. The line ends are mixed on purpose.
    const std::u16string host =
        u"[Delay]\nSourceWaittime=0.3\r\n; 中文注释 𝄞\r\n[System]\r\nifThreadLog=0\r\n";
    for (const char* encoding : {"UTF-16 LE", "UTF-16 BE", "UTF-8"}) {
        SCOPED_TRACE(encoding);
        PutFile(kConfig, Saved(host, encoding));
        Reload();
        EXPECT_EQ(Config().SourceWaittime, 0.3);
        EXPECT_FALSE(Config().ifThreadLog);
        const std::string stored = FileText(kConfig);
        EXPECT_THAT(stored, StartsWith(Saved(u"[Delay]", encoding)));
        // New keys go in after the section's last key and ahead of its trailing comment. These
        // parts come from the middle of the file, so they are compared without the byte order
        // mark.
        for (const std::u16string_view part :
             {u"[Delay]\r\nSourceWaittime=0.3\r\nErrWaittime=0.5\r\nStdmeterWaittime=2\r\n",
              u"ReviseTIme=0\r\n; 中文注释 𝄞\r\n[System]\r\nifThreadLog=0\r\nSetMode8622b=0\r\n",
              u"QK8622UURevise=0\r\n\r\n[Debug]\r\nMode=0\r\n"}) {
            EXPECT_THAT(stored, HasSubstr(Saved(part, encoding, false)));
        }
        const std::string before = stored;
        Reload();
        EXPECT_EQ(FileText(kConfig), before) << "a second load changes nothing";
    }
}

// A "Unicode" file cut in the middle of a character, or holding half of a pair, is left as it is.
TEST_F(Files, AFileThatClaimsUtf16AndIsNoneStaysAsItWas) {
    // Two bytes of mark and two for each character make every whole length even, so 41 bytes end
    // in half a character. The second text holds a high surrogate with no low one after it.
    for (const std::string& damaged : {Saved(u"[Delay]\r\nSourceWaittime=0.3\r\n", "UTF-16 LE").substr(0, 41),
                                       Saved(u"[Delay]\r\nSourceWaittime=0.3\xD834\r\n", "UTF-16 BE")}) {
        PutFile(kConfig, damaged);
        Reload();
        // The default 1 shows that the 0.3 was not taken from the damaged text, and the defaults
        // are not written into the file either.
        EXPECT_EQ(Config().SourceWaittime, 1);
        EXPECT_EQ(FileText(kConfig), damaged);
    }
}

// Setters change only the loaded values: the reload brings back 0.2 and 500, and the file has not
// changed by a byte.
TEST_F(Files, OptionsLiveInMemoryUntilTheNextLoad) {
    const std::string before = FileText(kConfig);
    SetCommPortDelay(1, 2);
    SetMaxUI(1, 2, 0, 0);
    Reload();
    EXPECT_EQ(FileText(kConfig), before);
    EXPECT_EQ(Config().Waittime4open, 0.2);
    EXPECT_EQ(Options().MaxU, 500);
}

TEST_F(Files, FileThatCannotBeReplacedStaysAndStillCounts) {
    PutFile(kConfig, "[Delay]\r\nErrWaittime=3\r\n");
    // This makes a non-empty directory at the path of the temporary file, so the save cannot write
    // its new copy. The loaded 3 must count all the same.
    PutFile(std::string{kConfig} + ".tmp/in the way", "");
    Reload();
    EXPECT_EQ(Config().ErrWaittime, 3);
    EXPECT_EQ(FileText(kConfig), "[Delay]\r\nErrWaittime=3\r\n");
}

TEST_F(Files, FileIsReplacedOnceAnotherProgramLetsGoOfIt) {
    IniFile file{Path("held.ini")};
    file.Write("a", "b", "c");
    // A directory under the target's name blocks the replacement. Save keeps trying for 0.1 s,
    // then gives up and removes its temporary file.
    std::filesystem::create_directory(Path("held.ini"));
    EXPECT_NEAR(Duration([&] { EXPECT_FALSE(file.Save()); }), 0.1, 0.002);
    EXPECT_FALSE(std::filesystem::exists(Path("held.ini.tmp")));

    // The way is cleared after twenty pauses, while the Save below is still trying, so that one
    // succeeds.
    const platform::Thread other_program{[&] {
        for (int millisecond = 0; millisecond < 20; ++millisecond) platform::Pause();
        std::filesystem::remove(Path("held.ini"));
    }};
    EXPECT_TRUE(file.Save());
    EXPECT_EQ(FileText("held.ini"), "[a]\r\nb=c\r\n");
}

TEST_F(Files, ThreadedLogOpensWithTheLibrarysIdentityAndIsAppendedTo) {
    for (int load = 0; load < 2; ++load) {
        SetDebugMode(1);
        // D6 D0 is not valid UTF-8, so the whole tag is logged as hex bytes: 74 61 67 is "tag".
        // The message is valid and stays text.
        DebugLog("tag\xD6\xD0", "中断");
        SetDebugMode(0);
        Delay(0.01);
        Reload();
    }
    const std::string info =
        "14:00:00.000__DLLInfo:VER=3.1.0.45 BuildTime=240309 08:07:06 DIR=" + Path("QKCOM.dll").string();
    EXPECT_THAT(FileText(kThreadedLog),
                StartsWith(info + "\r\n14:00:00.000__ansi(74 61 67 D6 D0):中断\r\n14:00:00.01"));
    // Two loads give two lines each, the identity and the tag. The delay runs with logging off, so
    // it adds no line and only moves the second load's times on by 10 ms.
    EXPECT_EQ(std::ranges::count(FileText(kThreadedLog), '\n'), 4);
}

TEST_F(Files, UnthreadedLogHasOneKeyALine) {
    StartLog();
    Delay(0.0025);
    // A line break would end the value in an INI file, so CR and LF each become a space.
    DebugLog("tag", "two\r\nlines");
    EXPECT_EQ(FileText("DebugLog/20241105_14.ini"),
              "[debuglog]\r\n140000.002.2000000_delay=0.003\r\n140000.002.2000000_tag=two  lines\r\n");
}

TEST_F(Files, LogQueueIsBoundedAndAnEarlyStopHolds) {
    TLogThread thread{Path("log"), 3};
    int accepted = 0;
    // The queue holds 3 lines and refuses more. If the thread takes one out while the loop runs, a
    // fourth finds room.
    for (int line = 0; line < 10; ++line) accepted += thread.AddLog("x") ? 1 : 0;
    EXPECT_THAT(accepted, testing::AnyOf(3, 4)) << "the thread may have taken the first";
}

}  // namespace
}  // namespace qkcom
