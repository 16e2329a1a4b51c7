// Renders real frames in a hidden window and checks pixels. Needs an X display: run under
// xvfb-run -a -s "-screen 0 1280x720x24"; without DISPLAY the tests skip.
// With NW_KEEP_RENDER_PNG=path the scene test also leaves its screenshot there.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <stb/stb_image.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/gl/gl_renderer.hpp"
#include "platform/gl/window.hpp"
#include "platform/gui_context.hpp"
#include "platform/render_list.hpp"

namespace nw {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr std::uint32_t kGradientLayer = 7;

struct Pixel {
    int r, g, b;
};

struct Image {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    Pixel at(int x, int y) const {  // from the top left
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

::testing::AssertionResult near(Pixel p, Pixel want, int tolerance) {
    if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
        std::abs(p.b - want.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << p.r << "," << p.g << "," << p.b << ") is not within " << tolerance
           << " of (" << want.r << "," << want.g << "," << want.b << ")";
}

// The background gradient at a row from the top: blue fading to white.
Pixel sky(int y) {
    const int v = int(255.0f * (y + 0.5f) / kHeight + 0.5f);
    return {v, v, 255};
}

// A scene camera at `position` looking along +z, in the OpenGL terms the renderer takes.
RenderCamera lookingAlongZ(Vec3 position, float depth) {
    RenderCamera c;
    c.view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::translate(Mat4(1.0f), -position);
    c.projection = glm::perspective(glm::radians(60.0f), float(kWidth) / kHeight, 0.3f, 1000.0f);
    c.depth = depth;
    return c;
}

// The background: a camera that sees only the gradient layer and a full-view quad at distance 1.
void addGradient(RenderList& list) {
    RenderCamera cam = lookingAlongZ({0, 0, 0}, -1);
    cam.layerMask = layerBit(kGradientLayer);
    list.cameras.push_back(cam);
    MeshItem mesh;
    mesh.positions = {{-100, 0.577f, 1}, {100, 0.577f, 1}, {-100, -0.577f, 1}, {100, -0.577f, 1}};
    const Rgba8 top{0, 0, 255, 255}, bottom{255, 255, 255, 255};
    mesh.colors = {top, top, bottom, bottom};
    mesh.indices = {0, 1, 2, 1, 3, 2};
    mesh.layer = kGradientLayer;
    list.meshes.items.push_back(mesh);
    list.meshes.markAllChanged();
}

// The main camera ten units behind the origin: at depth 10 one world unit is 41.57 pixels.
RenderCamera mainCamera() {
    RenderCamera cam = lookingAlongZ({0, 0, -10}, 0);
    cam.layerMask = kAllLayers & ~layerBit(kGradientLayer);
    cam.clear = ClearMode::DepthOnly;
    return cam;
}
// A list drawn by the main camera alone, on black.
RenderList onBlack() {
    RenderList list;
    RenderCamera cam = mainCamera();
    cam.clear = ClearMode::ColorAndDepth;
    cam.clearColor = {0, 0, 0, 1};
    list.cameras.push_back(cam);
    return list;
}
constexpr float kPixelsPerUnit = 240.0f / 5.7735f;
int screenX(float worldX, float depth = 10) {
    return int(kWidth / 2 + worldX * kPixelsPerUnit * 10 / depth);
}
int screenY(float worldY, float depth = 10) {
    return int(kHeight / 2 - worldY * kPixelsPerUnit * 10 / depth);
}

Mat4 placed(Vec3 position, float size) {
    return glm::scale(glm::translate(Mat4(1.0f), position), Vec3(size));
}

class RenderSmokeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') return;
        gui_ = new GuiContext;
        gui_->makeCurrent();
        window_ = new Window;
        WindowOptions options;
        options.title = "render smoke test";
        options.width = kWidth;
        options.height = kHeight;
        options.visible = false;
        options.vsync = false;
        options.resizable = false;
        if (!window_->open(options, setupError_)) return;
        renderer_ = new GlRenderer;
        if (!renderer_->init(setupError_)) return;
        ready_ = true;
    }

    static void TearDownTestSuite() {
        delete renderer_;  // its buffers go before the context
        delete window_;
        delete gui_;
        renderer_ = nullptr;
        window_ = nullptr;
        gui_ = nullptr;
    }

    void SetUp() override {
        if (gui_ == nullptr) GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
        ASSERT_TRUE(ready_) << setupError_;
    }

