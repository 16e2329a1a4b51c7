/*
 * Draws a RenderList through OpenGL, once for each of its cameras, and can read the result back as
 * a PNG. Each frame first brings the GPU copies of the batches up to date, sending just what their
 * upload plans ask for, and then runs the cameras from lowest to highest depth. Within a camera
 * the order is clear, meshes, opaque volumes, sprites, lines, translucent volumes, labels. Labels
 * go to ImGui's draw list, so they appear when ImGui renders, not during the camera pass. Init
 * must succeed before anything is drawn, and the GL context must be current for init, rendering,
 * reading back and shutdown.
 */
#include "platform/gl/gl_renderer.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>
#include <stb/stb_image_write.h>

#include "platform/gl/gl_api.hpp"
#include "platform/gl/gl_program.hpp"
#include "platform/gl/gl_shaders.hpp"
#include "platform/gl/volume_shapes.hpp"

namespace nw {
namespace {

// Items are uploaded as raw memory and the attribute setup in build uses these sizes as strides,
// so a changed struct has to stop the compilation here.
static_assert(sizeof(SpriteItem) == 24, "sprite instance layout changed: update the attributes");
static_assert(sizeof(LineItem) == 28, "line instance layout changed: update the attributes");
static_assert(sizeof(LineLook) == 16, "line look layout changed: update the attributes");
static_assert(sizeof(Rgba8) == 4 && sizeof(Vec3) == 12);

void checkGl([[maybe_unused]] const char* where) {
#ifndef NDEBUG
    // glGetError hands out one recorded error per call, so the loop runs until none is left. With
    // NDEBUG defined the function does nothing and errors stay recorded.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        std::fprintf(stderr, "GL error 0x%04x after %s\n", e, where);
    }
#endif
}

// With a buffer bound, GL takes the pointer argument of the attribute calls as a byte offset into
// that buffer.
const void* offsetPtr(std::size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

// A GPU copy of one RenderBatch.
struct GpuBatch {
    GLuint vao = 0, vbo = 0;
    UploadedState state;
};

struct GpuMesh {
    GLuint vao = 0, positions = 0, colors = 0, indices = 0;
    GLsizei indexCount = 0;
    bool hasColors = false;
};

struct GpuShape {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    GLuint edgeVao = 0, edgeVbo = 0;
    GLsizei edgeCount = 0;
};

// A location of -1 means the program has no such active uniform. GL ignores writes to -1, which
// lets sprites and lines share this struct even if one of them lacks a uniform.
struct CameraUniforms {
    GLint view = -1, projection = -1, layerMask = -1, shape = -1, pixelWorld = -1, ortho = -1;
};

bool isOrtho(const Mat4& projection) {
    // The bottom right element is 1 in a standard orthographic matrix and 0 in a perspective one,
    // so 0.5 separates the two.
    return projection[3][3] > 0.5f;
}

// World size of one framebuffer pixel at view distance 1 (or anywhere, for orthographic views).
float pixelWorld(const Mat4& projection, int viewportHeight) {
    // The view spans 2 units of clip space over the viewport height. An orthographic view 10 units
    // high has scale 0.2, so at 1000 pixels one pixel covers 2 / (0.2 * 1000) = 0.01 units. The
    // absolute value below allows for projections that flip y, and a zero scale or height gives 0
    // instead of a division by zero.
    const float scale = projection[1][1];
    if (scale == 0 || viewportHeight <= 0) return 0;
    return 2.0f / (std::abs(scale) * static_cast<float>(viewportHeight));
}

ImU32 imColor(Rgba8 c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}

}  // namespace

struct GlRenderer::Impl {
    // Set at the end of a successful build. Without it render and readPixels do no work and
    // destroy returns at once, so shutting down twice is allowed.
    bool ready = false;
    GlProgram spriteProgram, lineProgram, meshProgram, volumeProgram;
    CameraUniforms spriteU, lineU;
    GLint meshMvp = -1;
    GLint volMvp = -1, volModelView = -1, volNormal = -1, volColor = -1, volLit = -1, volOrtho = -1;

    GpuBatch sprites, lines;
    GpuBatch spriteColors;           // its buffer only: the sprites' vertex array reads it
    GpuBatch lineLooks, lineLayers;  // their buffers only: the lines' vertex array reads them
    // The style sources' raw bytes, which the line shader reads through a buffer texture.
    GLuint lookBytesBuffer = 0, lookBytesTexture = 0;
    UploadedBytesState lookBytesState;
    std::size_t lookBytesSize = 0;
    std::size_t maxLookBytes = 0;  // texels a buffer texture may have here
    bool toldLookBytesLimit = false;
    GLint lookDecodeU = -1, lookGroupsU = -1, lookOffsetU = -1;
    std::vector<GpuMesh> meshes;
    UploadedState meshState;
    GpuShape box, ball;

