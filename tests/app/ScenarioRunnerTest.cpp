/*
 * Runs the game's executable as a separate process and judges it by exit code and output: 0 for a
 * passed run, 1 for a line that fails while running, 2 for a script or option that is refused.
 * RunScript puts script text into a temporary file, while RunGame passes its arguments on as they
 * are; both go through the shell and merge the error stream into the captured output. The signal
 * test starts its child with fork instead, because it needs the process id to stop the run midway.
 */
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
    // Stays -1 when the process could not be started or did not exit normally, a value that
    // matches none of the expected codes.
    int exitCode = -1;
    std::string output;
};

// Runs the game's executable on a script, as the test command does, and captures its output.
RunResult RunScript(const std::string& script, const std::string& extraArgs = "") {
    // The process id and the test's name keep parallel test processes apart. Cases within one test
    // reuse the path, which works because each call waits for its run and removes the file before
    // the next.
    fs::path file = fs::temp_directory_path() /
                    ("cd-runner-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".scn");
    // The temporary stream is closed at the end of this statement, so the script is fully on disk
    // before the game opens it.
    std::ofstream(file) << script;
    std::string command = std::string(CD_CITYDRIVE_EXE) + " --headless --script " + file.string() +
                          " " + extraArgs + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    // Output is read to its end before pclose waits; a child blocked on a full pipe would
    // otherwise never exit. Lines longer than the buffer arrive in pieces and are joined again by
    // the append.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) {
        result.output += buffer.data();
    }
    int status = pipe ? pclose(pipe) : -1;
    // pclose gives a wait status, not an exit code. The -1 of a failed start does not read as a
    // normal exit, so it comes out as -1 again.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    fs::remove(file);
    return result;
}

// Reported line numbers count comments and blank lines: in the second case the failing expectation
// follows a scene, a comment, an empty line and a frames line, hence ":5:". The other failures
// must likewise show what was found, not just that something differed.
TEST(ScenarioRunner, ExitCodesAndFailureReport) {
    struct Case {
        const char* name;
        const char* script;
        int exitCode;
        std::vector<std::string> mentions;
    } cases[] = {
        {"passes", "scene MainMenu\nframes 1\nexpect-scene MainMenu\n", 0, {"passed"}},
        {"failing expectation names line and actual value",
         "scene MainMenu\n# a comment\n\nframes 1\nexpect-pref-int Graphics 3\n",
         1,
         {":5:", "expect-pref-int Graphics 3", "actual Graphics = 0"}},
        {"failing text shows the actual text",
         "scene Splash\nexpect-text /Canvas/Title \"NOPE\"\n",
         1,
         {":2:", "CITY DRIVE"}},
        {"unknown command is an unreadable script", "frames 1\nfly away\n", 2, {":2:", "fly"}},
        {"unclosed string", "expect-text /Canvas/Title \"CITY\n", 2, {"not closed"}},
        {"scene only first", "frames 1\nscene MainMenu\n", 2, {"first"}},
        {"missing target reports what is there",
         "scene MainMenu\nexpect LoadingImage[#3].Dots[0] /x\n",
         1,
         {"holds 1"}},
    };
    for (const Case& c : cases) {
        RunResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.output;
        for (const std::string& m : c.mentions) {
            EXPECT_NE(r.output.find(m), std::string::npos) << c.name << ": " << m << "\n"
                                                           << r.output;
        }
    }
}

// Runs the executable with these arguments (shell words), output captured.
RunResult RunGame(const std::string& args) {
    // The shell splits this text, so a quoted '' in the arguments reaches the game as an empty
    // argument and not as nothing.
    std::string command = std::string(CD_CITYDRIVE_EXE) + " " + args + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) {
        result.output += buffer.data();
    }
    int status = pipe ? pclose(pipe) : -1;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Several numbers are chosen to look harmless if cut to 32 bits: 4294967496 is 2^32 + 200 and
