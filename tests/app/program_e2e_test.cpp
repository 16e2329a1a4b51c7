// End-to-end checks of the real program: the command line, the headless loop, and a screenshot
// of the window under a display.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stb/stb_image.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

ProgramRun run(const std::string& args) {
    ProgramRun r;
    const std::string cmd = std::string(NW_PROGRAM) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p))
        r.output += buf.data();
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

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

TEST(ProgramHeadless, RunsTheNetworkFaceAndPrintsASummary) {
    const auto dir = scratch("headless");
    const ProgramRun r = run("--headless --run 0.5 --frame-dt 0.02 --seed 7 --data-dir " + dir.string() +
                      " --press F1@0.1 --hold 1@0.1-0.3 --trace " + (dir / "t.csv").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("neurons "), std::string::npos) << r.output;
    std::ifstream trace(dir / "t.csv");
    std::string header;
    std::getline(trace, header);
    EXPECT_EQ(header, "time,neuron,active");
}

TEST(ProgramWindow, ScreenshotShowsTheGradientBehindTheScene) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const auto dir = scratch("window");
    const auto png = dir / "shot.png";
    const ProgramRun r =
        run("--data-dir " + dir.string() + " --screenshot " + png.string() + " --frames 5");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    auto at = [&](int x, int y) { return px + 3 * (y * w + x); };
    // Blue at the top edge, near white at the bottom: the gradient camera drew first.
    const unsigned char* top = at(w / 2, 2);
    const unsigned char* bottom = at(w / 2, h - 3);
    EXPECT_GT(top[2], 200);
    EXPECT_LT(top[0], 60);
    EXPECT_GT(bottom[0], 200);
    EXPECT_GT(bottom[1], 200);
    stbi_image_free(px);
}

}  // namespace
