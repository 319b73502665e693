// Draws the island and the interface with OpenGL 3.3 core.
//   Shaders    the lit, shadow and interface programs
//   Batches    equal meshes with equal materials, kept between frames
//   Culling    bounds against the camera's and the sun's views
//   Particles  the bursts' live quads, facing the camera, in one call each
//   The frame  shadow pass, colour pass, particles, interface: one call per
//              mesh for the shadows, one per mesh and look (shader and its
//              inputs) for the opaque colours, each instance with its
//              colour; a transparent batch alone, in its turn
//   Pictures   reading the frame back and writing a PNG
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
#include <stb/stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiBatcher.h"

namespace Engine {

namespace {

// The model matrix takes locations 2 to 5, one per column, which is why the colour sits at 6;
// Upload and pointAt use the same numbers. The normal goes through the inverse transpose, so it
// stays at right angles to its face when an object is scaled unevenly.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vShadow;
out vec4 vColor;
void main() {
    vColor = aColor;
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = transpose(inverse(mat3(aModel))) * aNormal;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

// Position and model keep the locations they have in kVertexShader, so the vertex arrays that
// Upload makes serve the shadow pass as well as the colour pass.
const char* kDepthVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 aModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * aModel * vec4(aPosition, 1.0); }
)";

// Nothing to output: the shadow framebuffer has no colour, and the depth is written without the
// shader's help.
const char* kDepthFragmentShader = R"(#version 330 core
void main() {}
)";

// Soft, bright lighting: sun, sky-and-ground ambient, a little rim, fog.
// GLOW is the light from within: plain for "lit", pulsing for "hoover".
const char* kLitFragmentShaderBody = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vShadow;
in vec4 vColor;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uTime;
uniform float u_Opacity;
uniform float u_Glow;
uniform float u_GlowSpeed;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float sun = max(dot(n, -uLightDirection), 0.0);
    // Soft edges: the mean of a grid of hardware-filtered samples, 4 x 4 on
    // the desktop, 2 x 2 on a phone's browser (SHADOW_FIRST to SHADOW_LAST).
    vec3 s = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    float lit = 1.0;
    if (s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0) {
        float bias = 0.0015;
        lit = 0.0;
        for (int x = SHADOW_FIRST; x <= SHADOW_LAST; ++x) {
            for (int y = SHADOW_FIRST; y <= SHADOW_LAST; ++y) {
                vec2 offset = (vec2(x, y) - 0.5) * uShadowTexel;
                lit += texture(uShadowMap, vec3(s.xy + offset, s.z - bias));
            }
        }
        lit /= float((SHADOW_LAST - SHADOW_FIRST + 1) * (SHADOW_LAST - SHADOW_FIRST + 1));
    }
    sun *= mix(0.35, 1.0, lit);
    float sky = 0.5 + 0.5 * n.y;
    vec3 ambient = mix(uAmbient * 0.7, uAmbient * 1.15, sky);
    vec3 toCamera = normalize(uCameraPosition - vWorld);
    float rim = pow(1.0 - max(dot(n, toCamera), 0.0), 3.0) * 0.15;
    vec3 shaded = vColor.rgb * (ambient * mix(0.8, 1.0, lit) + uLightColor * sun * 0.85) + rim +
                  vColor.rgb * GLOW;
    float distance = length(uCameraPosition - vWorld);
    float fog = clamp((distance - 40.0) / 80.0, 0.0, 1.0);
    fragColor = vec4(mix(shaded, uFogColor, fog), min(vColor.a * u_Opacity, 1.0));
}
)";

// Puts `glow`, a GLSL expression, in place of the one GLOW in the body. The body starts with a
// line break, which ends the version line put before it; ForThisGl later looks for that very line
// at the start of the text.
std::string LitShader(const char* glow) {
    std::string body = kLitFragmentShaderBody;
    body.replace(body.find("GLOW"), 4, glow);
    return "#version 330 core" + body;
}

// A working hoover glows in bands that run along it, faster the higher its
// speed; an idle one barely shows them.
const char* kHooverGlow =
    "(u_Glow * 0.07 * (0.55 + 0.45 * sin(uTime * u_GlowSpeed * 4.0 + "
    "dot(vWorld, vec3(0.0, 9.0, 9.0)))))";

// Linked with the same vertex shader as the lit ones, but it reads neither light, shadow nor fog:
// the surface keeps its plain colour at any distance.
const char* kUnlitFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform float u_Opacity;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, min(vColor.a * u_Opacity, 1.0)); }
)";

// The interface: coverage from the atlas times the vertex colour.
const char* kUiVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 0.0, 1.0);
}
)";

// The atlas is uploaded with a single channel (GL_R8), so the coverage is in .r, and it scales
// only the alpha.
const char* kUiFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

// A particle: one corner of its quad, spread along the camera's right and up
// by its size; a soft round dot in its colour.
const char* kParticleVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    vec3 world = aCentre.xyz + (uRight * aCorner.x + uUp * aCorner.y) * aCentre.w;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* kParticleFragmentShader = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vCorner) * 2.0;
    if (d > 1.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(1.0, 0.6, d));
}
)";

// --- Shaders -------------------------------------------------------------------

// The shaders are written for OpenGL 3.3 core; WebGL2 takes the same text
// as GLSL ES 3.0 with its precisions stated. A phone's browser softens the
// shadows' edges with a quarter of the samples: the shadow taps are most
// of a fragment's cost there.
#ifdef __EMSCRIPTEN__
constexpr const char* kThisGl =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2D;\nprecision highp sampler2DShadow;\n"
    "#define SHADOW_FIRST 0\n#define SHADOW_LAST 1";