    // The framebuffer size of the last frame that was drawn, which readPixels uses as the size of
    // the picture. Both stay 0 until then.
    int lastW = 0, lastH = 0;
    FrameStats stats;

    // Reused every frame so a steady scene allocates nothing.
    std::vector<std::size_t> cameraOrder;
    // View distance and index into the list's volumes, refilled for each camera.
    std::vector<std::pair<float, std::size_t>> translucent;

    bool build(std::string& error);
    void destroy();

    template <class Item>
    void syncBatch(const RenderBatch<Item>& batch, GpuBatch& gpu);
    void syncMeshes(const RenderBatch<MeshItem>& batch);
    void syncLookBytes(const LineLookBytes& bytes);
    void uploadMesh(const MeshItem& item, GpuMesh& gpu);

    void drawCamera(const RenderList& list, const RenderCamera& cam, int fbW, int fbH);
    void drawMeshes(const RenderList& list, const RenderCamera& cam, const Mat4& viewProj);
    void drawVolume(const VolumeItem& v, const RenderCamera& cam, bool translucent);
    void drawLabels(const RenderList& list, const RenderCamera& cam, int fbW, int fbH);
};

namespace {

// Makes two vertex arrays for one shape: indexed triangles with normals for the faces, and plain
// points for the edges. The data is uploaded once, since drawVolume places the shape through its
// matrices.
void createShape(GpuShape& s, const VolumeShapeGeometry& g) {
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glGenBuffers(1, &s.ebo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(VolumeVertex)),
                 g.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(VolumeVertex),
                          offsetPtr(offsetof(VolumeVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(VolumeVertex),
                          offsetPtr(offsetof(VolumeVertex, normal)));
    // The element buffer binding belongs to the vertex array, so it must be made while s.vao is
    // bound; drawVolume then binds the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(g.triangles.size() * sizeof(std::uint32_t)),
                 g.triangles.data(), GL_STATIC_DRAW);
    s.indexCount = static_cast<GLsizei>(g.triangles.size());

    glGenVertexArrays(1, &s.edgeVao);
    glGenBuffers(1, &s.edgeVbo);
    glBindVertexArray(s.edgeVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.edgeVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.edgePoints.size() * sizeof(Vec3)),
                 g.edgePoints.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), offsetPtr(0));
    // Counts points, not segments: GL_LINES takes two points for each edge.
    s.edgeCount = static_cast<GLsizei>(g.edgePoints.size());
    glBindVertexArray(0);
}

// GL skips names that are 0, so this also works on a shape that was never created.
void destroyShape(GpuShape& s) {
    glDeleteVertexArrays(1, &s.vao);
    glDeleteVertexArrays(1, &s.edgeVao);
    glDeleteBuffers(1, &s.vbo);
    glDeleteBuffers(1, &s.ebo);
    glDeleteBuffers(1, &s.edgeVbo);
    s = {};
}

void destroyMesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    const GLuint buffers[3] = {m.positions, m.colors, m.indices};
    glDeleteBuffers(3, buffers);
    m = {};
}

CameraUniforms cameraUniforms(const GlProgram& p) {
    return {p.uniform("u_view"),  p.uniform("u_projection"), p.uniform("u_layerMask"),
            p.uniform("u_shape"), p.uniform("u_pixelWorld"), p.uniform("u_ortho")};
}

// The uniforms go to the program in use, so the caller selects the matching one first. The shape
// uniform is left to the caller, because sprites change it between two draws.
void setCameraUniforms(const CameraUniforms& u, const RenderCamera& cam, int viewportHeight) {
    glUniformMatrix4fv(u.view, 1, GL_FALSE, &cam.view[0][0]);
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, &cam.projection[0][0]);
    glUniform1ui(u.layerMask, cam.layerMask);
    glUniform1f(u.pixelWorld, pixelWorld(cam.projection, viewportHeight));
    glUniform1f(u.ortho, isOrtho(cam.projection) ? 1.0f : 0.0f);
}

}  // namespace

