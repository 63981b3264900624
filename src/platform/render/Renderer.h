#pragma once
// The OpenGL 3.3 renderer of the windowed front-end. It draws the scene through a camera: the
// gathered instances (RenderList.h) batch by batch with one instanced draw call each, lit by one
// directional sun with a shadow map, a sky and ground ambient and a rim light, then billboards
// and particles blended on top. Materials whose Surface moves (water, surf) are animated by the
// scene's game time; they cast no shadow. With samples asked for (SetSamples), edges are smoothed
// by multisampling.
//
// Needs a current OpenGL 3.3 core context with its functions loaded (gl::Load) for its whole
// life; the window owns both.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/RenderList.h"

namespace bh {

class Scene;
class Camera;
class Texture;

struct RenderStats {
    int DrawCalls = 0;         // draw calls this frame (shadow pass included)
    size_t Instances = 0;      // mesh instances gathered
    size_t Drawn = 0;          // of those, inside the camera's view
    size_t ShadowCasters = 0;  // of those, inside the sun's shadow box
    size_t Batches = 0;
    size_t Billboards = 0;
    double CollectSeconds = 0;  // CPU time gathering the scene
    double SubmitSeconds = 0;   // CPU time of the whole Render call (gathering included)
};

struct LightSettings {
    // The way the light travels: down, to the right and away from the game camera, so the faces
    // the player sees are lit and shadows fall behind what casts them.
    Vec3 SunDirection = Vec3{0.4f, -1.0f, 0.35f}.Normalized();
    bh::Color SunColor{1.0f, 0.96f, 0.88f, 1};
    bh::Color SkyColor{0.56f, 0.80f, 0.98f, 1};     // clear colour and the ambient from above
    bh::Color GroundColor{0.62f, 0.60f, 0.56f, 1};  // ambient from below: bright, undersides stay readable
    float ShadowRadius = 28;  // world units around the camera's focus covered by the shadow map
    int ShadowMapSize = 2048;
    float FogStart = 60, FogEnd = 160;
    float Rim = 0.35f;  // strength of the sky-coloured rim on edges that turn away from the eye
};

class Renderer {
  public:
    // Throws std::runtime_error with the compiler's log when a shader does not build.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    LightSettings& Light() { return light_; }
    // Samples per pixel the world is drawn with (0: edges are not multisampled). With samples it
    // is drawn into a multisampled picture of the window's size and resolved into the window;
    // the HUD draws after, into the window, as it was. A count the driver cannot give is lowered
    // to what it can.
    int Samples() const;
    void SetSamples(int samples);
    // Whether OpenGL draws in software (GL_RENDERER names Mesa's llvmpipe or softpipe), where
    // samples cost the processor most of a frame.
    static bool SoftwareRenderer();
    // Where mesh files (MeshRenderer::Mesh) are read from.
    void SetContentFolder(std::filesystem::path folder);
    // False draws every renderer's primitive Shape, mesh files or not (the benchmark compares
    // the two looks in one run). True by default.
    void SetMeshFilesShown(bool shown) {
        meshFilesShown_ = shown;
        collector_.IgnoreMeshFiles(!shown);
    }

    // Draws the scene into the current framebuffer of `width` x `height` pixels. Without a
    // camera it clears to the sky colour.
    RenderStats Render(const Scene& scene, const Camera* camera, int width, int height);
    // The list of the last Render (world labels are drawn by the HUD from it).
    const RenderList& LastList() const { return list_; }

    // The OpenGL name of a picture's texture, uploaded on first use (the HUD draws sprites
    // with it). Pictures are matched by address and weak handle, so one that went away is
    // uploaded afresh rather than shown stale.
    unsigned TextureFor(const Texture& texture);

    struct Impl;

  private:
    struct View;  // the camera's and the sun's projections of one frame
    // The frame's steps, in order (Render).
    View ViewOf(const Camera& camera, int width, int height) const;
    void CullAndUpload(const View& view, RenderStats& stats);
    void ShadowPass(const View& view, RenderStats& stats);
    void MainPass(const Scene& scene, const View& view, unsigned target, int width, int height,
                  RenderStats& stats);
    void BillboardPass(const View& view, RenderStats& stats);

    std::unique_ptr<Impl> impl_;
    LightSettings light_;
    RenderCollector collector_;
    RenderList list_;
    std::vector<RenderInstance> culled_;  // the camera's instances, then the shadow box's
    std::vector<RenderBatch> mainBatches_, shadowBatches_;
    std::vector<RenderInstance> shadowCulled_;
    uint64_t frames_ = 0;
    bool meshFilesShown_ = true;
};

// Reads the current framebuffer's pixels (rows bottom-up, as Texture keeps them).
std::unique_ptr<Texture> ReadFramebuffer(int width, int height);

}  // namespace bh
