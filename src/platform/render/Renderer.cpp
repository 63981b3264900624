/*
 * Draws a scene with OpenGL 3.3 in a fixed chain of steps. Render gathers a RenderList, derives
 * the camera's and the sun's matrices, culls for both and uploads the survivors in one instance
 * buffer; the shadow pass then fills a depth map that the mesh pass samples, and billboards
 * follow. With multisampling on, the picture is drawn off-screen and resolved into the window at
 * the end. Impl owns the OpenGL objects and the caches of mesh files and textures, so an OpenGL
 * context must be current from construction to destruction. Passes rely on state left by the one
 * before, so their order matters.
 */
#include "platform/render/Renderer.h"

// Sections: shaders | GL helpers | meshes and textures | passes | frame

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Gl.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace bh {

using namespace gl;

namespace {

// ============================== shaders ==============================

// Instance attributes: the model matrix in four columns (3..6) and the colour (7). The mesh's own
// vertex colour (8) multiplies the instance's.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 aTint;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform int uSurface;
uniform float uTime;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
out vec3 vWorld;
// The sea's swell: a few long sines across the world, so neighbouring water pieces agree.
float Swell(vec2 p, float t) {
    return 0.10 * sin(p.x * 0.35 + t * 1.1) + 0.07 * sin(p.y * 0.42 - t * 0.9) +
           0.05 * sin((p.x + p.y) * 0.6 + t * 1.7);
}
void main() {
    mat4 M = mat4(iM0, iM1, iM2, iM3);
    vec4 w = M * vec4(aPos, 1.0);
    mat3 m3 = mat3(M);
    // Inverse transpose of rotation * scale without shear: divide by the squared column lengths.
    vec3 inv = vec3(1.0 / max(dot(m3[0], m3[0]), 1e-12), 1.0 / max(dot(m3[1], m3[1]), 1e-12),
                    1.0 / max(dot(m3[2], m3[2]), 1e-12));
    vNormal = m3 * (aNormal * inv);
    if (uSurface == 1 && aNormal.y > 0.5) w.y += Swell(w.xz, uTime);
    if (uSurface == 2) w.y += Swell(w.xz, uTime);  // rides the swell, just above the sea
    vUv = aUv;
    vColor = iColor * aTint;
    vLight = uLightViewProj * w;
    vWorld = w.xyz;
    gl_Position = uViewProj * w;
}
)";

// uSurface picks the branch: 1 is water, 2 is surf, and the rest falls through to ordinary
// lighting. Shadow returns 1 for lit, averages four lookups and treats points outside the map as
// lit; its bias grows from 0.0015 facing the sun to 0.0055 at a grazing angle. Back faces flip
// their normal, which depends on the winding MainPass sets. Fog runs from 0 at uFog.x to 1 at
// uFog.y but is mixed in at 0.85 at most, so distant things keep a trace of their colour.
const char* kMeshFs = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
in vec3 vWorld;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadow;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
uniform vec2 uFog;
uniform float uShadowTexel;
uniform int uSurface;
uniform float uTime;
uniform float uRim;
out vec4 fragColor;
float Shadow(vec3 n) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, uToSun), 0.0, 1.0);
    float bias = 0.0015 + 0.004 * slope;
    float sum = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            sum += texture(uShadow, vec3(p.xy + vec2(x, y) * uShadowTexel * 0.75, p.z - bias));
    return sum * 0.25;
}
// Small ripples over the swell: the slope of a few short sines, turned into a normal.
vec3 Ripples(vec2 p, float t) {
    vec2 d = vec2(0.0);
    d += 0.16 * vec2(cos(p.x * 0.9 + t * 1.6), 0.0);
    d += 0.12 * vec2(0.0, cos(p.y * 1.1 - t * 1.3));
    d += 0.10 * vec2(1.0, 1.0) * cos((p.x + p.y) * 1.7 + t * 2.3);
    d += 0.06 * vec2(1.0, -1.0) * cos((p.x - p.y) * 2.9 - t * 2.9);
    return normalize(vec3(-d.x, 1.0, -d.y));
}
void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uEye - vWorld);
    float d = length(uEye - vWorld);
    float fog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    if (uSurface == 1) {
        // Water: rippled, darker where one looks down into it, the sky in it at a glance, and
        // the sun glinting on the ripples.
        vec3 w = Ripples(vWorld.xz, uTime);
        float facing = clamp(dot(w, v), 0.0, 1.0);
        float fresnel = pow(1.0 - facing, 4.0);
        float lit = Shadow(vec3(0.0, 1.0, 0.0));
        vec3 deep = base.rgb * (0.55 + 0.35 * lit);
        vec3 color = mix(deep, uSky, 0.15 + 0.5 * fresnel);
        float glint = pow(max(dot(reflect(-uToSun, w), v), 0.0), 60.0) * lit;
        float sparkle = smoothstep(0.55, 1.0, sin(vWorld.x * 1.3 + uTime * 1.9) * sin(vWorld.z * 1.1 - uTime * 1.4));
        color += uSunColor * (glint * 0.6 + sparkle * 0.06);
        fragColor = vec4(mix(color, uSky, fog * 0.85), base.a);
        return;
    }
    if (uSurface == 2) {
        // Surf: bands of foam that run outward across the ring (v across it, 0 at the shore)
        // and fade as they go.
        float band = fract(vUv.y * 1.5 - uTime * 0.35);
        float foam = smoothstep(0.0, 0.15, band) * (1.0 - smoothstep(0.35, 0.6, band));
        float edge = 1.0 - smoothstep(0.0, 0.25, vUv.y);
        float a = base.a * clamp(max(foam * (1.0 - vUv.y), edge), 0.0, 1.0);
        vec3 color = base.rgb * (0.8 + 0.2 * Shadow(vec3(0.0, 1.0, 0.0)));
        fragColor = vec4(mix(color, uSky, fog * 0.85), a);
        return;
    }
    float ndl = max(dot(n, uToSun), 0.0);
    float lit = ndl > 0.0 ? Shadow(n) * ndl : 0.0;
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 color = base.rgb * (ambient * 0.62 + uSunColor * lit * 0.72);
    // A little sheen keeps flat tops readable from the steep game camera.
    float spec = pow(max(dot(reflect(-uToSun, n), v), 0.0), 24.0) * 0.12 * lit;
    color += uSunColor * spec;
    // A rim of sky light where a surface turns away from the eye lifts figures off the ground.
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * uRim * (0.4 + 0.6 * max(n.y, 0.0) + 0.3);
    color += uSky * rim;
    color = mix(color, uSky, fog * 0.85);
    fragColor = vec4(color, base.a);
}
)";