#else
// The loop takes the taps FIRST to LAST and moves each back by half a texel, so -1 to 2 gives
// offsets of -1.5, -0.5, 0.5 and 1.5 texels, even on both sides of the point. The range 0 to 1
// gives -0.5 and 0.5.
constexpr const char* kThisGl = "#version 330 core\n#define SHADOW_FIRST -1\n#define SHADOW_LAST 2";
#endif

// Swaps the version line for this platform's opening lines, which also define the shadow taps that
// the lit shaders need. A source that does not begin with exactly that version line is returned as
// it is, without them.
std::string ForThisGl(const char* source) {
    std::string text = source;
    const std::string written = "#version 330 core";
    if (text.compare(0, written.size(), written) == 0) {
        text.replace(0, written.size(), kThisGl);
    }
    return text;
}

// Returns a compiled shader that the caller owns. `name` only serves the message: a shader that
// fails is deleted and its log thrown as an Exception.
GLuint Compile(GLenum kind, const char* source, const char* name) {
    GLuint shader = glCreateShader(kind);
    const std::string text = ForThisGl(source);
    const char* sourceText = text.c_str();
    glShaderSource(shader, 1, &sourceText, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        glDeleteShader(shader);
        throw Exception(std::string("The shader \"") + name + "\" does not compile: " + log);
    }
    return shader;
}

// A linked program with the uniform locations asked of it so far. It holds a plain GL name and
// frees nothing itself, so a copy shares the program; ProgramFor makes such copies, and the
// renderer's destructor allows for them.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;
    // The uniforms every frame sets, looked up once.
    GLint viewProjection = -1, lightDirection = -1, lightColor = -1, ambient = -1,
          cameraPosition = -1, fogColor = -1, shadowMatrix = -1, shadowMap = -1, shadowTexel = -1,
          opacity = -1;

    GLint Uniform(const std::string& name) {
        auto it = uniforms.find(name);
        if (it == uniforms.end()) {
            // A name the shader lacks is stored as well, with location -1, so the driver is asked
            // only once for each name.
            it = uniforms.emplace(name, glGetUniformLocation(id, name.c_str())).first;
        }
        return it->second;
    }
    // A uniform the shader does not read gets -1, and GL ignores a value set at -1. Render can
    // therefore set the same list for every colour program, though "unlit" reads no light, shadow
    // or fog.
    void FindUniforms() {
        viewProjection = Uniform("uViewProjection");
        lightDirection = Uniform("uLightDirection");
        lightColor = Uniform("uLightColor");
        ambient = Uniform("uAmbient");
        cameraPosition = Uniform("uCameraPosition");
        fogColor = Uniform("uFogColor");
        shadowMatrix = Uniform("uShadowMatrix");
        shadowMap = Uniform("uShadowMap");
        shadowTexel = Uniform("uShadowTexel");
        opacity = Uniform("u_Opacity");
    }
};

// Compiles both stages and links them; the default vertex shader is the one for instanced meshes.
// The program's `id` must be set before FindUniforms runs, as the look-ups go through it.
Program Link(const char* fragment, const char* name, const char* vertex = kVertexShader) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name);
    Program program;
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    // Attached shaders are only marked here: GL keeps them until the program itself is deleted, so
    // nothing has to remember them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(program.id, sizeof(log), nullptr, log);
        throw Exception(std::string("The shader \"") + name + "\" does not link: " + log);
    }
    program.FindUniforms();
    return program;
}

// --- Batches -------------------------------------------------------------------

struct GpuMesh {
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
};

// Compared by address, so two materials with equal values still make two batches. Render joins
// such batches again into one draw when their look is the same.
struct BatchKey {
    const Mesh* mesh;
    Material* material;
    bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const {
        return std::hash<const void*>()(k.mesh) * 31 ^ std::hash<const void*>()(k.material);
    }
};

// What the instanced shaders read of each drawn object.
struct Instance {
    // This layout is what pointAt describes to GL: four columns, then the colour, with no gap
    // between. A field added here needs a matching attribute there and in Upload.
    Matrix4 model;
    Vector4 color;
};

// The most inputs a shader reads (see ShaderInputs).
constexpr size_t kMostInputs = 4;

// The renderers of one mesh and material, kept from frame to frame; what
// each pass draws of them this frame is gathered anew.
struct Batch {
    BatchKey key{};
    std::vector<MeshVisual*> members;
    std::vector<Matrix4> models;   // in view, for the colour pass
    std::vector<Matrix4> shadows;  // in the sun's view, casting
    float nearestDepth = 0.0f;
    // This frame's look: the program and the values of its inputs.
    Program* program = nullptr;
    // Slots past the shader's own inputs hold 0, so that two batches can be compared over the
    // whole array.
    float inputs[kMostInputs] = {};
    bool transparent = false;
    bool drawn = false;  // taken into a draw this frame
};

// One call of a pass: instances from `first` on in the upload.
struct Draw {
    // The mesh is shared by all instances of the draw, while `first` and `count` are counted in
    // instances, not bytes, within Impl::instanceData.
    const Mesh* mesh = nullptr;
    size_t batch = 0;  // the first batch in it, whose material it sets
    size_t first = 0;
    size_t count = 0;
};

// The six planes of a view-projection (inside where every one is >= 0).
// --- Culling -------------------------------------------------------------------

struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4& m) {
        // In clip space a point is inside when -w <= x <= w, and likewise for y and z. So x + w >=
        // 0 is one plane, row 3 plus row 0 of the matrix, and w - x >= 0 is the other. glm stores
        // columns; the transpose makes t[i] row i.
        const Matrix4 t = glm::transpose(m);
        for (int i = 0; i < 3; ++i) {
            planes[2 * i] = t[3] + t[i];
            planes[2 * i + 1] = t[3] - t[i];
        }
    }
    // Whether the box `center` +- `extent` may be in view.
    bool Sees(const Vector3& center, const Vector3& extent) const {
        // `reach` is how far the box extends along the plane's normal. For the plane x >= 0 and an
        // extent of 0.5, a centre at -2 is out (-2 < -0.5), while one at -0.3 still counts as in
        // view. The planes need no normalizing, as both sides carry the same scale. A box outside
        // near a corner of the view may still pass, which costs a draw but loses nothing.
        for (const Vector4& p : planes) {
            const float reach =
                extent.x * std::abs(p.x) + extent.y * std::abs(p.y) + extent.z * std::abs(p.z);
            if (glm::dot(Vector3(p), center) + p.w < -reach) {
                return false;
            }
        }
        return true;
    }
};

// The world box of a mesh placed by `m`.
void WorldBox(const Mesh& mesh, const Matrix4& m, Vector3& center, Vector3& extent) {
    // The new half size adds up the absolute columns, so the box stays around the mesh however it
    // is turned. A unit box turned by 45 degrees about y has 0.5 * 0.707 + 0.5 * 0.707 = 0.707
    // along x and z. This relies on the mesh's bounds being set; bounds left at zero shrink the
    // box to a point.
    const Vector3 c = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
    const Vector3 e = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
    center = Vector3(m * Vector4(c, 1.0f));
    extent = glm::abs(Vector3(m[0])) * e.x + glm::abs(Vector3(m[1])) * e.y +
             glm::abs(Vector3(m[2])) * e.z;
}

// The values of the inputs `material`'s shader reads, in the shader's order:
// each from the property that feeds it, or its own fallback.
void InputValues(const Material& material, float (&values)[kMostInputs]) {
    // A shader without known inputs leaves all slots at 0. The fill also clears what the batch
    // held from the frame before, when its material may have named another shader.
    std::fill(values, values + kMostInputs, 0.0f);
    const auto* inputs = ShaderInputs(material.shader);
    for (size_t k = 0; inputs && k < inputs->size() && k < kMostInputs; ++k) {
        values[k] = (*inputs)[k].fallback;
        // The loop runs on after a match, so when two properties feed one input, the later one in
        // the list counts.
        for (const auto& f : material.floats) {
            if (f.Input() == (*inputs)[k].name) {
                values[k] = f.value;
            }
        }
    }
}

}  // namespace

// All GL objects and the buffers that Render reuses. The vectors are cleared rather than remade
// each frame, so they keep their memory once they have grown to the size of the scene.
struct GlRenderer::Impl {
    std::unordered_map<std::string, Program> programs;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<BatchKey, size_t, BatchKeyHash> batchIndex;
    std::vector<Batch> batches;
    // The list's version counts up from 0, so this start value differs from it and the first frame
    // gathers.
    uint64_t gatheredVersion = ~uint64_t(0);  // of the renderers' list
    std::vector<size_t> order;
    std::vector<Draw> draws;        // the colour pass's, in order
    std::vector<Draw> shadowDraws;  // the shadow pass's, one per mesh
    std::vector<Instance> instanceData;
    std::string uniformName;  // kept for the named floats' look-ups

    // Puts every renderer into the batch of its mesh and material; only when
    // the renderers changed.
    void Regather() {
        // Only the members go; the batches stay, and with them the memory of their vectors and
        // their places in batchIndex.
        for (auto& batch : batches) {
            batch.members.clear();
        }
        for (MeshVisual* renderer : MeshVisual::All()) {
            const BatchKey key{renderer->GetMesh(), renderer->DrawnMaterial()};
            auto it = batchIndex.find(key);
            if (it == batchIndex.end()) {
                // The new batch goes to the end of `batches`, so its index is the size before it
                // is added.
                it = batchIndex.emplace(key, batches.size()).first;
                batches.emplace_back().key = key;
            }
            batches[it->second].members.push_back(renderer);
        }
        // A batch no renderer draws any more goes: its material may have gone
        // with its renderers (a scene unloaded, its own material instances too).
        const size_t before = batches.size();
        std::erase_if(batches, [](const Batch& batch) { return batch.members.empty(); });
        // Erasing moves the later batches down: with batches 0, 1 and 2 and 1 erased, the old 2 is
        // now 1. The index is therefore rebuilt whole whenever the number changed.
        if (batches.size() != before) {
            batchIndex.clear();
            for (size_t i = 0; i < batches.size(); ++i) {
                batchIndex.emplace(batches[i].key, i);
            }
        }
        gatheredVersion = MeshVisual::ListVersion();
    }
    bool GatheredStill() const {
        // This test comes first because the members are plain pointers: a renderer that has left
        // the list may no longer exist, and the loop below reads each one. While the version is
        // the same, none has joined or left.
        if (gatheredVersion != MeshVisual::ListVersion()) {
            return false;
        }
        // A renderer may change its mesh or material without leaving.
        for (const Batch& batch : batches) {
            for (const MeshVisual* renderer : batch.members) {
                if (renderer->GetMesh() != batch.key.mesh ||
                    renderer->DrawnMaterial() != batch.key.material) {
                    return false;
                }
            }
        }
        return true;
    }
    GLuint instanceBuffer = 0;
    // In bytes, as are uiCapacity and particleCapacity. It starts at 0, so the first upload that
    // is not empty allocates the buffer.
    size_t instanceCapacity = 0;
    Program depth;
    Program ui;
    GLuint uiVao = 0;
    GLuint uiBuffer = 0;
    size_t uiCapacity = 0;
    GLuint atlas = 0;
    GLuint shadowMap = 0;
    GLuint shadowFramebuffer = 0;
    static constexpr int kShadowSize = 2048;
    static constexpr int kAtlasLevels = 3;  // glyphs bleed into each other below that