bool GlRenderer::Impl::build(std::string& error) {
    // GL returns null here when no context is current, which makes this the test for one before
    // any object is created.
    const GLubyte* version = glGetString(GL_VERSION);
    if (version == nullptr) {
        error = "no current OpenGL context";
        return false;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Accepts 3.3 and later minors, and any major from 4 up: 3.2 fails, 4.0 passes.
    if (major < 3 || (major == 3 && minor < 3)) {
        error = std::string("OpenGL 3.3 or newer is needed, the context offers ") +
                reinterpret_cast<const char*>(version);
        return false;
    }
    // Stops at the first program that fails, so error describes that one. Programs already built
    // stay until init cleans up.
    if (!spriteProgram.build("sprite", shaders::kSpriteVertex, shaders::kSpriteFragment, error) ||
        !lineProgram.build("line", shaders::kLineVertex, shaders::kLineFragment, error) ||
        !meshProgram.build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error) ||
        !volumeProgram.build("volume", shaders::kVolumeVertex, shaders::kVolumeFragment, error)) {
        return false;
    }
    spriteU = cameraUniforms(spriteProgram);
    lineU = cameraUniforms(lineProgram);
    meshMvp = meshProgram.uniform("u_mvp");
    volMvp = volumeProgram.uniform("u_mvp");
    volModelView = volumeProgram.uniform("u_modelView");
    volNormal = volumeProgram.uniform("u_normalMatrix");
    volColor = volumeProgram.uniform("u_color");
    volLit = volumeProgram.uniform("u_lit");
    volOrtho = volumeProgram.uniform("u_ortho");

    // Sprite instances: the buffers hold SpriteItem and the colours as they are.
    glGenVertexArrays(1, &sprites.vao);
    glGenBuffers(1, &sprites.vbo);
    glBindVertexArray(sprites.vao);
    glBindBuffer(GL_ARRAY_BUFFER, sprites.vbo);
    constexpr GLsizei ss = sizeof(SpriteItem);
    // Each attribute call records the buffer bound at that moment. One vertex array can therefore
    // read several buffers, and glBufferData may later replace a store without this setup being
    // repeated, as the buffer name stays the same.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ss, offsetPtr(offsetof(SpriteItem, position)));
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, ss, offsetPtr(offsetof(SpriteItem, size)));
    glVertexAttribIPointer(3, 1, GL_UNSIGNED_INT, ss, offsetPtr(offsetof(SpriteItem, layer)));
    glVertexAttribIPointer(4, 1, GL_UNSIGNED_BYTE, ss, offsetPtr(offsetof(SpriteItem, shape)));
    glGenBuffers(1, &spriteColors.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, spriteColors.vbo);
    // Normalised, so a byte of 255 reaches the shader as 1.0 and 0 as 0.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Rgba8), offsetPtr(0));
    for (GLuint a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        // A divisor of 1 moves to the next item once per instance, so all four vertices of a quad
        // see the same sprite.
        glVertexAttribDivisor(a, 1);
    }

    glGenVertexArrays(1, &lines.vao);
    glGenBuffers(1, &lines.vbo);
    glBindVertexArray(lines.vao);
    // The lines' nine attributes come from three buffers: ends and look source, looks, and layers.
    // Each can be uploaded alone, so a change of looks need not resend the positions.
    glBindBuffer(GL_ARRAY_BUFFER, lines.vbo);
    constexpr GLsizei ls = sizeof(LineItem);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ls, offsetPtr(offsetof(LineItem, a)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, ls, offsetPtr(offsetof(LineItem, b)));
    glVertexAttribIPointer(7, 1, GL_UNSIGNED_BYTE, ls, offsetPtr(offsetof(LineItem, lookSource)));
    glGenBuffers(1, &lineLooks.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, lineLooks.vbo);
    constexpr GLsizei lk = sizeof(LineLook);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, lk,
                          offsetPtr(offsetof(LineLook, colorA)));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, lk,
                          offsetPtr(offsetof(LineLook, colorB)));
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, lk, offsetPtr(offsetof(LineLook, widthA)));
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, lk, offsetPtr(offsetof(LineLook, widthB)));
    // The same first word, as the key of a line whose look a source's bytes give.
    glVertexAttribIPointer(8, 1, GL_UNSIGNED_INT, lk, offsetPtr(offsetof(LineLook, colorA)));
    glGenBuffers(1, &lineLayers.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, lineLayers.vbo);
    // One byte per line, packed without gaps, hence the stride of 1.
    glVertexAttribIPointer(6, 1, GL_UNSIGNED_BYTE, 1, offsetPtr(0));
    for (GLuint a = 0; a < 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);

    // One byte per texel; never empty, so the texture always has a store to point at.
    glGenBuffers(1, &lookBytesBuffer);
    glBindBuffer(GL_TEXTURE_BUFFER, lookBytesBuffer);
    glBufferData(GL_TEXTURE_BUFFER, 1, nullptr, GL_DYNAMIC_DRAW);
    glGenTextures(1, &lookBytesTexture);
    glBindTexture(GL_TEXTURE_BUFFER, lookBytesTexture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_R8UI, lookBytesBuffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    GLint maxTexels = 0;
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &maxTexels);
    maxLookBytes = static_cast<std::size_t>(std::max(maxTexels, 0));
    glUseProgram(lineProgram.id());
    // The sampler reads texture unit 0, the unit on which drawCamera binds the look bytes. Uniform
    // values stay with the program, so this and the pulse widths are set once.
    glUniform1i(lineProgram.uniform("u_lookBytes"), 0);
    glUniform1fv(lineProgram.uniform("u_pulseWidth"), 256, kPulseWidths.width);
    lookDecodeU = lineProgram.uniform("u_lookDecode");
    lookGroupsU = lineProgram.uniform("u_lookGroups");
    lookOffsetU = lineProgram.uniform("u_lookOffset");
    glUseProgram(0);

    createShape(box, unitBoxGeometry());
    createShape(ball, unitBallGeometry());
    checkGl("renderer init");
    ready = true;
    return true;
}