// Takes its position and matrix from the same locations as the mesh shader, so one vertex array
// serves both passes. It leaves out the swell, which is consistent because CullInstances keeps
// moving surfaces out of the shadow batches.
const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

// The shadow framebuffer has no colour attachment; the depth written by the fixed pipeline is the
// whole result.
const char* kShadowFs = R"(#version 330 core
void main() {}
)";

// Billboards: a quad corner (location 0) spread along the camera's right and up axes.
const char* kBillboardVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iPosSize;
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 w = iPosSize.xyz + (uRight * aPos.x + uUp * aPos.y) * iPosSize.w;
    vCorner = aPos.xy * 2.0;
    vColor = iColor;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// vCorner runs from -1 to 1, so r is 1 at the middle of each side and about 1.41 in the corners,
// which are discarded. The disc is solid up to 0.6 and fades out by 1, while its brightness falls
// from 1.1 at the centre to 0.8 at the edge.
const char* kBillboardFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = 1.0 - smoothstep(0.6, 1.0, r);
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb * (1.1 - 0.3 * r), vColor.a * a);
}
)";

// ============================== GL helpers ==============================

GLuint Compile(GLenum kind, const char* source, const char* name) {
    GLuint s = CreateShader(kind);
    ShaderSource(s, 1, &source, nullptr);
    CompileShader(s);
    GLint ok = 0;
    GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log has to be read before the shader is deleted, since it goes with it. Messages
        // longer than 2047 characters are cut.
        char log[2048] = {};
        GetShaderInfoLog(s, sizeof log, nullptr, log);
        DeleteShader(s);
        throw std::runtime_error(std::string("shader ") + name + " does not compile: " + log);
    }
    return s;
}

// Throws with the driver's log when a stage does not compile or the program does not link;
// otherwise the caller owns the returned program.
GLuint Link(const char* vs, const char* fs, const char* name) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, name);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, name);
    GLuint p = CreateProgram();
    AttachShader(p, v);
    AttachShader(p, f);
    LinkProgram(p);
    // A shader still attached is only marked for deletion and goes away with the program, so the
    // program is then the one name left to look after.
    DeleteShader(v);
    DeleteShader(f);
    GLint ok = 0;
    GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        GetProgramInfoLog(p, sizeof log, nullptr, log);
        DeleteProgram(p);
        throw std::runtime_error(std::string("shader ") + name + " does not link: " + log);
    }
    return p;
}

// Plain names without a destructor: copying a GpuMesh shares the same OpenGL objects, and exactly
// one copy may be given to Release.
struct GpuMesh {
    GLuint Vao = 0, Vbo = 0, Ibo = 0;
    GLsizei IndexCount = 0;
};

// The per-instance attribute pointers of a mesh VAO, pointed at `offset` bytes into the bound
// instance buffer.
void PointMeshInstances(size_t offset) {
    // One instance is 80 bytes: the matrix columns at 0, 16, 32 and 48, and the colour at 64.
    // OpenGL 3.3 has no draw call with a base instance, so a batch starting at instance 10 is
    // reached by moving the pointers to byte 800. The pointers are stored in the bound vertex
    // array and remember the bound GL_ARRAY_BUFFER, so both must be bound first.
    const auto stride = static_cast<GLsizei>(sizeof(RenderInstance));
    for (int i = 0; i < 5; ++i)
        VertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offset + static_cast<size_t>(i) * 16));
}

