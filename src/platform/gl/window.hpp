#pragma once
// The program's window: a GLFW window with an OpenGL 3.3 core context, input callbacks, the
// frame-rate cap and Dear ImGui's GLFW and OpenGL3 backends.
//
// The ImGui context belongs to GuiContext; the window only drives the backends on whichever
// context is current when it opens. One frame:
//
//   window.pollEvents();                  // callbacks reach the input sink and ImGui
//   window.beginGuiFrame();               // backends fill ImGui's io for this frame
//   gui.beginPass(w, h, dt);              // ImGui::NewFrame
//   renderer.render(list, fbW, fbH);      // inside the pass, so labels reach ImGui
//   ... GUI pass ...
//   gui.endPass();                        // ImGui::Render
//   window.renderGui();                   // ImGui's draw data over the scene
//   renderer.writePng(...);               // optional: a capture must come before the swap
//   window.swapBuffers();                 // present, then sleep out the frame-rate cap

#include <string>

#include "platform/gl/frame_pacer.hpp"

struct GLFWwindow;

namespace nw {

// Receives the window's input as it arrives. Pointer positions are in window coordinates
// (screen points, not framebuffer pixels) from the top left.
struct WindowInputSink {
    virtual ~WindowInputSink() = default;
    virtual void key(int glfwKey, bool down) = 0;
    virtual void pointerButton(int button, bool down) = 0;  // GLFW numbering: 0 left, 1 right
    virtual void pointerPosition(double xTopLeft, double yTopLeft) = 0;
    virtual void scroll(double dy) = 0;  // wheel notches, positive away from the user
    virtual void character(unsigned codepoint) = 0;
};

struct WindowOptions {
    std::string title = "NeuroWeave";
    int width = 1280;
    int height = 720;
    bool visible = true;  // hidden windows still render and can be captured
    bool resizable = true;
    bool vsync = true;
    double maxFps = 0;  // frame-rate cap, 0 for none
    int samples = 4;    // multisampling of the default framebuffer, 0 for none
    bool gui = true;    // initialise the ImGui backends on the current ImGui context
};

class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window and makes its context current. With options.gui an ImGui context must
    // be current (GuiContext::makeCurrent). One window per process.
    bool open(const WindowOptions& options, std::string& error);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    bool shouldClose() const;
    void requestClose();
    void pollEvents();

    // Not owned; nullptr stops the feed. ImGui sees the input either way.
    void setInputSink(WindowInputSink* sink) { sink_ = sink; }

    void framebufferSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;

    void setVsync(bool on);
    void setMaxFps(double fps) { pacer_.setTargetFps(fps); }
    double maxFps() const { return pacer_.targetFps(); }

    void beginGuiFrame();
    void renderGui();
    void swapBuffers();

    GLFWwindow* handle() const { return window_; }

  private:
    static void onKey(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void onMouseButton(GLFWwindow* w, int button, int action, int mods);
    static void onCursorPos(GLFWwindow* w, double x, double y);
    static void onScroll(GLFWwindow* w, double dx, double dy);
    static void onChar(GLFWwindow* w, unsigned codepoint);

    GLFWwindow* window_ = nullptr;
    WindowInputSink* sink_ = nullptr;
    bool guiBackends_ = false;
    FramePacer pacer_;
};

}  // namespace nw
