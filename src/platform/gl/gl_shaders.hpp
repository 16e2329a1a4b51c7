#pragma once
// GLSL sources of the renderer's programs (#version 330 core).

namespace nw::shaders {

extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kVolumeVertex;
extern const char* const kVolumeFragment;

}  // namespace nw::shaders