// Builds a vertex array with its own vertex and index buffers and with per-instance attributes
// from location 3 on. `instanceAttributes` is 5 for meshes drawn with RenderInstance and 2 for the
// billboard quad, whose caller sets the pointers itself. Returns with no vertex array bound, so a
// caller in the middle of drawing must bind its own afterwards.
GpuMesh Upload(const MeshData& data, GLuint instanceBuffer, int instanceAttributes) {
    GpuMesh m;
    GenVertexArrays(1, &m.Vao);
    BindVertexArray(m.Vao);
    GenBuffers(1, &m.Vbo);
    BindBuffer(GL_ARRAY_BUFFER, m.Vbo);
    BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Vertices.size() * sizeof(MeshVertex)),
               data.Vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    EnableVertexAttribArray(0);
    VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, Position)));
    EnableVertexAttribArray(1);
    VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, Normal)));
    EnableVertexAttribArray(2);
    VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, Uv)));
    // Location 8, because 3 to 7 belong to the instance attributes.
    EnableVertexAttribArray(8);
    VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, Tint)));
    GenBuffers(1, &m.Ibo);
    // The index buffer's binding is recorded in the vertex array, so this must happen while m.Vao
    // is bound; drawing later needs only the vertex array.
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.Ibo);
    BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Indices.size() * sizeof(uint32_t)),
               data.Indices.data(), GL_STATIC_DRAW);
    m.IndexCount = static_cast<GLsizei>(data.Indices.size());
    BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (int i = 0; i < instanceAttributes; ++i) {
        EnableVertexAttribArray(3 + i);
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        VertexAttribDivisor(3 + i, 1);
    }
    if (instanceAttributes == 5) PointMeshInstances(0);
    BindVertexArray(0);
    return m;
}

// Zeroes the names afterwards, so a second call does nothing, as does a call for a mesh file that
// never loaded.
void Release(GpuMesh& m) {
    if (m.Vao) DeleteVertexArrays(1, &m.Vao);
    if (m.Vbo) DeleteBuffers(1, &m.Vbo);
    if (m.Ibo) DeleteBuffers(1, &m.Ibo);
    m = {};
}