    // One frame in the program's order: backends, GUI pass around the scene, GUI drawn, capture
    // before the swap.
    Image frame(const RenderList& list, bool overlay = false) {
        window_->pollEvents();
        window_->beginGuiFrame();
        int fbW = 0, fbH = 0, winW = 0, winH = 0;
        window_->framebufferSize(fbW, fbH);
        window_->windowSize(winW, winH);
        gui_->beginPass(float(winW), float(winH), 1.0f / 60);
        renderer_->render(list, fbW, fbH);
        if (overlay) {
            ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(600, 10), ImVec2(630, 40),
                                                          IM_COL32(255, 128, 0, 255));
        }
        gui_->endPass();
        window_->renderGui();
        Image image;
        EXPECT_TRUE(renderer_->readPixels(image.rgba, image.w, image.h));
        return image;
    }

    void present() { window_->swapBuffers(); }

    static inline GuiContext* gui_ = nullptr;
    static inline Window* window_ = nullptr;
    static inline GlRenderer* renderer_ = nullptr;
    static inline bool ready_ = false;
    static inline std::string setupError_;
};

TEST_F(RenderSmokeTest, DrawsEveryKindOfItemThroughTheCamerasInDepthOrder) {
    RenderList list;
    list.cameras.push_back(mainCamera());  // listed first, drawn second
    addGradient(list);

    list.sprites.items = {
        {{0, 0, 0}, 1, 0, SpriteShape::Round},
        {{4, 0, 0}, 2, 0, SpriteShape::SoftDisc},
        {{-4, 0, 0}, 2, kGradientLayer, SpriteShape::Round},  // masked out
    };
    list.spriteColors.items = {{255, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}};
    // The third line is not shown: it keeps a place and a look, on no layer.
    list.lines.items = {
        {{-3, 2, 0}, {3, 2, 0}}, {{-3, -2, 0}, {3, -2, 0}}, {{-1.5f, -1, 0}, {-1.5f, 1, 0}}};
    list.lineLayers.items = {0, 0, static_cast<std::uint8_t>(kNoLayer)};
    list.lineLooks.items = {
        {{0, 255, 0, 255}, {0, 255, 0, 255}, 0.3f, 0.3f},
        {{255, 0, 0, 255}, {0, 0, 255, 255}, 0.1f, 0.8f},
        {{255, 0, 255, 255}, {255, 0, 255, 255}, 0.5f, 0.5f},
    };
    // Near green box listed before the far red one behind it: only sorting puts green on top.
    VolumeItem nearBox;
    nearBox.model = placed({-4, -4, 0}, 1.5f);
    nearBox.color = {0, 1, 0, 0.6f};
    VolumeItem farBox;
    farBox.model = placed({-4.8f, -4.8f, 2}, 2.5f);
    farBox.color = {1, 0, 0, 0.6f};
    VolumeItem glass;  // in front of the green line's right end
    glass.model = placed({2.5f, 2, -1}, 1);
    glass.color = {1, 1, 1, 0.3f};
    glass.edges = true;
    VolumeItem ball;
    ball.model = placed({-5.5f, 3.5f, 0}, 1.5f);
    ball.shape = VolumeShape::Ball;
    ball.color = {1, 0.5f, 0, 0.5f};
    list.volumes = {nearBox, farBox, glass, ball};
    list.labels.push_back({{0, 4, 0}, "NeuroWeave", {255, 0, 255, 255}, 26, {0.5f, 0.5f}, 0});

    const Image image = frame(list, true);
    ASSERT_EQ(image.w, kWidth);
    ASSERT_EQ(image.h, kHeight);

    // Gradient: blue along the top, white along the bottom, half way between at mid height.
    EXPECT_TRUE(near(image.at(2, 2), {0, 0, 255}, 8)) << "top left";
    EXPECT_TRUE(near(image.at(kWidth - 3, 2), {0, 0, 255}, 8)) << "top right";
    EXPECT_TRUE(near(image.at(2, kHeight - 3), {255, 255, 255}, 8)) << "bottom left";
    EXPECT_TRUE(near(image.at(2, kHeight / 2), sky(kHeight / 2), 4)) << "middle left";

    EXPECT_TRUE(near(image.at(320, 240), {255, 0, 0}, 2)) << "round sprite";
    EXPECT_TRUE(near(image.at(screenX(4), 240), {255, 255, 0}, 6)) << "soft disc centre";
    const Pixel rim = image.at(screenX(4.6f), 240);  // 0.6 of the radius out: partly covered
    EXPECT_GT(rim.b, 40) << "soft disc blends into the background";
    EXPECT_LT(rim.b, 140);
    EXPECT_TRUE(near(image.at(screenX(-4), 240), sky(240), 4)) << "layer outside the mask";

    EXPECT_TRUE(near(image.at(320, screenY(2)), {0, 255, 0}, 2)) << "line";
    EXPECT_TRUE(near(image.at(320, screenY(2) + 9), sky(screenY(2) + 9), 4)) << "beside the line";
    EXPECT_TRUE(near(image.at(screenX(-1.5f), screenY(0.5f)), sky(screenY(0.5f)), 4))
        << "a line on no layer";
    // Two-colour line: red at a, blue at b, and the width grows from 0.1 to 0.8.
    const int yLow = screenY(-2);
    const Pixel nearA = image.at(screenX(-2.7f), yLow), nearB = image.at(screenX(2.7f), yLow);
    EXPECT_GT(nearA.r, 200);
    EXPECT_LT(nearA.b, 60);
    EXPECT_GT(nearB.b, 200);
    EXPECT_LT(nearB.r, 60);
    EXPECT_LT(image.at(screenX(2.4f), yLow + 10).r, 90) << "thick end covers 10 px off centre";
    EXPECT_GT(image.at(screenX(-2.4f), yLow + 10).r, 150) << "thin end does not";

    const Pixel stack = image.at(screenX(-4), screenY(-4));
    EXPECT_GT(stack.g, stack.r + 100) << "near translucent box drawn over the far one";
    const Pixel through = image.at(screenX(2.5f, 9), screenY(2));
    EXPECT_GT(through.g, 200) << "the line shows through the glass";
    EXPECT_GT(through.r, 60) << "the glass tints it";
    EXPECT_LT(through.r, 220);
    const Pixel ballCentre = image.at(screenX(-5.5f), screenY(3.5f));
    EXPECT_GT(ballCentre.r, 150);
    EXPECT_LT(ballCentre.b, 200) << "ball blended over the blue sky";

    int labelPixels = 0;
    for (int y = screenY(4) - 15; y <= screenY(4) + 15; ++y) {
        for (int x = 320 - 70; x <= 320 + 70; ++x) {
            const Pixel p = image.at(x, y);
            if (p.r > 200 && p.g < 90 && p.b > 200) ++labelPixels;
        }
    }
    EXPECT_GT(labelPixels, 40) << "label text around its anchor";
    EXPECT_EQ(renderer_->lastFrameStats().labelsDrawn, 1);
    EXPECT_TRUE(near(image.at(615, 25), {255, 128, 0}, 2)) << "GUI drawn over the scene";

    const std::filesystem::path png =
        std::filesystem::path(::testing::TempDir()) / "nw_render_smoke.png";
    std::string error;
    ASSERT_TRUE(renderer_->writePng(png.string(), error)) << error;
    if (const char* keep = std::getenv("NW_KEEP_RENDER_PNG")) {
        ASSERT_TRUE(renderer_->writePng(keep, error)) << error;
    }
    present();

    int w = 0, h = 0, channels = 0;
    stbi_uc* loaded = stbi_load(png.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(loaded, nullptr) << png;
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // Rows run top to bottom in the file: the blue edge comes first. (Row 0 itself may show the
    // clear colour: the quad's 0.577 half-height stops a sixth of a pixel short of the top.)
    const auto red = [&](int y) { return loaded[static_cast<std::size_t>(y) * w * 4]; };
    const auto blue = [&](int y) { return loaded[static_cast<std::size_t>(y) * w * 4 + 2]; };
    EXPECT_LT(red(2), 20);
    EXPECT_GT(blue(2), 235);
    EXPECT_GT(red(h - 1), 235);
    stbi_image_free(loaded);
    std::filesystem::remove(png);
}

TEST_F(RenderSmokeTest, UploadsOnlyWhatWasMarkedChanged) {
    RenderList list = onBlack();
    list.sprites.items = {{{-2, 0, 0}, 1, 0, SpriteShape::Round},
                          {{2, 0, 0}, 1, 0, SpriteShape::Round}};
    list.spriteColors.items = {{255, 0, 0, 255}, {255, 0, 0, 255}};
    const int left = screenX(-2), right = screenX(2);

    frame(list);
    present();
    EXPECT_EQ(renderer_->lastFrameStats().uploadedBytes, 2 * (sizeof(SpriteItem) + sizeof(Rgba8)));
    list.clearChanges();

    // Edited without a mark: the GPU copy is left alone, so the old colour stays on screen.
    list.spriteColors.items[0] = {0, 0, 255, 255};
    list.spriteColors.items[1] = {0, 0, 255, 255};
    Image image = frame(list);
    present();
    EXPECT_EQ(renderer_->lastFrameStats().uploadedBytes, 0u);
    EXPECT_TRUE(near(image.at(left, 240), {255, 0, 0}, 2));

    // Marking the second sprite's colour sends that colour alone, not the sprite's place.
    list.spriteColors.markChanged(1, 1);
    image = frame(list);
    present();
    EXPECT_EQ(renderer_->lastFrameStats().uploadedBytes, sizeof(Rgba8));
    EXPECT_TRUE(near(image.at(left, 240), {255, 0, 0}, 2));
    EXPECT_TRUE(near(image.at(right, 240), {0, 0, 255}, 2));
    list.clearChanges();

    // A sprite short of a colour is not drawn.
    list.spriteColors.items.pop_back();
    list.spriteColors.markAllChanged();
    image = frame(list);
    present();
    EXPECT_EQ(renderer_->lastFrameStats().uploadedBytes, sizeof(Rgba8));
    EXPECT_TRUE(near(image.at(left, 240), {0, 0, 255}, 2));
    EXPECT_TRUE(near(image.at(right, 240), {0, 0, 0}, 2)) << "removed sprite is gone";
}

// Changes far apart in a large batch go up as spans: each changed item is sent, and nothing of
// what lies between them, not even an item edited there without a mark.
TEST_F(RenderSmokeTest, ScatteredChangesSendTheirSpansAlone) {
    RenderList list = onBlack();
    constexpr std::size_t kCount = 2000, kLast = kCount - 1, kMiddle = kCount / 2;
    // Only three sprites are on a layer the camera draws.
    list.sprites.items.assign(kCount, {{0, 0, 0}, 1, kNoLayer, SpriteShape::Round});
    list.spriteColors.items.assign(kCount, {255, 0, 0, 255});
    list.sprites.items[0].position = {-2, 0, 0};
    list.sprites.items[kMiddle].position = {0, 0, 0};
    list.sprites.items[kLast].position = {2, 0, 0};
    for (const std::size_t i : {std::size_t{0}, kMiddle, kLast})
        list.sprites.items[i].layer = 0;
    frame(list);
    present();
    list.clearChanges();

    for (const std::size_t i : {std::size_t{0}, kMiddle, kLast})
        list.spriteColors.items[i] = {0, 0, 255, 255};
    list.spriteColors.markChanged(0, 1);
    list.spriteColors.markChanged(kLast, 1);
    const Image image = frame(list);
    present();
    EXPECT_EQ(renderer_->lastFrameStats().uploadedBytes, 2 * sizeof(Rgba8));
    EXPECT_TRUE(near(image.at(screenX(-2), 240), {0, 0, 255}, 2));
    EXPECT_TRUE(near(image.at(screenX(2), 240), {0, 0, 255}, 2));
    EXPECT_TRUE(near(image.at(screenX(0), 240), {255, 0, 0}, 2)) << "sent without a mark";
}

TEST_F(RenderSmokeTest, SkipsMalformedMeshesAndLabelsOutsideAGuiPass) {
    RenderList list = onBlack();
    MeshItem broken;  // an index past its four vertices
    broken.positions = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    broken.indices = {0, 1, 7};
    MeshItem white;  // no colours: drawn white
    white.positions = broken.positions;
    white.indices = {0, 1, 2, 1, 3, 2};
    white.model = glm::translate(Mat4(1.0f), Vec3(4, 0, 0));
    list.meshes.items = {broken, white};
    list.labels.push_back({{0, 0, 0}, "off", {255, 0, 255, 255}, 20, {0.5f, 0.5f}, 0});

    // Rendered without an ImGui frame: the label has nowhere to go and is skipped.
    window_->pollEvents();
    renderer_->render(list, kWidth, kHeight);
    EXPECT_EQ(renderer_->lastFrameStats().labelsDrawn, 0);
    Image image;
    ASSERT_TRUE(renderer_->readPixels(image.rgba, image.w, image.h));
    present();
    EXPECT_TRUE(near(image.at(320, 240), {0, 0, 0}, 2)) << "broken mesh not drawn";
    EXPECT_TRUE(near(image.at(screenX(4), 240), {255, 255, 255}, 2)) << "uncoloured mesh";
}

// Lines whose looks a source's bytes give are decoded by the shader: they must be drawn pixel for
// pixel as the same lines whose list holds the looks the CPU decodes from those bytes.
TEST_F(RenderSmokeTest, LinesDecodedFromLookBytesMatchTheCpuDecode) {
    constexpr std::uint8_t kSource = 3;
    constexpr std::uint32_t n = kLineStyleGroupSize;
    RenderList list = onBlack();
    std::array<std::pair<LineLookDecode, std::uint32_t>, kMaxLookByteSources> layout{};
    layout[kSource] = {LineLookDecode::Pulse, 2};
    list.lookBytes.layOut(layout);
    // The source's state, its groups apart in memory as a source's blocks are.
    std::array<std::vector<std::uint8_t>, 2> groups;
    for (std::vector<std::uint8_t>& g : groups)
        g.assign(lookGroupBytes(LineLookDecode::Pulse), 0);
    const auto setKey = [&](std::uint32_t key, std::array<std::uint8_t, 4> state) {
        std::vector<std::uint8_t>& group = groups[key / n];
        for (std::uint32_t plane = 0; plane < kPulsePlanes; ++plane)
            group[plane * n + key % n] = state[plane];
        list.lookBytes.setGroup(kSource, key / n, group.data(), list.lookBytes.nextRevision());
    };
    // A pulse just begun, one half way and faded (in the second group), one at rest, and a key
    // past the source's groups.
    setKey(5, {0, 222, 255, 40});
    setKey(n + 7, {111, 60, 140, 20});
    setKey(9, {222, 222, 109, 60});
    const std::array<std::uint32_t, 4> keys{5, n + 7, 9, 2 * n + 1};
    const std::array<float, 4> ys{2.5f, 1, -0.5f, -2};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        list.lines.items.push_back({{-3, ys[i], 0}, {3, ys[i] + 0.5f, 1}, kSource});
        list.lineLooks.items.push_back(LineLook::keyed(keys[i]));
        list.lineLayers.items.push_back(0);
    }
    ASSERT_EQ(drawnLineLook(list, 0).colorA, (Rgba8{221, 221, 0, 255}));

    // The same lines with the CPU's decode of their looks in the list.
    const auto decodedOnCpu = [](const RenderList& from) {
        RenderList cpu;
        cpu.cameras = from.cameras;
        cpu.lines.items = from.lines.items;
        cpu.lineLayers.items = from.lineLayers.items;
        for (std::size_t i = 0; i < from.lines.items.size(); ++i) {
            cpu.lines.items[i].lookSource = 0;
            cpu.lineLooks.items.push_back(drawnLineLook(from, i));
        }
        return cpu;
    };
    const auto expectSameImage = [](const Image& a, const Image& b) {
        int differing = 0, lit = 0;
        for (int y = 0; y < a.h; ++y) {
            for (int x = 0; x < a.w; ++x) {
                differing += !near(a.at(x, y), b.at(x, y), 1);
                lit += a.at(x, y).r > 40;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lit, 1000) << "the lines are drawn";
    };
    const Image gpu = frame(list);
    present();
    EXPECT_EQ(renderer_->lastFrameStats().uploadedBytes,
              list.lines.items.size() * (sizeof(LineItem) + sizeof(LineLook) + 1) +
                  2 * lookGroupBytes(LineLookDecode::Pulse));
    list.clearChanges();
    EXPECT_TRUE(near(gpu.at(320, screenY(-1.75f)), {0, 0, 0}, 0))
        << "a key past the source's groups draws nothing";
    const RenderList before = decodedOnCpu(list);

    // The pulse moves: its group of bytes alone is sent, and the line follows.
    setKey(n + 7, {200, 10, 109, 60});
    const Image moved = frame(list);
    present();
    EXPECT_EQ(renderer_->lastFrameStats().uploadedBytes, lookGroupBytes(LineLookDecode::Pulse));
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        changed += !near(moved.at(320, y), gpu.at(320, y), 1);
    EXPECT_GT(changed, 5);

    expectSameImage(gpu, frame(before));
    present();
    expectSameImage(moved, frame(decodedOnCpu(list)));
    present();
}

TEST_F(RenderSmokeTest, WritePngReportsAnUnwritablePath) {
    RenderList list;
    list.cameras.push_back(mainCamera());
    frame(list);
    const std::string path = "/nonexistent-folder-for-nw-test/shot.png";
    std::string error;
    EXPECT_FALSE(renderer_->writePng(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    present();
}

}  // namespace
}  // namespace nw