// Returns everything to its initial state, so that build can run again. Clearing the uploaded
// states along with the buffers matters: a state that survived would describe contents the new
// buffers do not have.
void GlRenderer::Impl::destroy() {
    if (!ready) return;
    spriteProgram.destroy();
    lineProgram.destroy();
    meshProgram.destroy();
    volumeProgram.destroy();
    for (GpuBatch* b : {&sprites, &spriteColors, &lines, &lineLooks, &lineLayers}) {
        // Only the sprite and line batches own a vertex array; the other three hold just a buffer.
        if (b->vao) glDeleteVertexArrays(1, &b->vao);
        glDeleteBuffers(1, &b->vbo);
        *b = {};
    }
    glDeleteTextures(1, &lookBytesTexture);
    glDeleteBuffers(1, &lookBytesBuffer);
    lookBytesTexture = lookBytesBuffer = 0;
    lookBytesState = {};
    lookBytesSize = 0;
    for (GpuMesh& m : meshes)
        destroyMesh(m);
    meshes.clear();
    meshState = {};
    destroyShape(box);
    destroyShape(ball);
    ready = false;
}

// Brings one instance buffer up to date with its batch. The plan comes from comparing the batch
// with the state saved at the last upload, and leads to no work, a whole new store, a list of
// spans or a single range.
template <class Item>
void GlRenderer::Impl::syncBatch(const RenderBatch<Item>& batch, GpuBatch& gpu) {
    const UploadPlan plan = batch.planUpload(gpu.state);
    if (plan.kind == UploadPlan::Kind::None) return;
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    if (plan.kind == UploadPlan::Kind::All) {
        // A fresh store each time lets the driver keep drawing from the old one meanwhile.
        const std::size_t bytes = batch.items.size() * sizeof(Item);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), batch.items.data(),
                     GL_DYNAMIC_DRAW);
        stats.uploadedBytes += bytes;
    } else {
        // Turns item numbers into bytes: 3 sprites from number 10 on are 72 bytes at offset 240.
        // The store must already be large enough, since glBufferSubData cannot grow it.
        const auto send = [&](std::size_t first, std::size_t count) {
            const std::size_t bytes = count * sizeof(Item);
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(Item)),
                            static_cast<GLsizeiptr>(bytes), batch.items.data() + first);
            stats.uploadedBytes += bytes;
        };
        if (plan.kind == UploadPlan::Kind::Spans) {
            // Spans are half open, so one from 10 to 13 holds 3 items.
            for (const ItemSpan& span : batch.changedSpans())
                send(span.first, span.end - span.first);
        } else {
            send(plan.first, plan.count);
        }
    }
    // Saved only after the data was sent, as the next plan is measured against it.
    gpu.state = batch.uploadedNow();
    checkGl("instance upload");
}

// Keeps the line shader's byte buffer in step with the style sources. A full refresh also resends
// the table of how to read each source, while a partial one sends changed bytes alone.
void GlRenderer::Impl::syncLookBytes(const LineLookBytes& bytes) {
    const bool all = bytes.needsAll(lookBytesState);
    if (!all && bytes.uploadedNow().revision == lookBytesState.revision) return;
    glBindBuffer(GL_TEXTURE_BUFFER, lookBytesBuffer);
    // The store is made anew only when its size changes. A full refresh of equal size writes over
    // the existing one.
    if (all && bytes.size() != lookBytesSize) {
        lookBytesSize = bytes.size();
        // Desktop drivers allow a hundred million texels or more, some thirty million synapses;
        // past that the shader reads nothing and those lines are not drawn.
        if (lookBytesSize > maxLookBytes && !toldLookBytesLimit) {
            std::fprintf(stderr,
                         "neuroweave: %zu bytes of line looks exceed the %zu this GPU reads "
                         "from a buffer texture: the lines past them are not drawn\n",
                         lookBytesSize, maxLookBytes);
            toldLookBytesLimit = true;
        }
        // Allocates without filling; the copy loop below supplies the contents. The minimum of 1
        // keeps a store behind the texture even when there are no bytes.
        glBufferData(GL_TEXTURE_BUFFER,
                     static_cast<GLsizeiptr>(std::max<std::size_t>(1, lookBytesSize)), nullptr,
                     GL_DYNAMIC_DRAW);
        glBindTexture(GL_TEXTURE_BUFFER, lookBytesTexture);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_R8UI, lookBytesBuffer);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
    }
    // From where the sources keep them: the list holds no copy.
    bytes.forEachChange(lookBytesState,
                        [&](std::size_t offset, std::size_t size, const std::uint8_t* from) {
                            glBufferSubData(GL_TEXTURE_BUFFER, static_cast<GLintptr>(offset),
                                            static_cast<GLsizeiptr>(size), from);
                            stats.uploadedBytes += size;
                        });
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    if (all) {
        // Where each source's bytes start and how to read them, for the shader.
        GLuint decode[kMaxLookByteSources], groups[kMaxLookByteSources],
            offset[kMaxLookByteSources];
        // Covers every possible source id, not only those in use, because the three uniform arrays
        // are sent at full length.
        for (std::uint32_t id = 0; id < kMaxLookByteSources; ++id) {
            const LineLookBytes::Source& s = bytes.source(static_cast<std::uint8_t>(id));
            decode[id] = static_cast<GLuint>(s.decode);
            groups[id] = s.groups;
            offset[id] = static_cast<GLuint>(s.offset);
        }
        glUseProgram(lineProgram.id());
        glUniform1uiv(lookDecodeU, kMaxLookByteSources, decode);
        glUniform1uiv(lookGroupsU, kMaxLookByteSources, groups);
        glUniform1uiv(lookOffsetU, kMaxLookByteSources, offset);
        glUseProgram(0);
    }
    // Must come after forEachChange, which needs the old state to tell what has changed.
    lookBytesState = bytes.uploadedNow();
    checkGl("look bytes upload");
}