// Uniform calls write to the program in use, so UseProgram(program) must come first; this holds
// for SetVec3 and SetRgb too. OpenGL ignores a name the program does not have, because its
// location is then -1. The matrix is stored column by column, hence no transpose.
void SetMatrix(GLuint program, const char* name, const Mat4& m) {
    UniformMatrix4fv(GetUniformLocation(program, name), 1, GL_FALSE, m.m);
}
void SetVec3(GLuint program, const char* name, Vec3 v) {
    Uniform3f(GetUniformLocation(program, name), v.x, v.y, v.z);
}
void SetRgb(GLuint program, const char* name, Color c) {
    Uniform3f(GetUniformLocation(program, name), c.r, c.g, c.b);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// ============================== meshes and textures ==============================

struct Renderer::Impl {
    // In this struct a name of 0 means that the object has not been made; the destructor and the
    // Ensure and Release methods rely on it.
    GLuint meshProgram = 0, shadowProgram = 0, billboardProgram = 0;
    GLuint instanceBuffer = 0, billboardBuffer = 0;
    // Indexed by the value of PrimitiveShape, so a new shape needs a larger array here and a
    // longer loop in the constructor.
    std::array<GpuMesh, 6> meshes{};
    GpuMesh quad;
    GLuint whiteTexture = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    // The size of the existing shadow texture, which EnsureShadowMap compares with the size asked
    // for; 0 before the first one.
    int shadowSize = 0;
    int samples = 0;  // asked for by the player's setting (0: none)
    // The multisampled picture the world is drawn into, at the size and samples it was made for.
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    int msaaWidth = 0, msaaHeight = 0, msaaSamples = 0;

    std::filesystem::path contentFolder = "content";
    // A failed load is kept as well, with Ok false, so that a bad file is not read again on each
    // frame.
    struct FileMesh {
        GpuMesh Gpu;
        float Radius = 0;
        bool Ok = false;
    };
    std::unordered_map<std::string, FileMesh> fileMeshes;

    // The mesh of a file, read once; null when it cannot be read (reported once).
    const FileMesh* MeshFile(const std::string& name) {
        // Elements of an unordered_map stay where they are when others are added, so the pointers
        // handed out remain valid while the map lives.
        auto it = fileMeshes.find(name);
        if (it == fileMeshes.end()) {
            FileMesh f;
            MeshData data;
            std::string why;
            const std::filesystem::path file = contentFolder / name;
            if (LoadObjMesh(file, data, &why)) {
                // Bound to the shared instance buffer with the same five attributes as the
                // primitives, so the passes can draw either kind in the same way.
                f.Gpu = Upload(data, instanceBuffer, 5);
                f.Radius = MeshRadius(data);
                f.Ok = true;
            } else {
                log::Once("mesh-file:" + name, log::Level::Warning,
                          "mesh " + file.string() + " " + why + "; its renderers draw their primitive shape");
            }
            // The copy in the map takes over the OpenGL names; `f` has no destructor that would
            // delete them.
            it = fileMeshes.emplace(name, f).first;
        }
        return it->second.Ok ? &it->second : nullptr;
    }
    const GpuMesh& MeshOf(const RenderBatch& b, bool files) {
        // An empty name, a file that failed to load or `files` being false all end at the
        // primitive shape. The first use of a file may load and upload it here, which changes the
        // bound vertex array.
        if (files && !b.Mesh.empty())
            if (const FileMesh* f = MeshFile(b.Mesh)) return f->Gpu;
        return meshes[static_cast<int>(b.Shape)];
    }

    // The map is keyed by address, and a new Texture can land where an old one lived. The handle
    // tells whether the entry still belongs to the picture at that address.
    struct CachedTexture {
        Handle<Texture> Source;
        GLuint Name = 0;
    };
    std::unordered_map<const Texture*, CachedTexture> textures;

    ~Impl() {
        if (meshProgram) DeleteProgram(meshProgram);
        if (shadowProgram) DeleteProgram(shadowProgram);
        if (billboardProgram) DeleteProgram(billboardProgram);
        for (GpuMesh& m : meshes) Release(m);
        for (auto& [name, f] : fileMeshes) Release(f.Gpu);
        Release(quad);
        if (instanceBuffer) DeleteBuffers(1, &instanceBuffer);
        if (billboardBuffer) DeleteBuffers(1, &billboardBuffer);
        if (whiteTexture) DeleteTextures(1, &whiteTexture);
        if (shadowTexture) DeleteTextures(1, &shadowTexture);
        if (shadowFbo) DeleteFramebuffers(1, &shadowFbo);
        ReleaseMultisampled();
        for (auto& [ptr, t] : textures) DeleteTextures(1, &t.Name);
    }

    // Also zeroes the recorded size and samples, so the next WorldTarget call that needs a
    // multisampled picture builds a new one.
    void ReleaseMultisampled() {
        if (msaaFbo) DeleteFramebuffers(1, &msaaFbo);
        if (msaaColor) DeleteRenderbuffers(1, &msaaColor);
        if (msaaDepth) DeleteRenderbuffers(1, &msaaDepth);
        msaaFbo = msaaColor = msaaDepth = 0;
        msaaWidth = msaaHeight = msaaSamples = 0;
    }

    // The framebuffer the world is drawn into this frame: the multisampled picture (made or
    // remade to the window's size) when samples are asked for, else the window's own (0).
    GLuint WorldTarget(int width, int height) {
        if (samples <= 1 || width <= 0 || height <= 0) return 0;
        // A change of width, height or sample count rebuilds the picture: going from 1280 x 720 to
        // 1920 x 1080 releases the old buffers and makes new ones.
        if (msaaFbo && msaaWidth == width && msaaHeight == height && msaaSamples == samples) return msaaFbo;
        ReleaseMultisampled();
        GenFramebuffers(1, &msaaFbo);
        GenRenderbuffers(1, &msaaColor);
        GenRenderbuffers(1, &msaaDepth);
        BindRenderbuffer(GL_RENDERBUFFER, msaaColor);
        // Colour and depth need the same sample count, or the framebuffer is incomplete.
        RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        BindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        BindRenderbuffer(GL_RENDERBUFFER, 0);
        BindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
        FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        const bool complete = CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            log::Once("msaa-target", log::Level::Warning,
                      "the OpenGL driver cannot draw " + std::to_string(samples) +
                          " samples a pixel; edges are drawn without them");
            // Setting samples to 0 keeps the failed attempt from being repeated each frame;
            // Samples() then reports 0 until SetSamples is called again.
            ReleaseMultisampled();
            samples = 0;
            return 0;
        }
        // Recorded only once the framebuffer has proved complete, so a failed one cannot match the
        // reuse test above.
        msaaWidth = width;
        msaaHeight = height;
        msaaSamples = samples;
        return msaaFbo;
    }

    // The multisampled picture resolved into the window.
    void Resolve(int width, int height) {
        // Resolving samples requires source and destination rectangles of equal size, so nothing
        // is scaled. Only colour is copied; the window's depth buffer does not receive the scene's
        // depth. The window is left bound for whatever draws next.
        BindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
        BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        BindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Cheap to call each frame: it returns at once unless the size has changed. On a change the
    // texture is replaced while the framebuffer object is kept.
    void EnsureShadowMap(int size) {
        if (size == shadowSize) return;
        if (shadowTexture) DeleteTextures(1, &shadowTexture);
        if (!shadowFbo) GenFramebuffers(1, &shadowFbo);
        GenTextures(1, &shadowTexture);
        BindTexture(GL_TEXTURE_2D, shadowTexture);
        TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                   nullptr);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Comparison mode is what the shader's sampler2DShadow needs: a lookup returns whether the
        // given depth is at or in front of the stored one, 1 meaning lit. With linear filtering
        // neighbouring comparisons can be blended, which softens the edge.
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // With no colour attachment the draw and read buffers must be off, or OpenGL 3.3 calls the
        // framebuffer incomplete. The setting belongs to this framebuffer and does not affect the
        // window.
        DrawBuffer(GL_NONE);
        ReadBuffer(GL_NONE);
        if (CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the OpenGL driver cannot render a shadow map");
        BindFramebuffer(GL_FRAMEBUFFER, 0);
        shadowSize = size;
    }

    // Pixels are uploaded on the first request and not compared again, so later changes to the
    // same Texture do not reach OpenGL through here. An entry whose picture has gone gives its
    // OpenGL name to the new one at that address. An upload binds the texture to the active unit
    // while a cache hit binds nothing, so callers bind the result themselves.
    GLuint TextureFor(const Texture& t) {
        auto it = textures.find(&t);
        if (it != textures.end() && it->second.Source.Get() == &t) return it->second.Name;
        GLuint name = it != textures.end() ? it->second.Name : 0;
        if (!name) GenTextures(1, &name);
        BindTexture(GL_TEXTURE_2D, name);
        PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Pixels are kept bottom-up, which is the order OpenGL reads them in.
        TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(1, t.Width()), std::max(1, t.Height()), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, t.Pixels().empty() ? nullptr : t.Pixels().data());
        GenerateMipmap(GL_TEXTURE_2D);
        // Small skins and marker-style pictures: keep their pixels crisp when magnified.
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // Only the width decides: 64 pixels are magnified crisp, 65 are smoothed.
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.Width() <= 64 ? GL_NEAREST : GL_LINEAR);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The cast is there because the handle takes a non-const pointer; the cache only uses it
        // to see whether the picture still exists.
        textures[&t] = {Handle<Texture>(const_cast<Texture*>(&t)), name};
        return name;
    }

    // Pictures that went away give their OpenGL textures back.
    void PurgeTextures() {
        for (auto it = textures.begin(); it != textures.end();) {
            if (!it->second.Source) {
                DeleteTextures(1, &it->second.Name);
                // erase returns the next entry, so the iterator advances by hand only when nothing
                // was removed.
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A fresh store each frame: the driver need not wait for last frame's draws to finish.
    void UploadInstances(const std::vector<RenderInstance>& items) {
        // Room for at least one instance is reserved, so an empty frame never asks for a store of
        // size zero. The buffer keeps its name, so vertex arrays pointing at it stay valid.
        BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        BufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(std::max<size_t>(1, items.size()) * sizeof(RenderInstance)),
                   items.empty() ? nullptr : items.data(), GL_STREAM_DRAW);
    }
};

// Throws if a shader fails to build or the shadow map cannot be rendered; Impl's destructor then
// releases what was already made. The two instance buffers must exist before the Upload calls,
// whose vertex arrays refer to them.
Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
    Impl& g = *impl_;
    g.meshProgram = Link(kMeshVs, kMeshFs, "mesh");
    g.shadowProgram = Link(kShadowVs, kShadowFs, "shadow");
    g.billboardProgram = Link(kBillboardVs, kBillboardFs, "billboard");
    GenBuffers(1, &g.instanceBuffer);
    GenBuffers(1, &g.billboardBuffer);
    BindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
    BufferData(GL_ARRAY_BUFFER, sizeof(RenderInstance), nullptr, GL_STREAM_DRAW);
    for (int s = 0; s < 6; ++s)
        g.meshes[s] = Upload(MakePrimitiveMesh(static_cast<PrimitiveShape>(s)), g.instanceBuffer, 5);
    g.quad = Upload(MakeQuadMesh(), g.billboardBuffer, 2);
    // The quad's instances are Particles, not RenderInstances, so their pointers are set here. The
    // first attribute reads four floats from Position on, and the shader uses the fourth as the
    // size, so Particle must keep its size directly behind its position.
    BindVertexArray(g.quad.Vao);
    BindBuffer(GL_ARRAY_BUFFER, g.billboardBuffer);
    VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                        reinterpret_cast<const void*>(offsetof(Particle, Position)));
    VertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                        reinterpret_cast<const void*>(offsetof(Particle, Tint)));
    BindVertexArray(0);

    // Batches without a texture sample this single white pixel, so the mesh shader needs no
    // untextured variant: the product is the plain colour.
    const uint8_t white[4] = {255, 255, 255, 255};
    GenTextures(1, &g.whiteTexture);
    BindTexture(GL_TEXTURE_2D, g.whiteTexture);
    TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // A filter without mipmaps is required: the default one expects them, and this texture has a
    // single level.
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g.EnsureShadowMap(light_.ShadowMapSize);
}