    // Makes the depth texture that the shadow pass draws into and the lit shaders sample, together
    // with its framebuffer.
    void CreateShadowMap() {
        glGenTextures(1, &shadowMap);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        // 24-bit depth comes as unsigned integers (WebGL2 takes no other kind).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a sample answers how much of the spot is lit instead of giving a
        // depth: GL_LEQUAL yields 1 where the fragment is no farther from the sun than what was
        // drawn. The shader's sampler2DShadow needs this mode, and the linear filter blends the
        // answers of neighbouring texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
        // The framebuffer has a depth texture and no colour, so drawing to and reading from colour
        // are both turned off for it.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Returns the GL copy of a mesh, made at first use and kept by address. Later changes to the
    // mesh's vertices do not reach it. Making one binds other buffers and leaves no vertex array
    // bound, so callers bind the vertex array and the instance buffer after this call.
    GpuMesh& Upload(const Mesh* mesh) {
        auto it = meshes.find(mesh);
        if (it != meshes.end()) {
            return it->second;
        }
        GpuMesh gpu;
        glGenVertexArrays(1, &gpu.vao);
        glBindVertexArray(gpu.vao);
        glGenBuffers(1, &gpu.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                     mesh->vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &gpu.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                     mesh->indices.data(), GL_STATIC_DRAW);
        gpu.indexCount = static_cast<GLsizei>(mesh->indices.size());
        // Enabled here, but given no address: pointAt sets where they read before each draw. A
        // divisor of 1 moves them on once per instance instead of once per vertex.
        for (GLuint i = 0; i < 5; ++i) {  // the model's four columns, the colour
            glEnableVertexAttribArray(2 + i);
            glVertexAttribDivisor(2 + i, 1);
        }
        // The vertex array remembers its index buffer, so it is unbound here before anything else
        // can bind another one into it.
        glBindVertexArray(0);
        return meshes.emplace(mesh, gpu).first->second;
    }

    // Builds the interface's program, its vertex layout and the atlas texture. The attribute
    // pointers take uiBuffer as it is bound now; DrawUi can later give that buffer new storage
    // without setting them again, since the buffer's name stays the same.
    void CreateUi() {
        ui = Link(kUiFragmentShader, "interface", kUiVertexShader);
        glGenVertexArrays(1, &uiVao);
        glBindVertexArray(uiVao);
        glGenBuffers(1, &uiBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        // Four bytes per colour, scaled by GL from 0..255 to 0..1.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, r)));
        glBindVertexArray(0);

        const UiAtlas& pixels = UiAtlas::Get();
        glGenTextures(1, &atlas);
        glBindTexture(GL_TEXTURE_2D, atlas);
        // The levels are tightly packed rows of single bytes. GL's default takes each row as
        // padded to a multiple of 4, which would skew a level whose width is not one.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The smaller levels are averaged here: the driver's own mipmapping
        // costs a software renderer a tenth of a second at start.
        std::vector<uint8_t> level = pixels.Pixels();
        int size = UiAtlas::kSize;
        // Uploads levels 0 to kAtlasLevels and leaves before halving again: with 3 that is the
        // full size, a half, a quarter and an eighth.
        for (int l = 0;; ++l) {
            glTexImage2D(GL_TEXTURE_2D, l, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                         level.data());
            if (l == kAtlasLevels) {
                break;
            }
            const int half = size / 2;
            std::vector<uint8_t> next(static_cast<size_t>(half) * half);
            for (int y = 0; y < half; ++y) {
                // `a` and `b` are two neighbouring rows of the larger level, and each new pixel is
                // the mean of a 2 x 2 block of them. The + 2 rounds to the nearest: 10, 20, 30 and
                // 42 sum to 102, and (102 + 2) / 4 = 26, for a mean of 25.5.
                const uint8_t* a = &level[static_cast<size_t>(2 * y) * size];
                const uint8_t* b = a + size;
                for (int x = 0; x < half; ++x) {
                    next[static_cast<size_t>(y) * half + x] = static_cast<uint8_t>(
                        (a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) / 4);
                }
            }
            level.swap(next);
            size = half;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Tells GL that the chain ends here. By default it expects levels down to 1 x 1, and a
        // texture with a mipmap filter and missing levels is incomplete and does not sample its
        // pixels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kAtlasLevels);
    }

    // Draws the interface lists of the frame: world canvases among the
    // island's objects, then the screen's interface over everything.
    void DrawUi(const UiBatcher& batch, int width, int height, const Matrix4* viewProjection,
                RenderStats& stats) {
        const auto& vertices = batch.Mesh().Vertices();
        if (vertices.empty()) {
            return;
        }
        glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
        const size_t bytes = vertices.size() * sizeof(UiVertex);
        // Doubling keeps a slowly growing interface from allocating each frame: with 6000 bytes
        // there and 6100 needed, the buffer becomes 12000. glBufferSubData must stay within the
        // storage, so this comes before it.
        if (bytes > uiCapacity) {
            uiCapacity = std::max(bytes, uiCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
        glUseProgram(ui.id);
        glUniform1i(ui.Uniform("uAtlas"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glBindVertexArray(uiVao);
        glEnable(GL_BLEND);
        // Colours mix by the source's alpha, but the alpha itself adds up as coverage: over an
        // opaque pixel the result stays 1, where the plain function would lower it.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // The origin is the bottom left corner with y upwards, in pixels. glScissor counts the
        // same way, so the clip rectangles below need no flipping.
        const Matrix4 screen =
            glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
        // World lists first: the screen's lists write no depth, so what is
        // drawn after them would land on top of them (a label over a popup).
        for (const bool world : {true, false}) {
            for (const UiDrawList& list : batch.Lists()) {
                if (list.world != world) {
                    continue;
                }
                if (list.world) {
                    // Without a camera there is no place in the world to draw from, so only the
                    // screen's lists remain.
                    if (!viewProjection) {
                        continue;
                    }
                    // World lists are tested against the island's depth, so objects in front hide
                    // them; the screen's lists turn the test off and cover everything.
                    glEnable(GL_DEPTH_TEST);
                    const Matrix4 m = *viewProjection * list.model;
                    glUniformMatrix4fv(ui.Uniform("uMatrix"), 1, GL_FALSE, glm::value_ptr(m));
                } else {
                    glDisable(GL_DEPTH_TEST);
                    glUniformMatrix4fv(ui.Uniform("uMatrix"), 1, GL_FALSE, glm::value_ptr(screen));
                }
                if (list.clipped) {
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(static_cast<GLint>(list.clip.min.x),
                              static_cast<GLint>(list.clip.min.y),
                              static_cast<GLsizei>(list.clip.size.x + 0.5f),
                              static_cast<GLsizei>(list.clip.size.y + 0.5f));
                }
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(list.first),
                             static_cast<GLsizei>(list.count));
                // Turned off again at once: the scissor would otherwise cut the next unclipped
                // list, and the next frame's glClear as well.
                if (list.clipped) {
                    glDisable(GL_SCISSOR_TEST);
                }
                ++stats.drawCalls;
                stats.triangles += static_cast<int64_t>(list.count / 3);
            }
        }
        // Leaves the state the next frame starts from. glClear respects the depth mask, so with it
        // still off the old frame's depth would stay.
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }

    // --- Particles ---------------------------------------------------------

    Program particles;
    GLuint particleVao = 0;
    GLuint particleCorners = 0;
    GLuint particleBuffer = 0;
    size_t particleCapacity = 0;
    std::vector<float> particleData;  // per quad: centre, size, colour

    // One quad of two triangles, shared by all particles, and a second buffer with the data of
    // each. The corners lie at -0.5 and 0.5, so a particle's size is the full width of its quad.
    void CreateParticles() {
        particles = Link(kParticleFragmentShader, "particles", kParticleVertexShader);
        const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                                 -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
        glGenVertexArrays(1, &particleVao);
        glBindVertexArray(particleVao);
        glGenBuffers(1, &particleCorners);
        glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glGenBuffers(1, &particleBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        // The corner attribute has no divisor and moves per vertex; centre and colour move once
        // per particle.
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>(4 * sizeof(float)));
        glVertexAttribDivisor(2, 1);
        glBindVertexArray(0);
    }

    // Every live particle of every running burst, blended over the island
    // without writing depth.
    void DrawParticles(const Matrix4& viewProjection, const Matrix4& view, RenderStats& stats) {
        // The particles of all bursts go into one array and one call. They are not sorted by
        // depth: they are blended in the order of the bursts and their pools.
        particleData.clear();
        for (const ParticleBurst* burst : ParticleBurst::All()) {
            if (!burst->IsPlaying()) {
                continue;
            }
            for (const auto& p : burst->Pool()) {
                if (!p.Alive()) {
                    continue;
                }
                const Color c = burst->ColorOf(p);
                // The order is that of the attributes: location 1 reads the first four floats,
                // with the size as w, and location 2 the last four.
                const float quad[8] = {p.position.x, p.position.y, p.position.z, burst->SizeOf(p),
                                       c.r,          c.g,          c.b,          c.a};
                particleData.insert(particleData.end(), quad, quad + 8);
            }
        }
        if (particleData.empty()) {
            return;
        }
        glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
        const size_t bytes = particleData.size() * sizeof(float);
        if (bytes > particleCapacity) {
            particleCapacity = std::max(bytes, particleCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleData.data());
        // The camera's right and up in the world: the rows of the view's rotation.
        const Vector3 right(view[0][0], view[1][0], view[2][0]);
        const Vector3 up(view[0][1], view[1][1], view[2][1]);
        glUseProgram(particles.id);
        glUniformMatrix4fv(particles.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3f(particles.Uniform("uRight"), right.x, right.y, right.z);
        glUniform3f(particles.Uniform("uUp"), up.x, up.y, up.z);
        glBindVertexArray(particleVao);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Particles are still tested against the island's depth, but do not write their own, so
        // the transparent edge of one quad cannot cut a hole in another behind it.
        glDepthMask(GL_FALSE);
        // Eight floats per particle, so 80 floats are 10 instances and 20 triangles.
        const auto count = static_cast<GLsizei>(particleData.size() / 8);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
        ++stats.drawCalls;
        stats.triangles += 2 * count;
        stats.instances += count;
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    // An unknown shader gets a copy of "lit" under its own name, so the warning comes once and
    // later look-ups find the entry. Render keeps pointers to the results in its batches; they
    // stay valid as the map grows, because unordered_map does not move its elements.
    Program& ProgramFor(const std::string& shader) {
        auto it = programs.find(shader);
        if (it == programs.end()) {
            Log::Warning("Unknown shader \"" + shader + "\": drawing it lit");
            it = programs.emplace(shader, programs.at("lit")).first;
        }
        return it->second;
    }
};

// --- The frame -----------------------------------------------------------------

GlRenderer::GlRenderer() : _impl(std::make_unique<Impl>()) {
    _impl->programs.emplace("lit", Link(LitShader("u_Glow").c_str(), "lit"));
    _impl->programs.emplace("hoover", Link(LitShader(kHooverGlow).c_str(), "hoover"));
    _impl->programs.emplace("unlit", Link(kUnlitFragmentShader, "unlit"));
    _impl->depth = Link(kDepthFragmentShader, "shadow depth", kDepthVertexShader);
    glGenBuffers(1, &_impl->instanceBuffer);
    _impl->CreateShadowMap();
    _impl->CreateUi();
    _impl->CreateParticles();
}

// Deletes the GL objects by hand, since they are plain numbers that Impl's own destruction would
// not free. The context must still be current.
GlRenderer::~GlRenderer() {
    for (auto& [mesh, gpu] : _impl->meshes) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vertices);
        glDeleteBuffers(1, &gpu.indices);
    }
    // Several names may share one program, the copies ProgramFor made of "lit", so each id is
    // deleted only the first time it turns up.
    std::vector<GLuint> deleted;
    for (auto& [name, program] : _impl->programs) {
        if (std::find(deleted.begin(), deleted.end(), program.id) == deleted.end()) {
            glDeleteProgram(program.id);
            deleted.push_back(program.id);
        }
    }
    glDeleteBuffers(1, &_impl->instanceBuffer);
    glDeleteProgram(_impl->depth.id);
    glDeleteProgram(_impl->ui.id);
    glDeleteProgram(_impl->particles.id);
    glDeleteVertexArrays(1, &_impl->particleVao);
    glDeleteBuffers(1, &_impl->particleCorners);
    glDeleteBuffers(1, &_impl->particleBuffer);
    glDeleteVertexArrays(1, &_impl->uiVao);
    glDeleteBuffers(1, &_impl->uiBuffer);
    glDeleteTextures(1, &_impl->atlas);
    glDeleteFramebuffers(1, &_impl->shadowFramebuffer);
    glDeleteTextures(1, &_impl->shadowMap);
}

// Draws one frame into the default framebuffer and counts it in _stats. The order matters: the
// batches are sorted out and uploaded first, the shadow map is drawn before the colours that
// sample it, and what blends comes after the opaque surfaces it lies over.
void GlRenderer::Render(int width, int height, const UiBatcher& ui) {
    Impl& d = *_impl;
    _stats = {};
    Camera* camera = Camera::Current();
    // Also the fog's colour further down, so distant objects fade into the background.
    const Color sky = camera ? camera->background : Color{0.45f, 0.75f, 0.95f, 1.0f};
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A minimized window can have no height, and the aspect ratio below divides by it.
    if (width <= 0 || height <= 0) {
        return;
    }
    // Without a camera the frame is the background and the screen's interface. The batches are
    // left as they are, and the next frame with a camera checks them.
    if (!camera) {
        d.DrawUi(ui, width, height, nullptr, _stats);
        return;
    }

    const Matrix4 view = camera->ViewMatrix();
    const Matrix4 viewProjection =
        camera->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height)) * view;
    const Vector3 cameraPosition = camera->GetTransform()->Position();

    DirectionalLight* light = DirectionalLight::Current();
    const Vector3 lightDirection =
        light ? light->GetTransform()->Forward() : glm::normalize(Vector3(0.3f, -1.0f, 0.4f));
    const Color lightColor = light ? light->color : Color{1, 1, 1, 1};
    const float intensity = light ? light->intensity : 1.0f;
    const Color ambient = light ? light->ambient : Color{0.5f, 0.5f, 0.55f, 1};

    // The sun's view of what the camera looks at, for shadows.
    const Vector3 forward = camera->GetTransform()->Forward();
    // Looking down, the focus is where the camera's line of sight meets the ground at y = 0: from
    // a height of 20 with forward.y = -0.5 that is 20 / 0.5 = 40 units along it. A level or upward
    // view meets no ground ahead, or only far off, so it takes a point 20 units ahead instead.
    Vector3 focus = cameraPosition + forward * 20.0f;
    if (forward.y < -0.05f) {
        focus = cameraPosition + forward * (-cameraPosition.y / forward.y);
    }
    // The shadow map covers 2 * 32 = 64 units each way around the focus, so one of its 2048 texels
    // is 64 / 2048 = 0.03125 units wide. A larger reach shadows more of the island, but more
    // coarsely.
    const float reach = 32.0f;
    // lookAt needs an up direction that is not parallel to the view. For a sun almost straight
    // overhead, y would be, and the matrix would break down.
    const Vector3 up = std::abs(lightDirection.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    // The sun's eye stands 60 units before the focus and sees depths from 1 to 140, so casters
    // count from 59 units on the sun's side of the focus to 80 units behind it.
    const Matrix4 lightView = glm::lookAtLH(focus - lightDirection * 60.0f, focus, up);
    const Matrix4 lightProjection = glm::orthoLH_NO(-reach, reach, -reach, reach, 1.0f, 140.0f);
    const Matrix4 shadowMatrix = lightProjection * lightView;

    // Gather: the batches stay until their renderers change; each pass
    // takes only what its view can see.
    if (!d.GatheredStill()) {
        d.Regather();
    }
    const Frustum seen(viewProjection);
    const Frustum lit(shadowMatrix);
    for (auto& batch : d.batches) {
        batch.models.clear();
        batch.shadows.clear();
        Material& material = *batch.key.material;
        // Transparency, program and inputs are read anew each frame, because a material can change
        // its values without its batch being gathered again.
        batch.transparent = material.IsTransparent();
        batch.program = &d.ProgramFor(material.shader);
        InputValues(material, batch.inputs);
        for (MeshVisual* renderer : batch.members) {
            // A member that is not running stays in its batch and is only left out of this frame.
            if (!renderer->IsRunning()) {
                continue;
            }
            const Matrix4& model = renderer->GetTransform()->WorldMatrix();
            Vector3 center, extent;
            WorldBox(*batch.key.mesh, model, center, extent);
            if (seen.Sees(center, extent)) {
                batch.models.push_back(model);
            }
            // Tested apart from the camera's view, since an object out of sight can still throw
            // its shadow into it. Transparent batches cast none.
            if (!batch.transparent && lit.Sees(center, extent)) {
                batch.shadows.push_back(model);
            }
        }
    }

    // The transparent ones from far to near, among them and within each.
    d.order.clear();
    for (size_t i = 0; i < d.batches.size(); ++i) {
        Batch& batch = d.batches[i];
        if (batch.models.empty() || !batch.transparent) {
            continue;
        }
        // Column 3 of a model matrix is the object's position, and in the left-handed view z grows
        // away from the camera. Objects are therefore sorted by their origin, not by their nearest
        // point.
        auto depth = [&](const Matrix4& m) { return (view * m[3]).z; };
        std::sort(batch.models.begin(), batch.models.end(),
                  [&](const Matrix4& a, const Matrix4& b) { return depth(a) > depth(b); });
        // The models now run from far to near, so the last one is the nearest, and it decides the
        // batch's turn among the others.
        batch.nearestDepth = depth(batch.models.back());
        d.order.push_back(i);
    }
    // Stable, by insertion: a few dozen batches, and no buffer to allocate.
    for (size_t i = 1; i < d.order.size(); ++i) {
        // Moves each batch forward past those that are nearer: nearest depths of 30, 12 and 20 end
        // up as 30, 20, 12. The strict comparison leaves equal depths in the order of the batches,
        // so they do not change places from frame to frame.
        const size_t item = d.order[i];
        size_t j = i;
        for (; j > 0 && d.batches[item].nearestDepth > d.batches[d.order[j - 1]].nearestDepth;
             --j) {
            d.order[j] = d.order[j - 1];
        }
        d.order[j] = item;
    }

    // The draws and one upload of every instance of the frame: the opaque
    // batches of one mesh and one look together (the colour is each
    // instance's), then each transparent batch, then the shadow casters of
    // each mesh (depth alone, whatever their material).
    d.instanceData.clear();
    d.draws.clear();
    d.shadowDraws.clear();
    // Appends the models with one colour to the upload and counts them in the draw. The instances
    // of a draw must lie side by side, so a draw has to take all of its own before the next one
    // begins.
    const auto take = [&](Draw& draw, const std::vector<Matrix4>& models, const Color& c) {
        for (const Matrix4& m : models) {
            d.instanceData.push_back({m, Vector4(c.r, c.g, c.b, c.a)});
        }
        draw.count += models.size();
    };
    // Joins the opaque batches of one mesh for which `together` holds. Take batch 0 with 3 red
    // boxes, batch 1 with 4 spheres and batch 2 with 2 blue boxes, all of one look: the boxes
    // become a draw with first 0 and count 5, the spheres one with first 5 and count 4.
    const auto group = [&](std::vector<Draw>& into, bool shadows, auto&& together) {
        // Cleared for each call, as the colour and the shadow draws go over the same batches.
        for (auto& batch : d.batches) {
            batch.drawn = false;
        }
        for (size_t i = 0; i < d.batches.size(); ++i) {
            const Batch& first = d.batches[i];
            const auto& models = shadows ? first.shadows : first.models;
            if (models.empty() || first.transparent || first.drawn) {
                continue;
            }
            Draw draw{first.key.mesh, i, d.instanceData.size(), 0};
            // Starting at i lets the first batch take its own models too, and batches before i
            // need no second look: they were the first of a draw themselves, were taken, or do not
            // count in this pass.
            for (size_t j = i; j < d.batches.size(); ++j) {
                Batch& other = d.batches[j];
                const auto& its = shadows ? other.shadows : other.models;
                if (!its.empty() && !other.transparent && !other.drawn &&
                    other.key.mesh == first.key.mesh && together(first, other)) {
                    other.drawn = true;
                    take(draw, its, other.key.material->color);
                }
            }
            into.push_back(draw);
        }
    };
    // The inputs are uniforms, one value for the whole call, so they have to be equal; the colour
    // may differ because it travels with the instance.
    group(d.draws, false, [](const Batch& a, const Batch& b) {
        return a.program == b.program && a.key.material->shader == b.key.material->shader &&
               std::equal(a.inputs, a.inputs + kMostInputs, b.inputs);
    });
    // Transparent batches are not joined, even when they look alike, since that would break the
    // order from far to near.
    for (size_t i : d.order) {
        const Batch& batch = d.batches[i];
        Draw draw{batch.key.mesh, i, d.instanceData.size(), 0};
        take(draw, batch.models, batch.key.material->color);
        d.draws.push_back(draw);
    }
    group(d.shadowDraws, true, [](const Batch&, const Batch&) { return true; });
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
    const size_t bytes = d.instanceData.size() * sizeof(Instance);
    if (bytes > d.instanceCapacity) {
        // Grown like the interface's buffer, by at least double, so the storage settles at what
        // the busiest frame needed.
        d.instanceCapacity = std::max(bytes, d.instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceCapacity), nullptr,
                     GL_STREAM_DRAW);
    }
    // Never an empty upload: WebGL2 reads a length of 0 as "to the end of
    // the memory", which overflows the buffer.
    if (bytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), d.instanceData.data());
    }

    glEnable(GL_DEPTH_TEST);
    // Both sides of each triangle are drawn, so flat shapes such as the plane show from below as
    // well.
    glDisable(GL_CULL_FACE);

    // Points the instance attributes of the bound vertex array at one place in the upload, since
    // GL 3.3 has no call that starts at a given instance. An instance is 20 floats or 80 bytes, so
    // instance 5 begins at byte 400. The addresses refer to whichever GL_ARRAY_BUFFER is bound
    // now, so instanceBuffer has to be bound first.
    auto pointAt = [&](size_t instance) {
        const size_t at = instance * sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c) {
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(at + c * sizeof(Vector4)));
        }
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(at + offsetof(Instance, color)));
    };
    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFramebuffer);
    // The viewport belongs to the context, not to the framebuffer, so it is set to the map's size
    // here and back to the window's after the pass.
    glViewport(0, 0, Impl::kShadowSize, Impl::kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(d.depth.id);
    glUniformMatrix4fv(d.depth.viewProjection, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    for (const Draw& draw : d.shadowDraws) {
        GpuMesh& gpu = d.Upload(draw.mesh);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
        pointAt(draw.first);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(draw.count));
        ++_stats.drawCalls;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glActiveTexture(GL_TEXTURE0);
    // Bound only now that the map is finished and no longer drawn into. The programs look for it
    // in unit 0, and Upload binds no textures, so it stays there for the whole colour pass.
    glBindTexture(GL_TEXTURE_2D, d.shadowMap);

    Program* current = nullptr;
    bool blending = false;
    for (const Draw& draw : d.draws) {
        const Batch& batch = d.batches[draw.batch];
        const Material& material = *batch.key.material;
        Program& program = *batch.program;
        // A program keeps its own uniform values, so the frame's are set when the program changes
        // and not for each draw.
        if (&program != current) {
            current = &program;
            glUseProgram(program.id);
            glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
            glUniform3f(program.lightDirection, lightDirection.x, lightDirection.y,
                        lightDirection.z);
            // The intensity scales the sun alone; the ambient light keeps its own strength.
            glUniform3f(program.lightColor, lightColor.r * intensity, lightColor.g * intensity,
                        lightColor.b * intensity);
            glUniform3f(program.ambient, ambient.r, ambient.g, ambient.b);
            glUniform3f(program.cameraPosition, cameraPosition.x, cameraPosition.y,
                        cameraPosition.z);
            glUniform3f(program.fogColor, sky.r, sky.g, sky.b);
            glUniformMatrix4fv(program.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
            glUniform1i(program.shadowMap, 0);
            glUniform1f(program.shadowTexel, 1.0f / Impl::kShadowSize);
            glUniform1f(program.Uniform("uTime"), Time::SinceStart());
        }
        // The opaque draws come first in the list, so the state switches at most once. Transparent
        // surfaces are tested against depth but do not write it, so one does not hide another
        // drawn after it.
        if (batch.transparent != blending) {
            blending = batch.transparent;
            if (blending) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        // Every input the shader reads: uniforms outlast a draw, so none may
        // be skipped.
        if (const auto* inputs = ShaderInputs(material.shader)) {
            for (size_t k = 0; k < inputs->size() && k < kMostInputs; ++k) {
                // An input called "Opacity" becomes the uniform "u_Opacity". The string is reused
                // to save an allocation per input.
                d.uniformName.assign("u_");
                d.uniformName += (*inputs)[k].name;
                glUniform1f(program.Uniform(d.uniformName), batch.inputs[k]);
            }
        }
        GpuMesh& gpu = d.Upload(draw.mesh);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
        // Both ways draw the same instances from the same upload. Without instancing each gets its
        // own call of one instance, which shows in the count of draw calls but not in the
        // instances or triangles.
        if (_instancing) {
            pointAt(draw.first);
            glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(draw.count));
            ++_stats.drawCalls;
        } else {
            for (size_t k = 0; k < draw.count; ++k) {
                pointAt(draw.first + k);
                glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, 1);
                ++_stats.drawCalls;
            }
        }
        _stats.triangles += static_cast<int64_t>(draw.mesh->TriangleCount() * draw.count);
        _stats.instances += static_cast<int>(draw.count);
    }
    // Back to no blending and to writing depth, whichever kind of draw came last. Particles and
    // interface set what they need themselves, and follow the island because they are tested
    // against its finished depth.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    d.DrawParticles(viewProjection, view, _stats);
    d.DrawUi(ui, width, height, &viewProjection, _stats);
}

// --- Pictures ------------------------------------------------------------------

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) const {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < height; ++y) {
        // With a height of 3, row 0 of the result comes from row 2 of GL's picture, row 1 from row
        // 1 and row 2 from row 0.
        std::copy_n(pixels.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    flipped.data() + static_cast<size_t>(y) * row);
    }
    // Blending changes the stored alpha too: a surface of alpha 0.5 over an opaque pixel leaves
    // 0.5 * 0.5 + 1 * 0.5 = 0.75. Setting it to 255 keeps a saved picture from being see-through
    // there.
    for (size_t i = 3; i < flipped.size(); i += 4) {
        flipped[i] = 255;
    }
    return flipped;
}

// Takes rows as ReadPixels returns them, top first and width * 4 bytes each with no padding;
// `rgba` must hold height such rows. A picture that cannot be written throws.
void WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        throw Exception("Unable to write the picture \"" + path + "\"");
    }
}

}  // namespace Engine
