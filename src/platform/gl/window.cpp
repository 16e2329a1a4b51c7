/*
 * Opens a GLFW window, routes its callbacks to the input sink, and runs the ImGui backends and the
 * frame-rate cap around it. GLFW calls back plain functions, so open() stores the Window in GLFW's
 * user pointer and the static handlers fetch it from there. Two file-level variables are shared by
 * all Window objects: the flag that allows one open window at a time and the text of the last GLFW
 * error. close() undoes open() in reverse order, and open() also uses it to clean up when a GUI
 * backend fails to start.
 */
#include "platform/gl/window.hpp"

#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "platform/gl/gl_api.hpp"

namespace nw {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, while Clang is asked through __has_feature.
// That test stays nested because a compiler without __has_feature could not parse the call.
#define NW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NW_ADDRESS_SANITIZER 1
#endif
#endif

// Terminating GLFW unloads the GL driver, and the leak checker then reports the driver's own
// allocations from a module it can no longer name. Sanitizer builds leave GLFW running to the
// end of the process so that the leak report shows only our code.
void terminateGlfw() {
#ifndef NW_ADDRESS_SANITIZER
    glfwTerminate();
#endif
}

}  // namespace

namespace {

std::string gLastGlfwError;
// Kept outside the class because glfwTerminate destroys every window of the process, so a second
// open Window could not survive the first one's close().
bool gWindowOpen = false;

// GLFW reports the details of a failure only through this callback; the text is stored here until
// glfwFailure appends it to a message.
void recordGlfwError(int code, const char* description) {
    gLastGlfwError = std::to_string(code) + ": " + (description ? description : "unknown");
}

std::string glfwFailure(const char* what) {
    std::string message = what;
    if (!gLastGlfwError.empty()) message += " (GLFW error " + gLastGlfwError + ")";
    return message;
}

Window* owner(GLFWwindow* w) {
    return static_cast<Window*>(glfwGetWindowUserPointer(w));
}

}  // namespace

Window::~Window() {
    close();
}

bool Window::open(const WindowOptions& options, std::string& error) {
    if (window_ != nullptr || gWindowOpen) {
        error = "a window is already open";
        return false;
    }
    if (options.gui && ImGui::GetCurrentContext() == nullptr) {
        error = "no ImGui context is current: make the GuiContext current before the window opens";
        return false;
    }
    // Clearing first keeps an error from an earlier attempt out of this attempt's message. The
    // callback may be set before glfwInit, so failures of glfwInit itself are recorded too.
    gLastGlfwError.clear();
    glfwSetErrorCallback(recordGlfwError);
    if (glfwInit() != GLFW_TRUE) {
        error = glfwFailure("cannot start the window system");
        return false;
    }
    // Hints persist between window creations, so they are reset before being set again.
    glfwDefaultWindowHints();
    // 3.3 core without forward compatibility, so wide glLineWidth stays available.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_FALSE);
#ifndef NDEBUG
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
#endif
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, options.samples > 0 ? options.samples : 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // GLFW rejects sizes below 1, so zero or negative options become 1.
    window_ = glfwCreateWindow(options.width > 0 ? options.width : 1,
                               options.height > 0 ? options.height : 1, options.title.c_str(),
                               nullptr, nullptr);
    if (window_ == nullptr) {
        error = glfwFailure("cannot create an OpenGL 3.3 core window");
        terminateGlfw();
        return false;
    }
    gWindowOpen = true;
    // The swap interval and the GL calls below act on the current context, so this has to come
    // first.
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(options.vsync ? 1 : 0);
    if (options.samples > 0) glEnable(GL_MULTISAMPLE);
    pacer_.setTargetFps(options.maxFps);

    // Set before the callbacks are installed, since each handler finds its Window through this
    // pointer.
    glfwSetWindowUserPointer(window_, this);
    // Ours first: the ImGui backend installed after them keeps and calls them.
    glfwSetKeyCallback(window_, onKey);
    glfwSetMouseButtonCallback(window_, onMouseButton);
    glfwSetCursorPosCallback(window_, onCursorPos);
    glfwSetScrollCallback(window_, onScroll);
    glfwSetCharCallback(window_, onChar);

    if (options.gui) {
        if (!ImGui_ImplGlfw_InitForOpenGL(window_, true)) {
            error = "cannot start the GUI's window backend";
            // guiBackends_ is still false here, so close() skips the backend shutdowns and only
            // destroys the window.
            close();
            return false;
        }
        if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
            // The GLFW backend is already running but guiBackends_ is not yet set, so close()
            // would not shut it down.
            ImGui_ImplGlfw_Shutdown();
            error = "cannot start the GUI's OpenGL backend";
            close();
            return false;
        }
        guiBackends_ = true;
    }
    return true;
}

