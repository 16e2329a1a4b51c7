#pragma once
// Draws a RenderList with OpenGL 3.3 core into the current context's framebuffer.
//
// Per camera, in ascending depth: viewport, clear as asked, then the items whose layer is in the
// camera's mask: opaque meshes and volumes, sprites, lines, translucent volumes farthest first,
// and labels. Labels go to Dear ImGui's background draw list, so they appear when the GUI is
// rendered (Window::renderGui) and only if render() runs inside an ImGui frame; without an open
// frame they are skipped.
//
// Needs a current GL context for its whole life: init() after the window opened, destroy the
// renderer (or call shutdown()) before the window closes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render_list.hpp"

namespace nw {

class GlRenderer {
  public:
    // What the last render() cost: bytes sent to buffers, draw calls, labels placed.
    struct FrameStats {
        std::size_t uploadedBytes = 0;
        int drawCalls = 0;
        int labelsDrawn = 0;
    };

    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Checks the context is OpenGL 3.3 or newer, builds the programs and buffers.
    bool init(std::string& error);
    void shutdown();
    bool initialized() const;

    void render(const RenderList& list, int framebufferW, int framebufferH);

    // The back buffer as drawn so far this frame (call before the swap), RGBA with opaque alpha,
    // row 0 at the top. False before the first render().
    bool readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h);
    bool writePng(const std::string& path, std::string& error);

    const FrameStats& lastFrameStats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace nw