// would run 200 frames, 4294967298 would become 2, and 4294967296 would become 0. 1e39 is too
// large for a float and 1e999 even for a double.
TEST(ScenarioRunner, LinesThatCannotBeReadAreRefusedNotRun) {
    // Numbers out of the range a command can take, targets that cannot be read: exit 2 names
    // the line; expectations about a target that names nothing fail (1) or pass as documented.
    struct Case {
        const char* script;
        // The same bad value can give either code: "maybe" is refused with 2 where a Dashboard
        // exists to take it, but in MainMenu the missing Dashboard is met first and gives 1.
        int exitCode;
        // Text the output must contain, so that a case cannot pass by failing for some other
        // reason.
        const char* mention;
    } cases[] = {
        {"scene MainMenu\nrun 1e9\nexpect-scene Splash\n", 2, ":2:"},
        {"scene MainMenu\nrun 1e999\n", 2, ":2:"},
        {"scene TestTrack\nplace 1e39 0 0\n", 2, ":2:"},
        {"scene MainMenu\nframes 4294967496\n", 2, ":2:"},
        {"scene MainMenu\nframes -1\n", 2, ":2:"},
        {"scene MainMenu\npref-int K 4294967296\n", 2, ":2:"},
        {"scene MainMenu\nexpect-pref-int K 4294967296\n", 2, ":2:"},
        {"scene MainMenu\nexpect-log-count \"x\" 99999999999\n", 2, ":2:"},
        {"scene MainMenu\ncall RateUsScript.StarFunction 4294967298\n", 2, "4294967298"},
        {"scene MainMenu\nexpect LoadingImage[#9999999999].Dots 0\n", 2, "bad index"},
        {"scene MainMenu\nexpect-active @Untagged#x true\n", 2, "bad index"},
        {"scene MainMenu\nset Dashboard.enabled maybe\n", 1, "no Dashboard"},
        {"scene TestTrack\nset Dashboard.enabled maybe\n", 2, "true or false"},
        {"scene TestTrack\nexpect-count TrafficCar 1 x\n", 2, "usage"},
        {"scene TestTrack\nenter /Obstacles/Gate with TrafficCar\n", 2, "usage"},
        // A target that cannot be read fails even where a missing object would pass.
        {"scene MainMenu\nexpect-active MainMenuHandler.NoSuchPanel false\n", 1, "no field"},
        {"scene MainMenu\nexpect-active NoSuchType false\n", 1, "no component type"},
        {"scene MainMenu\nexpect-active LoadingManager.sliderBar.value false\n", 1,
         "not a reference"},
        {"scene MainMenu\nexpect-active =NoSuchObject false\n", 0, "passed"},
        {"scene MainMenu\nexpect-active LoadingImage[#3].Dots[0] false\n", 0, "passed"},
        {"scene MainMenu\nexpect-active =NoSuchObject true\n", 1, "NoSuchObject"},
        // The expectations compare what they say they compare.
        {"scene TestTrack\nrun 0.5\nexpect-rotation /PlayerCar 0 270 0 2\n", 1, "rotation is"},
        {"scene TestTrack\nrun 0.5\nexpect-near /PlayerCar /Obstacles/Wall 5\n", 1, "m from"},
        {"scene TestTrack\nrun 1\nexpect-count TrafficCar 11 12\n", 1, "carry 10"},
        {"scene TestTrack\nexpect-len TrafficSpawner.carTemplates 2\n", 1, "holds 3"},
        {"scene TestTrack\nexpect-len TrafficSpawner.carCount 2\n", 1, "not a list"},
        {"scene TestTrack\nexpect-between TrafficSpawner.carCount 11 20\n", 1, "10"},
        {"scene TestTrack\nrun 0.5\nexpect-clip @Player \"Horn\"\n", 1, "EngineHum"},
        {"scene TestTrack\nexpect-plays /Sun 0\n", 1, "has no AudioSource"},
        {"scene MainMenu\nexpect-anim /Canvas/MainPanel/PlayButton Clicked false\n", 1,
         "has no Animator"},
        {"scene TestTrack\ncrash /Obstacles/Wall 10 by /Sun\n", 1, "no Rigidbody"},
    };
    for (const Case& c : cases) {
        RunResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.script << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mention), std::string::npos) << c.script << "\n" << r.output;
        // A run that was refused or failed must not claim success as well; the cases with code 0
        // look for that same word as their mention.
        if (c.exitCode != 0) {
            EXPECT_EQ(r.output.find("passed"), std::string::npos) << c.script << "\n" << r.output;
        }
    }
}