void Window::close() {
    if (window_ == nullptr) return;
    // The backends go before the window: the OpenGL one deletes objects in the window's context,
    // and the GLFW one puts back the callbacks it replaced on the window.
    if (guiBackends_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        guiBackends_ = false;
    }
    glfwDestroyWindow(window_);
    window_ = nullptr;
    gWindowOpen = false;
    terminateGlfw();
}

bool Window::shouldClose() const {
    return window_ == nullptr || glfwWindowShouldClose(window_);
}

void Window::requestClose() {
    if (window_) glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

void Window::pollEvents() {
    if (window_) glfwPollEvents();
}

void Window::framebufferSize(int& w, int& h) const {
    // Both sizes read 0 when no window is open.
    w = h = 0;
    if (window_) glfwGetFramebufferSize(window_, &w, &h);
}

void Window::windowSize(int& w, int& h) const {
    w = h = 0;
    if (window_) glfwGetWindowSize(window_, &w, &h);
}

void Window::setVsync(bool on) {
    if (window_) glfwSwapInterval(on ? 1 : 0);
}

void Window::beginGuiFrame() {
    if (!guiBackends_) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
}

void Window::renderGui() {
    if (!guiBackends_) return;
    ImDrawData* data = ImGui::GetDrawData();
    // Draw data is valid only after ImGui::Render, so a frame without a finished GUI pass draws
    // nothing here.
    if (data != nullptr && data->Valid) ImGui_ImplOpenGL3_RenderDrawData(data);
}

void Window::swapBuffers() {
    if (window_ == nullptr) return;
    glfwSwapBuffers(window_);
    // The pacer names the time the next frame may start. A time already past means the frame ran
    // long, and the loop goes on without sleeping.
    const FramePacer::Clock::time_point wake = pacer_.nextFrameStart(FramePacer::Clock::now());
    if (wake > FramePacer::Clock::now()) std::this_thread::sleep_until(wake);
}

void Window::onKey(GLFWwindow* w, int key, int, int action, int) {
    Window* self = owner(w);
    // Repeats change nothing: the key is still down.
    if (self && self->sink_ && action != GLFW_REPEAT && key != GLFW_KEY_UNKNOWN) {
        self->sink_->key(key, action == GLFW_PRESS);
    }
}

void Window::onMouseButton(GLFWwindow* w, int button, int action, int) {
    Window* self = owner(w);
    if (self && self->sink_) self->sink_->pointerButton(button, action == GLFW_PRESS);
}

void Window::onCursorPos(GLFWwindow* w, double x, double y) {
    Window* self = owner(w);
    if (self && self->sink_) self->sink_->pointerPosition(x, y);
}

void Window::onScroll(GLFWwindow* w, double, double dy) {
    Window* self = owner(w);
    if (self && self->sink_) self->sink_->scroll(dy);
}

void Window::onChar(GLFWwindow* w, unsigned codepoint) {
    Window* self = owner(w);
    if (self && self->sink_) self->sink_->character(codepoint);
}

}  // namespace nw
