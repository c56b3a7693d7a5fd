#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string output;
};

// Runs the game's executable on a script, as the test command does, and captures its output.
RunResult RunScript(const std::string& script, const std::string& extraArgs = "") {
    fs::path file = fs::temp_directory_path() /
                    ("cd-runner-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".scn");
    std::ofstream(file) << script;
    std::string command = std::string(CD_CITYDRIVE_EXE) + " --headless --script " + file.string() +
                          " " + extraArgs + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) {
        result.output += buffer.data();
    }
    int status = pipe ? pclose(pipe) : -1;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    fs::remove(file);
    return result;
}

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

TEST(ScenarioRunner, MissingScriptIsUnreadable) {
    std::string command =
        std::string(CD_CITYDRIVE_EXE) + " --headless --script /nonexistent/none.scn 2>/dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(ScenarioRunner, DataFolderKeepsTheRecordBetweenRuns) {
    fs::path data = fs::temp_directory_path() / ("cd-runner-data-" + std::to_string(::getpid()));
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