TEST(ScenarioRunner, ScriptsThatAreNotReadableFilesAreRefused) {
    cd::test::TempDir dir("cd-runner-files");
    const auto big = dir / "big.scn";
    {
        // The inner block closes the stream, so the whole file is written out before the game is
        // started on it.
        std::ofstream out(big);
        const std::string comment = "# " + std::string(1022, 'x') + "\n";
        // Each line is 1025 bytes with its newline, and 16385 of them make 16794625 bytes, just
        // over 16 MiB. They are all valid comments, so the size is the only ground for refusing
        // the file.
        for (int i = 0; i < 16 * 1024 + 1; ++i) {
            out << comment;
        }
    }
    // A folder, a device that never ends, an oversized file and a missing one must all give the
    // same message. With /dev/zero the game also has to stop reading by itself, or this test would
    // not finish.
    for (const std::string& script : {dir.path().string(), std::string("/dev/zero"), big.string(),
                                      std::string("/nonexistent/none.scn")}) {
        RunResult r = RunGame("--headless --script " + script);
        EXPECT_EQ(r.exitCode, 2) << script << "\n" << r.output;
        EXPECT_NE(r.output.find("cannot read the scenario"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("passed"), std::string::npos) << script << "\n" << r.output;
    }
}

// 4294967616x4294967536 is 2^32 + 320 by 2^32 + 240 and would pass as 320x240 if cut to 32 bits;
// 4294967297 frames would likewise become 1. A value left out or empty is refused in the same way
// as one out of range.
TEST(ScenarioRunner, OptionsOutOfRangeShowTheUsage) {
    for (const char* args :
         {"--headless --screensize 4294967616x4294967536", "--headless --screensize 319x240",
          "--headless --screensize 1280x", "--headless --screensize 99999999999999999999x720",
          "--headless --data-dir ''", "--headless --script ''", "--headless --assets ''",
          "--headless --fps-cap 0", "--headless --frames 4294967297", "--headless --frames"}) {
        RunResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find("usage: citydrive"), std::string::npos) << args << "\n" << r.output;
    }
    // The counterpart at accepted sizes: a height of 240 is fine, so 319x240 above is refused for
    // its width.
    RunResult fine = RunGame("--headless --screensize 16384x240 --frames 1");
    EXPECT_EQ(fine.exitCode, 0) << fine.output;
}

TEST(ScenarioRunner, RunStoppedBySignalNeverReportsSuccess) {
    cd::test::TempDir dir("cd-runner-signal");
    const auto script = dir / "long.scn";
    std::ofstream(script) << "scene TestTrack\nrun 600\nexpect-scene TestTrack\n";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Both streams go into the one pipe, so the scene message and the final report are seen
        // whichever stream they use.
        dup2(out[1], STDERR_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(CD_CITYDRIVE_EXE, CD_CITYDRIVE_EXE, "--headless", "--script", script.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves at once, without running the exit handlers or
        // flushing the buffers copied from the test process.
        _exit(127);
    }
    // The parent must give up its own write end, or the read below would never see the end of the
    // output after the child has gone.
    close(out[1]);
    // Once the scene is up the run is inside its long line; stop it there.
    std::string output;
    std::array<char, 4096> buffer{};
    bool signalled = false;
    // Reading goes on after the signal until the pipe closes, which collects the report the game
    // writes on its way out.
    for (ssize_t n; (n = read(out[0], buffer.data(), buffer.size())) > 0;) {
        output.append(buffer.data(), static_cast<size_t>(n));
        // The search covers everything received so far, since the message may be split between two
        // reads; the flag keeps the signal from being sent again.
        if (!signalled && output.find("Scene loaded: TestTrack") != std::string::npos) {
            kill(child, SIGTERM);
            signalled = true;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(signalled) << output;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status << "\n" << output;
    EXPECT_EQ(output.find("passed"), std::string::npos) << output;
    EXPECT_NE(output.find(":2: FAILED: the run was stopped by signal"), std::string::npos)
        << output;
}

// Checks the exit code alone, with the error stream thrown away.
TEST(ScenarioRunner, MissingScriptIsUnreadable) {
    std::string command =
        std::string(CD_CITYDRIVE_EXE) + " --headless --script /nonexistent/none.scn 2>/dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// The first run picks the low setting and ends; the second is a new process that shares only the
// folder, so finding Graphics at 3 and quality at 1 there means both came from disk.
TEST(ScenarioRunner, DataFolderKeepsTheRecordBetweenRuns) {
    fs::path data = fs::temp_directory_path() / ("cd-runner-data-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run could bear this name and hand the
    // first run an old record.
    fs::remove_all(data);
    RunResult first = RunScript("scene MainMenu\nframes 1\nclick /Canvas/MainPanel/SettingsButton\n"
                                "click /Canvas/SettingsPanel/LowButton\n",
                                "--data-dir " + data.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    RunResult second =
        RunScript("scene MainMenu\nframes 1\nexpect-quality 1\nexpect-pref-int Graphics 3\n",
                  "--data-dir " + data.string());
    EXPECT_EQ(second.exitCode, 0) << second.output;
    // Without a data folder every run starts fresh.
    RunResult fresh = RunScript("scene MainMenu\nexpect-pref-int Graphics 0\n");
    EXPECT_EQ(fresh.exitCode, 0) << fresh.output;
    fs::remove_all(data);
}

} // namespace