// Checks a mesh and copies it into its GPU buffers, making those on first use. A mesh that fails
// the checks or has no indices gets an index count of 0, which drawMeshes takes as a sign to skip
// it; its old buffers are kept but not read.
void GlRenderer::Impl::uploadMesh(const MeshItem& item, GpuMesh& gpu) {
    if (gpu.vao == 0) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.positions);
        glGenBuffers(1, &gpu.colors);
        glGenBuffers(1, &gpu.indices);
    }
    const std::size_t vertexCount = item.positions.size();
    gpu.hasColors = !item.colors.empty() && item.colors.size() == vertexCount;
    // An index past the vertices would read outside the buffer: such a mesh is not drawn.
    const bool indicesValid =
        item.indices.size() % 3 == 0 &&
        std::all_of(item.indices.begin(), item.indices.end(),
                    [vertexCount](std::uint32_t i) { return i < vertexCount; });
    // Having no colours is fine, but a wrong number is not: 8 vertices with 5 colours leave the
    // mesh undrawn.
    const bool colorsValid = item.colors.empty() || item.colors.size() == vertexCount;
    gpu.indexCount = indicesValid && colorsValid ? static_cast<GLsizei>(item.indices.size()) : 0;
    if (gpu.indexCount == 0) return;

    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.positions);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(Vec3)),
                 item.positions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), offsetPtr(0));
    stats.uploadedBytes += vertexCount * sizeof(Vec3);
    if (gpu.hasColors) {
        glBindBuffer(GL_ARRAY_BUFFER, gpu.colors);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(Rgba8)),
                     item.colors.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Rgba8), offsetPtr(0));
        stats.uploadedBytes += vertexCount * sizeof(Rgba8);
    } else {
        // The vertex array may still have this attribute enabled from an earlier upload with
        // colours. Disabled, it takes the constant white that drawMeshes sets.
        glDisableVertexAttribArray(1);
    }
    // Recorded in the bound vertex array, so this has to happen before that is unbound below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(item.indices.size() * sizeof(std::uint32_t)),
                 item.indices.data(), GL_STATIC_DRAW);
    stats.uploadedBytes += item.indices.size() * sizeof(std::uint32_t);
    glBindVertexArray(0);
}

// Keeps one GpuMesh for each mesh of the list, at the same index. Only a full upload changes how
// many there are.
void GlRenderer::Impl::syncMeshes(const RenderBatch<MeshItem>& batch) {
    const UploadPlan plan = batch.planUpload(meshState);
    if (plan.kind == UploadPlan::Kind::None) return;
    std::size_t first = plan.first, end = plan.first + plan.count;
    if (plan.kind == UploadPlan::Kind::All) {
        while (meshes.size() > batch.items.size()) {
            // GpuMesh has no destructor, so shrinking the vector alone would leak its GL objects.
            // They are freed first.
            destroyMesh(meshes.back());
            meshes.pop_back();
        }
        // Added entries start with a vertex array of 0, which tells uploadMesh to create their
        // objects.
        meshes.resize(batch.items.size());
        first = 0;
        end = batch.items.size();
    }
    for (std::size_t i = first; i < end; ++i)
        uploadMesh(batch.items[i], meshes[i]);
    meshState = batch.uploadedNow();
    checkGl("mesh upload");
}