int Renderer::Samples() const { return impl_->samples; }

// The request is limited to what the driver offers, and 1 means none: 8 on a driver with at most 4
// gives 4, and 1 gives 0. The picture itself is made by WorldTarget during the next frame with a
// camera.
void Renderer::SetSamples(int samples) {
    GLint most = 0;
    GetIntegerv(GL_MAX_SAMPLES, &most);
    impl_->samples = samples > 1 ? std::min(samples, static_cast<int>(most)) : 0;
    if (impl_->samples <= 1) impl_->samples = 0;
}

// Recognises Mesa's software rasterizers by the renderer string; a null string counts as not
// software.
bool Renderer::SoftwareRenderer() {
    const auto* name = reinterpret_cast<const char*>(GetString(GL_RENDERER));
    if (!name) return false;
    const std::string renderer = name;
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

// Defined here because the unique_ptr can only delete Impl where its definition is known.
Renderer::~Renderer() = default;

unsigned Renderer::TextureFor(const Texture& texture) { return impl_->TextureFor(texture); }

// Affects only files not looked up yet: MeshFile keeps its result by name, failures included, so
// the folder should be set before the first frame that names a mesh.
void Renderer::SetContentFolder(std::filesystem::path folder) { impl_->contentFolder = std::move(folder); }

// ============================== frame ==============================

struct Renderer::View {
    // Worked out once per frame by ViewOf so that culling and drawing use the same matrices.
    // sunDir points along the light, from the sun to the scene; the mesh shader gets its opposite.
    Mat4 viewProj, lightViewProj;
    Vec3 eye, sunDir;
    Quat camRot;
};

RenderStats Renderer::Render(const Scene& scene, const Camera* camera, int width, int height) {
    const auto started = std::chrono::steady_clock::now();
    Impl& g = *impl_;
    RenderStats stats;
    const Color sky = light_.SkyColor;

    // Without a camera the mask -1 gathers all layers: the list and its labels are still refreshed
    // although no mesh will be drawn.
    collector_.Collect(scene, camera ? camera->CullingMask : -1, list_);
    // Purging walks the whole texture cache, so it runs on one frame in 600, about every ten
    // seconds at 60 frames a second.
    if (++frames_ % 600 == 0) g.PurgeTextures();
    stats.CollectSeconds = Seconds(started);

    const GLuint target = camera ? g.WorldTarget(width, height) : 0;
    BindFramebuffer(GL_FRAMEBUFFER, target);
    Viewport(0, 0, width, height);
    ClearColor(sky.r, sky.g, sky.b, 1);
    // Clear respects the depth mask, so depth writes must be on or the old depth would remain.
    DepthMask(GL_TRUE);
    Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The window has already been cleared to the sky colour at this point. Leaving here also keeps
    // ViewOf from dividing by a height of 0.
    if (!camera || width <= 0 || height <= 0) {
        stats.SubmitSeconds = Seconds(started);
        return stats;
    }
    const View view = ViewOf(*camera, width, height);
    // The order is fixed: both draw passes read ranges of the buffer filled here, the main pass
    // samples the map the shadow pass fills, and billboards blend over the finished meshes using
    // the framebuffer and depth test left active.
    CullAndUpload(view, stats);
    ShadowPass(view, stats);
    MainPass(scene, view, target, width, height, stats);
    BillboardPass(view, stats);

    // Undoes the state set by the passes, so that later drawing starts with no blending, culling
    // or depth test.
    DepthMask(GL_TRUE);
    Disable(GL_BLEND);
    Disable(GL_CULL_FACE);
    Disable(GL_DEPTH_TEST);
    if (target) g.Resolve(width, height);
    BindVertexArray(0);
    UseProgram(0);
    // Measured from the start of Render, so it includes CollectSeconds.
    stats.SubmitSeconds = Seconds(started);
    return stats;
}

Renderer::View Renderer::ViewOf(const Camera& camera, int width, int height) const {
    View v;
    const Transform& ct = camera.transform();
    v.eye = ct.position();
    v.camRot = ct.rotation();
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The near plane is kept at 0.01 or more and the far plane at least 0.1 beyond NearClip, so
    // odd camera settings cannot collapse the depth range.
    v.viewProj = Mat4::Perspective(camera.FieldOfView, aspect, std::max(0.01f, camera.NearClip),
                                   std::max(camera.NearClip + 0.1f, camera.FarClip)) *
                 Mat4::View(v.eye, v.camRot);

    // Sun: an orthographic box around the point the camera looks at, snapped to whole shadow
    // texels so that the shadows' edges do not crawl as the camera follows the commander.
    const Vec3 eye = v.eye;
    // The shadow box is centred 20 units ahead, or where the view ray meets y = 0 if the camera
    // looks down. From a height of 30 with forward.y = -0.6 that is 30 / 0.6 = 50 units along the
    // ray. The -0.05 threshold avoids dividing by almost nothing, and 200 caps flat views.
    Vec3 forward = v.camRot * Vec3::Forward();
    Vec3 focus = eye + forward * 20.0f;
    if (forward.y < -0.05f) focus = eye + forward * std::min(200.0f, (eye.y - 0.0f) / -forward.y);
    v.sunDir = light_.SunDirection.Normalized();
    const Vec3 sunDir = v.sunDir;
    // Up cannot serve as the reference when the sun is nearly vertical, since the two directions
    // would be parallel; forward takes its place.
    const Quat sunRot =
        Quat::LookRotation(sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    const float radius = light_.ShadowRadius;
    // The width of one shadow texel in world units. A radius of 64 with a 2048 map gives 128 /
    // 2048 = 0.0625, and a focus x of 10.03 then snaps down to 10.0.
    const float texel = 2 * radius / static_cast<float>(light_.ShadowMapSize);
    // Snapping is done in the sun's own axes, because the texel grid is aligned to those and not
    // to the world's. Depth stays unsnapped, as it does not shift the grid.
    Vec3 focusLight = sunRot.Inverse() * focus;
    focusLight.x = std::floor(focusLight.x / texel) * texel;
    focusLight.y = std::floor(focusLight.y / texel) * texel;
    // The sun's eye sits 150 units behind the focus, so the depth range of 1 to 300 reaches 149
    // units towards the sun and 150 beyond the focus. Casters outside that range are culled.
    const Vec3 sunEye = sunRot * Vec3{focusLight.x, focusLight.y, focusLight.z - 150.0f};
    v.lightViewProj =
        Mat4::Ortho(-radius, radius, -radius, radius, 1.0f, 300.0f) * Mat4::View(sunEye, sunRot);
    return v;
}

void Renderer::CullAndUpload(const View& view, RenderStats& stats) {
    Impl& g = *impl_;
    // The radii must be set before culling: with a radius of 0 a mesh file would be culled as if
    // it filled the unit box. A mesh seen for the first time is loaded here.
    for (RenderBatch& b : list_.Batches)
        if (meshFilesShown_ && !b.Mesh.empty())
            if (const Impl::FileMesh* f = g.MeshFile(b.Mesh)) b.MeshRadius = f->Radius;
    // Only what each pass can see: the camera's view, and the sun's box for the shadows. Both
    // lists go up in one buffer, the shadow casters after the camera's instances.
    CullInstances(list_, Frustum::FromMatrix(view.viewProj), false, culled_, mainBatches_);
    CullInstances(list_, Frustum::FromMatrix(view.lightViewProj), true, shadowCulled_, shadowBatches_);
    // Taken before the shadow casters are appended: it is both the number of instances the camera
    // draws and the offset of the shadow part. With 100 visible instances a shadow batch starting
    // at 5 moves to 105. An instance seen by both views is stored twice.
    const size_t shadowBase = culled_.size();
    for (RenderBatch& b : shadowBatches_) b.First += shadowBase;
    culled_.insert(culled_.end(), shadowCulled_.begin(), shadowCulled_.end());
    stats.Instances = list_.Instances.size();
    stats.Drawn = shadowBase;
    stats.ShadowCasters = shadowCulled_.size();
    g.UploadInstances(culled_);
}

// Opaque batches only.
void Renderer::ShadowPass(const View& view, RenderStats& stats) {
    Impl& g = *impl_;
    // Picks up a changed map size before the framebuffer is used.
    g.EnsureShadowMap(light_.ShadowMapSize);
    BindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    Viewport(0, 0, g.shadowSize, g.shadowSize);
    Clear(GL_DEPTH_BUFFER_BIT);
    Enable(GL_DEPTH_TEST);
    DepthFunc(GL_LEQUAL);
    Disable(GL_BLEND);
    Disable(GL_CULL_FACE);  // planes have one side, and it must still cast
    // Pushes the stored depth slightly away from the sun so that surfaces do not shadow
    // themselves; the shader's bias adds to it. It is switched off after the loop so that the main
    // pass keeps exact depths.
    Enable(GL_POLYGON_OFFSET_FILL);
    PolygonOffset(1.5f, 2.0f);
    UseProgram(g.shadowProgram);
    SetMatrix(g.shadowProgram, "uLightViewProj", view.lightViewProj);
    for (const RenderBatch& b : shadowBatches_) {
        const GpuMesh& mesh = g.MeshOf(b, meshFilesShown_);
        BindVertexArray(mesh.Vao);
        BindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
        // b.First already counts from the start of the combined buffer, since CullAndUpload
        // shifted it past the camera's instances.
        PointMeshInstances(b.First * sizeof(RenderInstance));
        DrawElementsInstanced(GL_TRIANGLES, mesh.IndexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(b.Count));
        ++stats.DrawCalls;
    }
    Disable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::MainPass(const Scene& scene, const View& view, unsigned target, int width, int height,
                        RenderStats& stats) {
    Impl& g = *impl_;
    const Color sky = light_.SkyColor;
    // The shadow pass left its own framebuffer and viewport active, so both are set again. The
    // depth test it enabled stays in force, with GL_LEQUAL.
    BindFramebuffer(GL_FRAMEBUFFER, target);
    Viewport(0, 0, width, height);
    // The engine's world is left-handed; the view mirrors z, so outside faces wind clockwise.
    Enable(GL_CULL_FACE);
    CullFace(GL_BACK);
    FrontFace(GL_CW);
    UseProgram(g.meshProgram);
    const GLuint mp = g.meshProgram;
    SetMatrix(mp, "uViewProj", view.viewProj);
    SetMatrix(mp, "uLightViewProj", view.lightViewProj);
    SetVec3(mp, "uToSun", -view.sunDir);
    SetRgb(mp, "uSunColor", light_.SunColor);
    SetRgb(mp, "uSky", sky);
    SetRgb(mp, "uGround", light_.GroundColor);
    SetVec3(mp, "uEye", view.eye);
    Uniform2f(GetUniformLocation(mp, "uFog"), light_.FogStart, light_.FogEnd);
    // Uses the size of the texture that exists, so the shader's sample offsets match the map just
    // drawn.
    Uniform1f(GetUniformLocation(mp, "uShadowTexel"), 1.0f / static_cast<float>(g.shadowSize));
    Uniform1i(GetUniformLocation(mp, "uTexture"), 0);
    Uniform1i(GetUniformLocation(mp, "uShadow"), 1);
    Uniform1f(GetUniformLocation(mp, "uRim"), light_.Rim);
    // Game time wrapped so that a float keeps its precision in long sessions (the sea skips a
    // little once every ten minutes).
    Uniform1f(GetUniformLocation(mp, "uTime"),
              static_cast<float>(std::fmod(static_cast<double>(scene.time().time()), 200.0 * kPi)));
    const GLint surfaceAt = GetUniformLocation(mp, "uSurface");
    SurfaceMotion surface = SurfaceMotion::Solid;
    // A uniform keeps its value between frames, so it is reset here to agree with `surface`, which
    // the loop uses to skip needless updates.
    Uniform1i(surfaceAt, 0);
    // The shadow map stays on unit 1 for the whole pass. Unit 0 is made active again because the
    // loop, and any upload inside TextureFor, binds to the active unit.
    ActiveTexture(GL_TEXTURE1);
    BindTexture(GL_TEXTURE_2D, g.shadowTexture);
    ActiveTexture(GL_TEXTURE0);
    bool blending = false;
    for (const RenderBatch& b : mainBatches_) {
        // Happens once per frame and is not undone inside the loop, which works because the opaque
        // batches come first. Blended meshes are still hidden by opaque ones but write no depth,
        // so they do not cut each other out.
        if (b.Transparent && !blending) {
            blending = true;
            Enable(GL_BLEND);
            BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            DepthMask(GL_FALSE);
        }
        // Outlines come last: a hidden one where something stands in front of its meshes, a
        // visible one as the grown mesh's inside, around the mesh.
        if (b.Outline != OutlineMode::None) {
            // Both tests need the depth of the opaque scene, which is complete by now. Depth
            // function and culled side are not restored between batches because only outlines
            // follow; they are reset after the loop.
            DepthFunc(b.Outline == OutlineMode::Hidden ? GL_GREATER : GL_LEQUAL);
            CullFace(b.Outline == OutlineMode::Hidden ? GL_BACK : GL_FRONT);
        }
        if (b.Surface != surface) {
            surface = b.Surface;
            Uniform1i(surfaceAt, static_cast<int>(surface));
        }
        BindTexture(GL_TEXTURE_2D, b.MainTexture ? g.TextureFor(*b.MainTexture) : g.whiteTexture);
        // Must come before BindVertexArray: looking up a mesh can upload it, and an upload ends
        // with no vertex array bound.
        const GpuMesh& mesh = g.MeshOf(b, meshFilesShown_);
        BindVertexArray(mesh.Vao);
        BindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
        PointMeshInstances(b.First * sizeof(RenderInstance));
        // Planes are seen from both sides.
        if (b.Shape == PrimitiveShape::Plane) Disable(GL_CULL_FACE);
        DrawElementsInstanced(GL_TRIANGLES, mesh.IndexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(b.Count));
        if (b.Shape == PrimitiveShape::Plane) Enable(GL_CULL_FACE);
        ++stats.DrawCalls;
    }
    // The billboard pass sets no depth function of its own, so a leftover GL_GREATER would show
    // its sprites only behind things.
    DepthFunc(GL_LEQUAL);
    CullFace(GL_BACK);
    stats.Batches = mainBatches_.size();
}

// Draws the billboards and particles in one instanced call, in the order they were gathered: they
// are neither culled nor sorted by distance. It relies on the framebuffer, viewport and depth test
// set up earlier.
void Renderer::BillboardPass(const View& view, RenderStats& stats) {
    Impl& g = *impl_;
    if (list_.Billboards.empty()) return;
    Enable(GL_BLEND);
    BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Sprites are tested against the scene's depth but leave none, so overlapping ones blend
    // instead of cutting holes in each other.
    DepthMask(GL_FALSE);
    Disable(GL_CULL_FACE);
    UseProgram(g.billboardProgram);
    SetMatrix(g.billboardProgram, "uViewProj", view.viewProj);
    // The camera's right and up axes in world space turn each quad to face the view, whatever the
    // object's own rotation.
    SetVec3(g.billboardProgram, "uRight", view.camRot * Vec3::Right());
    SetVec3(g.billboardProgram, "uUp", view.camRot * Vec3::Up());
    BindVertexArray(g.quad.Vao);
    BindBuffer(GL_ARRAY_BUFFER, g.billboardBuffer);
    // Gives the buffer a new store each frame; the quad's pointers refer to the buffer by name, so
    // they need not be set again.
    BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list_.Billboards.size() * sizeof(Particle)),
               list_.Billboards.data(), GL_STREAM_DRAW);
    DrawElementsInstanced(GL_TRIANGLES, g.quad.IndexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(list_.Billboards.size()));
    ++stats.DrawCalls;
    stats.Billboards = list_.Billboards.size();
}

// Reads the window's framebuffer, so it must run after Render has resolved the picture into it.
// Rows arrive bottom-up, the order in which Texture keeps them, so nothing is flipped. Alpha is
// every fourth byte from index 3 on (3, 7, 11) and is set to opaque.
std::unique_ptr<Texture> ReadFramebuffer(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    BindFramebuffer(GL_FRAMEBUFFER, 0);
    PixelStorei(GL_PACK_ALIGNMENT, 1);
    ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the window has no alpha to keep
    return std::make_unique<Texture>(width, height, std::move(pixels), "screenshot");
}

}  // namespace bh
