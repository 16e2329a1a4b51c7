#include "platform/gl/gl_shaders.hpp"

#include "platform/render_list.hpp"

namespace nw::shaders {

// The line shader spells these out.
static_assert(kLineStyleGroupBits == 12 && kMaxLookByteSources == 16 && kPulsePlanes == 4);
static_assert(static_cast<int>(LineLookDecode::Pulse) == 1);

// Instanced billboards: one instance per sprite, four strip vertices made from gl_VertexID.
// Instances off the camera's layer mask or of the other shape pass are moved outside the clip
// volume, so one buffer serves every camera and both passes without any CPU filtering.
const char* const kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in float a_size;
layout(location = 2) in vec4 a_color;
layout(location = 3) in uint a_layer;
layout(location = 4) in uint a_shape;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform uint u_layerMask;
uniform uint u_shape;
uniform float u_pixelWorld;
uniform float u_ortho;
out vec4 v_color;
out vec2 v_uv;
void main() {
    uint bit = a_layer < 32u ? (1u << a_layer) : 0u;
    v_color = a_color;
    if ((u_layerMask & bit) == 0u || a_shape != u_shape) {
        v_uv = vec2(0.0);
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vec4 centre = u_view * vec4(a_position, 1.0);
    float depth = u_ortho > 0.5 ? 1.0 : max(-centre.z, 0.0);
    // Never smaller than four pixels across, so distant neurons stay visible and pickable.
    float radius = max(0.5 * a_size, 2.0 * u_pixelWorld * depth);
    v_uv = corner;
    gl_Position = u_projection * vec4(centre.xy + corner * radius, centre.z, 1.0);
}
)";

const char* const kSpriteFragment = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform uint u_shape;
out vec4 o_color;
void main() {
    float r = length(v_uv);
    float alpha;
    if (u_shape == 0u) {
        float edge = max(fwidth(r), 1e-4);
        alpha = clamp((1.0 - r) / edge + 0.5, 0.0, 1.0);
        // Round sprites write depth: keep the rim's faint fringe out of the depth buffer.
        if (alpha < 0.5) discard;
    } else {
        alpha = 1.0 - smoothstep(0.35, 1.0, r);
        if (alpha <= 0.0) discard;
    }
    o_color = vec4(v_color.rgb, v_color.a * alpha);
}
)";

// Instanced segments: the quad's sides are pushed apart perpendicular to both the segment and the
// line of sight, so the band always faces the camera.
//
// A line with a look source takes its look from that source's raw bytes, found by the key in its
// look's first word: the decode below is the CPU's pulseLook(), the widths from the same table.
// A key the source has no bytes for draws nothing, as on the CPU.
const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 a_a;
layout(location = 1) in vec3 a_b;
layout(location = 2) in vec4 a_colorA;
layout(location = 3) in vec4 a_colorB;
layout(location = 4) in float a_widthA;
layout(location = 5) in float a_widthB;
layout(location = 6) in uint a_layer;
layout(location = 7) in uint a_lookSource;
layout(location = 8) in uint a_key;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform uint u_layerMask;
uniform float u_pixelWorld;
uniform float u_ortho;
uniform usamplerBuffer u_lookBytes;
uniform uint u_lookDecode[16];
uniform uint u_lookGroups[16];
uniform uint u_lookOffset[16];
uniform float u_pulseWidth[256];
out vec4 v_color;
const uint kGroupBits = 12u;
const uint kGroupSize = 4096u;
const uint kPulse = 1u;
uint lookByte(uint at) {
    return texelFetch(u_lookBytes, int(at)).r;
}
void main() {
    uint bit = a_layer < 32u ? (1u << a_layer) : 0u;
    float t = float(gl_VertexID >> 1);
    vec4 colorA = a_colorA, colorB = a_colorB;
    float widthA = a_widthA, widthB = a_widthB;
    if (a_lookSource != 0u) {
        uint s = min(a_lookSource, 15u);
        uint group = a_key >> kGroupBits;
        colorA = colorB = vec4(0.0);
        widthA = widthB = 0.0;
        if (a_lookSource < 16u && u_lookDecode[s] == kPulse && group < u_lookGroups[s]) {
            uint at = u_lookOffset[s] + group * 4u * kGroupSize + (a_key & (kGroupSize - 1u));
            float alpha = float(lookByte(at + 2u * kGroupSize)) / 255.0;
            colorA = vec4(221.0 / 255.0, 221.0 / 255.0, float(lookByte(at)) / 255.0, alpha);
            colorB = vec4(221.0 / 255.0, 221.0 / 255.0, float(lookByte(at + kGroupSize)) / 255.0,
                          alpha);
            widthA = widthB = u_pulseWidth[lookByte(at + 3u * kGroupSize)];
        }
    }
    v_color = mix(colorA, colorB, t);
    vec3 pa = (u_view * vec4(a_a, 1.0)).xyz;
    vec3 pb = (u_view * vec4(a_b, 1.0)).xyz;
    vec3 dir = pb - pa;
    if ((u_layerMask & bit) == 0u || dot(dir, dir) == 0.0) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    vec3 p = mix(pa, pb, t);
    vec3 toEye = u_ortho > 0.5 ? vec3(0.0, 0.0, 1.0) : -p;
    vec3 across = cross(dir, toEye);
    float len = length(across);
    // Seen end-on the band has no width on screen; any perpendicular keeps the maths finite.
    across = len > 1e-20 ? across / len : normalize(cross(dir, vec3(0.0, 1.0, 0.0)) + 1e-6);
    float side = float(gl_VertexID & 1) * 2.0 - 1.0;
    float depth = u_ortho > 0.5 ? 1.0 : max(-p.z, 0.0);
    float halfWidth = max(0.5 * mix(widthA, widthB, t), 0.5 * u_pixelWorld * depth);
    gl_Position = u_projection * vec4(p + across * (side * halfWidth), 1.0);
}
)";

const char* const kLineFragment = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = v_color;
}
)";

const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_mvp;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

const char* const kMeshFragment = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = v_color;
}
)";

// Volumes get a light from the eye, so a translucent box still shows its faces apart.
const char* const kVolumeVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_mvp;
uniform mat4 u_modelView;
uniform mat3 u_normalMatrix;
out vec3 v_normal;
out vec3 v_viewPosition;
void main() {
    v_normal = u_normalMatrix * a_normal;
    v_viewPosition = (u_modelView * vec4(a_position, 1.0)).xyz;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

const char* const kVolumeFragment = R"(#version 330 core
in vec3 v_normal;
in vec3 v_viewPosition;
uniform vec4 u_color;
uniform float u_lit;
uniform float u_ortho;
out vec4 o_color;
void main() {
    float shade = 1.0;
    if (u_lit > 0.5) {
        vec3 toEye = u_ortho > 0.5 ? vec3(0.0, 0.0, 1.0) : normalize(-v_viewPosition);
        shade = 0.65 + 0.35 * abs(dot(normalize(v_normal), toEye));
    }
    o_color = vec4(u_color.rgb * shade, u_color.a);
}
)";

}  // namespace nw::shaders
