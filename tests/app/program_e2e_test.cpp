// End-to-end checks of the real program: the command line, the headless loop, and a screenshot
// of the window under a display.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb/stb_image.h>

namespace {

// An exitCode of -1 means that the program could not be started or did not exit normally.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

ProgramRun run(const std::string& args) {
    ProgramRun r;
    // The command goes through a shell, so args is split at spaces and a path containing one would
    // need quotes. Joining stderr to stdout lets the tests find error messages in output.
    const std::string cmd = std::string(NW_PROGRAM) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    // Reads until the program closes its output, so it cannot block on a full pipe while pclose()
    // waits for it. Lines longer than the buffer arrive in pieces and are joined again.
    while (fgets(buf.data(), static_cast<int>(buf.size()), p))
        r.output += buf.data();
    const int status = pclose(p);
    // pclose() returns a wait status and not the exit code itself; the code can be taken out only
    // after a normal exit.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Returns an empty directory with a fixed name. Clearing it first matters because files left by an
// earlier run would keep the program from seeing a first start. Two tests must not use the same
// name at the same time.
std::filesystem::path scratch(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("nw_e2e_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ProgramCommandLine, BadOptionsExitWithCodeTwoAndSayWhy) {
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--headless", "--headless needs --run"},
        {"--headless --run abc", "--run takes a number of seconds"},
        {"--headless --run 1 --press Nope@1", "unknown key 'Nope'"},
        {"--headless --run 1 --hold F1@2-1", "bad time range"},
        {"--face robots", "--face takes network or anatomy"},
        {"--frames 0", "--frames takes a whole number"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
}

// A file that cannot be opened gives an empty string, which then fails the checks on its content.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ProgramHeadless, KeysStimulateTheDemoAndTheRunSavesAndTracesIt) {
    const auto dir = scratch("headless");
    // 1.5 seconds in steps of 0.02 make about 75 frames, and key 1 is held from 0.1 to 0.3
    // seconds, which leaves time for the neuron to turn off again before the end.
    const ProgramRun r =
        run("--headless --run 1.5 --frame-dt 0.02 --seed 7 --data-dir " + dir.string() +
            " --hold 1@0.1-0.3 --save-as out --trace " + (dir / "t.csv").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(", areas 1, rules 1, "), std::string::npos) << r.output;

    // The first start wrote the demo; the run saved what it became.
    EXPECT_TRUE(std::filesystem::exists(dir / "Data" / "demo"));
    const std::string saved = readFile(dir / "Data" / "out");
    // rfind() with position 0 can match only at the very start, so this asks whether the file
    // begins with the tag.
    EXPECT_EQ(saved.rfind("<NetSave>", 0), 0u) << saved.substr(0, 80);
    // The space in "<N " keeps longer tag names such as "<NetSave>" out of the count.
    EXPECT_GE(count(saved, "<N "), 14u);
    EXPECT_EQ(count(saved, "<Script "), 1u);

    // Entry letter 1 is held: its summator (neuron 1) turns on and then off again.
    std::ifstream trace(dir / "t.csv");
    std::string line;
    std::getline(trace, line);
    EXPECT_EQ(line, "time,neuron,active");
    std::vector<std::string> neuronOne;
    // Only the middle column has a comma on both sides, so ",1," picks neuron 1 and cannot match
    // the time or the active flag.
    while (std::getline(trace, line))
        if (line.find(",1,") != std::string::npos) neuronOne.push_back(line);
    ASSERT_GE(neuronOne.size(), 2u);
    EXPECT_EQ(neuronOne[0].substr(neuronOne[0].size() - 2), ",1");
    EXPECT_EQ(neuronOne[1].substr(neuronOne[1].size() - 2), ",0");
}

TEST(ProgramHeadless, ASaveNameThatIsAPathIsRefused) {
    const auto dir = scratch("badname");
    const ProgramRun r = run("--headless --run 0.1 --data-dir " + dir.string() + " --save-as ../x");
    // A refused save name ends with code 1, unlike a bad option, which ends with 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("may not contain"), std::string::npos) << r.output;
    // Saves go into the Data directory, so "../x" would have landed right here, one level above
    // it.
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST(ProgramWindow, ScreenshotShowsTheGradientTheDemoAndThePanel) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const auto dir = scratch("window");
    const auto png = dir / "shot.png";
    const ProgramRun r =
        run("--data-dir " + dir.string() + " --screenshot " + png.string() + " --frames 20");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int w = 0, h = 0, n = 0;
    // The final 3 asks for three bytes a pixel whatever the file holds; n receives the file's own
    // channel count and is not used for addressing.
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    // Rows follow each other from the top without padding, so pixel (x, y) starts at byte 3 * (y *
    // w + x).
    auto at = [&](int x, int y) { return px + 3 * (y * w + x); };
    // Blue at the top edge, near white at the bottom: the gradient camera drew first.
    const unsigned char* top = at(w / 2, 2);
    const unsigned char* bottom = at(w / 2, h - 3);
    EXPECT_GT(top[2], 200);
    EXPECT_LT(top[0], 60);
    EXPECT_GT(bottom[0], 200);
    EXPECT_GT(bottom[1], 200);
    // The demo's first summator, yellow, where the default camera shows (-150, 100, 0) in the
    // program's 1280 x 720 window.
    ASSERT_EQ(w, 1280);
    // The fixed pixel positions below hold only for this window size, so another size ends the
    // test here.
    ASSERT_EQ(h, 720);
    const unsigned char* summator = at(489, 259);
    // Yellow means strong red and green with little blue.
    EXPECT_GT(summator[0], 180);
    EXPECT_GT(summator[1], 180);
    EXPECT_LT(summator[2], 140);
    // The file panel's name field at the top right is drawn over the gradient's pure blue.
    const unsigned char* field = at(w - 100, 10);
    // Pure blue has no red or green, so a sum above 40 shows that something was drawn over it.
    EXPECT_GT(field[0] + field[1], 40);
    stbi_image_free(px);
}

}  // namespace