void GlRenderer::Impl::drawMeshes(const RenderList& list, const RenderCamera& cam,
                                  const Mat4& viewProj) {
    glUseProgram(meshProgram.id());
    // Both sides of a mesh's triangles are drawn, whatever their winding.
    glDisable(GL_CULL_FACE);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        // Pairs list items and GPU copies by index, so syncMeshes must have run for this same list
        // beforehand.
        const MeshItem& item = list.meshes.items[i];
        const GpuMesh& gpu = meshes[i];
        if (gpu.indexCount == 0 || !layerVisible(cam.layerMask, item.layer)) continue;
        const Mat4 mvp = viewProj * item.model;
        glUniformMatrix4fv(meshMvp, 1, GL_FALSE, &mvp[0][0]);
        // The constant value of a disabled attribute belongs to the context, not to the vertex
        // array, so it is set again before each mesh without colours.
        if (!gpu.hasColors) glVertexAttrib4f(1, 1, 1, 1, 1);
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
}

// Draws one volume's faces and, if asked for, its edges. It sets program, matrices and winding
// itself, while depth writing is left to the caller, which turns it off for translucent volumes.
void GlRenderer::Impl::drawVolume(const VolumeItem& v, const RenderCamera& cam, bool translucent) {
    const Mat4 modelView = cam.view * v.model;
    const glm::mat3 linear(modelView);
    const float det = glm::determinant(linear);
    // A zero determinant also means the matrix has no inverse, and the normal matrix below needs
    // one.
    if (det == 0 || !std::isfinite(det)) return;  // flattened to nothing
    // Keeps normals perpendicular to the surface under uneven scaling. With a scale of 2 along x,
    // the normal (1, 1, 0) becomes (0.5, 1, 0), whereas the model matrix itself would tilt it to
    // (2, 1, 0).
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    const Mat4 mvp = cam.projection * modelView;
    glUseProgram(volumeProgram.id());
    glUniformMatrix4fv(volMvp, 1, GL_FALSE, &mvp[0][0]);
    glUniformMatrix4fv(volModelView, 1, GL_FALSE, &modelView[0][0]);
    glUniformMatrix3fv(volNormal, 1, GL_FALSE, &normalMatrix[0][0]);
    glUniform4f(volColor, v.color.r, v.color.g, v.color.b, v.color.a);
    glUniform1f(volLit, 1.0f);
    glUniform1f(volOrtho, isOrtho(cam.projection) ? 1.0f : 0.0f);

    // The shapes wind counter-clockwise seen from outside; a mirroring view, model or projection
    // flips that on screen. A standard GL projection has a negative determinant.
    glFrontFace(glm::determinant(mvp) < 0 ? GL_CCW : GL_CW);
    const GpuShape& shape = v.shape == VolumeShape::Ball ? ball : box;
    // A fully transparent volume skips its faces but still reaches the edges below, which gives a
    // plain wireframe.
    if (v.color.a > 0.0f) {
        glBindVertexArray(shape.vao);
        glEnable(GL_CULL_FACE);
        if (translucent) {
            // Inner faces first, then the outer ones over them.
            glCullFace(GL_FRONT);
            glDrawElements(GL_TRIANGLES, shape.indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
        }
        glCullFace(GL_BACK);
        glDrawElements(GL_TRIANGLES, shape.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        glDisable(GL_CULL_FACE);
    }

    if (v.edges) {
        glUniform4f(volColor, v.edgeColor.r, v.edgeColor.g, v.edgeColor.b, v.edgeColor.a);
        // Edge points carry no normals, so lighting is switched off for them. The matrices set
        // above still apply.
        glUniform1f(volLit, 0.0f);
        glBindVertexArray(shape.edgeVao);
        glDrawArrays(GL_LINES, 0, shape.edgeCount);
        ++stats.drawCalls;
    }
}

// Queues the visible labels as text for ImGui. Their position comes from this camera, but they
// take no part in the depth test and so are not hidden by objects in front of them.
void GlRenderer::Impl::drawLabels(const RenderList& list, const RenderCamera& cam, int fbW,
                                  int fbH) {
    if (list.labels.empty()) return;
    ImGuiContext* context = ImGui::GetCurrentContext();
    // The background list can be filled only between ImGui's NewFrame and the end of its frame.
    // Outside that span, or without a context, labels are left out.
    if (context == nullptr || !context->WithinFrameScope) return;
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    ImFont* font = ImGui::GetFont();
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    // A scale that is missing or not positive counts as 1, which also avoids dividing by zero.
    const float sx = scale.x > 0 ? scale.x : 1.0f, sy = scale.y > 0 ? scale.y : 1.0f;
    for (const LabelItem& label : list.labels) {
        if (label.text.empty() || !layerVisible(cam.layerMask, label.layer)) continue;
        Vec2 anchor;
        if (!projectToPixels(cam, label.position, fbW, fbH, anchor)) continue;
        // ImGui works in window coordinates, which differ from pixels on scaled displays.
        const float size = label.pixelSize / sy;
        const char* begin = label.text.c_str();
        const char* end = begin + label.text.size();
        const ImVec2 box = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
        // The pivot is a fraction of the text box. With a display scale of 2, an anchor at pixel
        // 800 lies at window position 400; a text 60 wide with pivot 0.5 then starts at 370,
        // centred on its anchor.
        const ImVec2 at(anchor.x / sx - label.pivot.x * box.x,
                        anchor.y / sy - label.pivot.y * box.y);
        draw->AddText(font, size, at, imColor(label.color), begin, end);
        ++stats.labelsDrawn;
    }
}

// Draws the list as one camera sees it, solid things first, so that the blended volumes at the end
// have the depth and colours behind them in place. GPU copies must already be up to date.
void GlRenderer::Impl::drawCamera(const RenderList& list, const RenderCamera& cam, int fbW,
                                  int fbH) {
    const PixelRect r = viewportPixels(cam.viewport, fbW, fbH);
    if (r.width <= 0 || r.height <= 0) return;
    glViewport(r.x, r.y, r.width, r.height);
    if (cam.clear != ClearMode::None) {
        // glClear ignores the viewport; the scissor keeps it inside this camera's rectangle.
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x, r.y, r.width, r.height);
        // glClear obeys the depth mask, so with writing off the depth buffer would keep its old
        // values.
        glDepthMask(GL_TRUE);
        GLbitfield bits = GL_DEPTH_BUFFER_BIT;
        // Otherwise only depth is cleared: the picture of earlier cameras stays, and this camera
        // draws over it.
        if (cam.clear == ClearMode::ColorAndDepth) {
            glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, cam.clearColor.a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        glClear(bits);
        glDisable(GL_SCISSOR_TEST);
    }
    const Mat4 viewProj = cam.projection * cam.view;

    // Needed again here, because a camera that clears nothing skips the block above.
    glDepthMask(GL_TRUE);
    drawMeshes(list, cam, viewProj);
    for (const VolumeItem& v : list.volumes) {
        if (v.color.a >= 1.0f && layerVisible(cam.layerMask, v.layer)) drawVolume(v, cam, false);
    }

    // A sprite without a colour (a list filled by hand, short of them) is not drawn.
    const std::size_t spriteCount =
        std::min(list.sprites.items.size(), list.spriteColors.items.size());
    if (spriteCount > 0) {
        glUseProgram(spriteProgram.id());
        setCameraUniforms(spriteU, cam, r.height);
        glBindVertexArray(sprites.vao);
        const auto count = static_cast<GLsizei>(spriteCount);
        glUniform1ui(spriteU.shape, static_cast<GLuint>(SpriteShape::Round));
        // Four vertices make one quad for each sprite. This pass writes depth, so round sprites
        // hide what lies behind them.
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
        // Soft discs are tested against depth but do not write it, so overlapping ones blend
        // instead of cutting each other off. The same instances are submitted again, with only the
        // shape uniform changed.
        glDepthMask(GL_FALSE);
        glUniform1ui(spriteU.shape, static_cast<GLuint>(SpriteShape::SoftDisc));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
        glDepthMask(GL_TRUE);
        stats.drawCalls += 2;
    }
    // A line without a look or a layer (a list filled by hand, short of them) is not drawn.
    const std::size_t lineCount = std::min(
        {list.lines.items.size(), list.lineLooks.items.size(), list.lineLayers.items.size()});
    if (lineCount > 0) {
        glUseProgram(lineProgram.id());
        setCameraUniforms(lineU, cam, r.height);
        // Unit 0 is the one the sampler was given in build.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_BUFFER, lookBytesTexture);
        glBindVertexArray(lines.vao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(lineCount));
        ++stats.drawCalls;
    }

    translucent.clear();
    const bool ortho = isOrtho(cam.projection);
    for (std::size_t i = 0; i < list.volumes.size(); ++i) {
        const VolumeItem& v = list.volumes[i];
        if (v.color.a >= 1.0f || !layerVisible(cam.layerMask, v.layer)) continue;
        // The volume's own origin in view space, where the eye sits at zero and looks along
        // negative z.
        const Vec3 centre(cam.view * v.model * Vec4(0, 0, 0, 1));
        // In perspective the distance from the eye counts: a centre at (3, 0, -4) gives 5.
        // Parallel rays have no common eye point, so an orthographic view uses the depth alone,
        // which is 4 here.
        translucent.emplace_back(ortho ? -centre.z : glm::length(centre), i);
    }
    if (!translucent.empty()) {
        // Farthest first, since blending needs whatever lies behind to be drawn already. Volumes
        // are ordered by their centres, not face by face.
        std::sort(translucent.begin(), translucent.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        // Translucent volumes are still hidden by solid things in front, but leave no depth of
        // their own that could hide another volume.
        glDepthMask(GL_FALSE);
        for (const auto& [distance, i] : translucent)
            drawVolume(list.volumes[i], cam, true);
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(0);
    checkGl("camera pass");

    drawLabels(list, cam, fbW, fbH);
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

// Deletes GL objects, so the context has to outlive the renderer or shutdown must be called
// earlier.
GlRenderer::~GlRenderer() {
    shutdown();
}

// May be called again on a working renderer: the old objects go first, and a failure leaves it
// uninitialised.
bool GlRenderer::init(std::string& error) {
    impl_->destroy();
    if (impl_->build(error)) return true;
    // Free whatever the failed build made; the programs clean up after themselves.
    impl_->ready = true;
    impl_->destroy();
    return false;
}

void GlRenderer::shutdown() {
    impl_->destroy();
}

bool GlRenderer::initialized() const {
    return impl_->ready;
}

const GlRenderer::FrameStats& GlRenderer::lastFrameStats() const {
    return impl_->stats;
}

// Uploads come before the first camera, so all cameras draw from the same data. The GL state the
// passes rely on is set here each frame instead of being assumed from the last one.
void GlRenderer::render(const RenderList& list, int framebufferW, int framebufferH) {
    Impl& m = *impl_;
    // Reset before the check below, so a skipped frame reports zeros and not the figures of the
    // one before.
    m.stats = {};
    if (!m.ready || framebufferW <= 0 || framebufferH <= 0) return;
    m.lastW = framebufferW;
    m.lastH = framebufferH;

    m.syncBatch(list.sprites, m.sprites);
    m.syncBatch(list.spriteColors, m.spriteColors);
    m.syncBatch(list.lines, m.lines);
    m.syncBatch(list.lineLooks, m.lineLooks);
    m.syncBatch(list.lineLayers, m.lineLayers);
    m.syncLookBytes(list.lookBytes);
    m.syncMeshes(list.meshes);

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha accumulates as coverage, so the framebuffer's alpha stays meaningful for captures.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    m.cameraOrder.resize(list.cameras.size());
    std::iota(m.cameraOrder.begin(), m.cameraOrder.end(), std::size_t{0});
    // Sorts indices, as the list is const. The stable sort keeps cameras of equal depth in list
    // order, so which one draws on top does not change from frame to frame.
    std::stable_sort(m.cameraOrder.begin(), m.cameraOrder.end(), [&](std::size_t a, std::size_t b) {
        return list.cameras[a].depth < list.cameras[b].depth;
    });
    for (std::size_t i : m.cameraOrder)
        m.drawCamera(list, list.cameras[i], framebufferW, framebufferH);

    glViewport(0, 0, framebufferW, framebufferH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(0);
    checkGl("render");
}

// Copies the last drawn frame with its top row first. It reads the back buffer, whose contents are
// undefined after a buffer swap, so it belongs between render and the swap.
bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) {
    const Impl& m = *impl_;
    if (!m.ready || m.lastW <= 0 || m.lastH <= 0) return false;
    w = m.lastW;
    h = m.lastH;
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must follow each other without padding. An alignment of 8, for example, would stretch a
    // row of 3 pixels from 12 to 16 bytes and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Drops errors recorded earlier, so that the check after glReadPixels reports on that call
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(bottomUp.size());
    for (int y = 0; y < h; ++y) {
        // GL delivers the bottom row first. For a height of 3, output row 0 comes from row 2 and
        // output row 2 from row 0.
        const std::uint8_t* src = bottomUp.data() + static_cast<std::size_t>(h - 1 - y) * row;
        std::copy(src, src + row, rgba.data() + static_cast<std::size_t>(y) * row);
    }
    // The window's alpha channel says nothing about the picture; a screenshot is opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

// Encodes the picture in memory before touching the disk, so a failed read or encoding creates no
// file.
bool GlRenderer::writePng(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) {
        error = "nothing rendered yet to write to " + path;
        return false;
    }
    std::vector<std::uint8_t> png;
    // The encoder hands over its output through this callback, which appends each piece. It
    // captures nothing, as it must convert to a plain function pointer; the vector arrives through
    // context.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4) == 0) {
        error = "cannot encode the screenshot for " + path;
        return false;
    }
    // Written beside the target and renamed, so a failed write never leaves half an image.
    const std::string temp = path + ".part";
    {
        // Streams need not set errno. Clearing it keeps an older error out of the message, and a
        // value still 0 leads to the general wording.
        errno = 0;
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        // Closed before the test, because buffered data may be written only now and a full disk
        // would show up here.
        out.close();
        if (!out) {
            // Saved at once, since std::remove may overwrite errno.
            const int err = errno;
            std::remove(temp.c_str());
            error =
                "cannot write " + path + ": " + (err != 0 ? std::strerror(err) : "write failed");
            return false;
        }
    }
    // The temporary file lies in the target's folder, so the rename stays on one file system and
    // replaces an existing picture in a single step.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        error = "cannot write " + path + ": " + std::strerror(err);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace nw
