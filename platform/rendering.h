// Rendering data: materials, renderers, particle effects, lights, cameras,
// the screen, quality settings and device information.
//
// Everything here is data that a window backend draws; nothing draws by
// itself. The camera maths are real in every mode, so world-to-screen
// projection and tap rays work headless. A backend implements the short
// RenderBackend list at the end and is installed with Rendering::SetBackend.
//
// Conventions: a left-handed world with +Y up and +Z forward; a camera looks
// along its own +Z; screen pixels run from the bottom-left corner, y up.
//
// Sections: materials | renderers | particles | lights | screen and cameras |
// quality and device | rendering system and backend.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content.h"
#include "platform/scene.h"

namespace engine {

class Camera;
class Light;
class ParticleSystem;
class Renderer;

// ============================================================================
// MATERIALS
// ============================================================================

// How the windowed renderer shades a material. Paving is lit, with square slabs
// two units wide laid in world space (a ground plane's joints). SoftDisc and
// GlowRing are unlit and blended, shaped across the mesh's texture square (the
// top of a flat cylinder, a plane): a disc that fades out towards its rim (a
// contact shadow), and a bright ring that fades out on both sides (a glow).
ENGINE_ENUM(ShaderKind, Lit, Unlit, Transparent, Paving, SoftDisc, GlowRing)

// Colour properties of a material by name ("_Color", "_EmissionColor"), in the
// order they were first set.
struct ColorProperties {
    std::vector<std::pair<std::string, Color>> entries;
    const Color* Find(std::string_view name) const;
    void Set(std::string_view name, Color c);
};

// Colours, an optional texture and a shader kind. Materials are shared assets
// (std::shared_ptr); a renderer makes its own copies on request (see Renderer).
//
// Content file (an asset record): {"type": "Material", "name": "Body", "shader": "Lit",
//   "texture": "textures/skin.png", "colors": {"_Color": "#d09060"}}; the name is
// required, the rest optional. Fields that hold a material take its file name or
// the same fields inline.
class Material {
public:
    ENGINE_RECORD(Material);

    Material() = default;
    explicit Material(std::string name, Color color = Color::white(), ShaderKind shader = ShaderKind::Lit);

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    ShaderKind shader() const { return shader_; }
    void set_shader(ShaderKind s) { shader_ = s; }
    // Name of the main texture in the content folder; empty for none.
    const std::string& mainTexture() const { return texture_; }
    void set_mainTexture(std::string t) { texture_ = std::move(t); }

    bool HasColor(std::string_view property) const { return colors_.Find(property) != nullptr; }
    // The colour property, or white (a neutral tint) when the material has none of that name.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, Color c) { colors_.Set(property, c); }
    const ColorProperties& colors() const { return colors_; }
    // The main colour, "_Color".
    Color color() const { return GetColor("_Color"); }
    void set_color(Color c) { SetColor("_Color", c); }

    // The content file this material was loaded from; empty for copies, inline
    // materials and materials made in code.
    std::string assetPath() const { return Content::AssetName(this); }

    // A copy named "<name> (Instance)", owned by the caller.
    std::shared_ptr<Material> Instantiate() const;

private:
    std::string name_;
    ShaderKind shader_ = ShaderKind::Lit;
    std::string texture_;
    ColorProperties colors_;
};

// A material file by content name, read once and shared (Content::LoadAsset);
// null with the problems (logged when no list is given) when it cannot be used.
std::shared_ptr<Material> LoadMaterial(const std::string& name,
                                       std::vector<ContentProblem>* problems = nullptr);
// Reads a material's fields from JSON (without "type"); null with the problems when
// they are wrong. `file` labels the problems.
std::shared_ptr<Material> ParseMaterial(const Json& json, const std::string& file,
                                        std::vector<ContentProblem>* problems);

template <>
struct FieldCodec<ColorProperties> {
    static void Read(ColorProperties& out, const Json& v, ReadContext& ctx);
    static Json Write(const ColorProperties& v, WriteContext& ctx);
};

// ============================================================================
// RENDERERS
// ============================================================================

// The generated meshes. Sizes follow the usual primitive set: Box a unit cube;
// Sphere of diameter 1; Cylinder and Capsule 2 high along Y with diameter 1;
// Plane 10 x 10 in XZ facing +Y; Quad 1 x 1 in XY facing -Z. All are centred on
// their object's origin.
ENGINE_ENUM(PrimitiveMesh, Box, Sphere, Cylinder, Capsule, Plane, Quad)

// The box a primitive mesh fills in its own space (the sizes above).
Bounds PrimitiveLocalBounds(PrimitiveMesh mesh);
// The world box around a local box placed by `localToWorld`.
Bounds TransformBounds(const Matrix4x4& localToWorld, const Bounds& local);
// The smallest box holding both.
Bounds Encapsulate(const Bounds& a, const Bounds& b);

// One mesh to draw: what a backend needs from a renderer.
struct DrawItem {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Matrix4x4 localToWorld;
    const Material* material = nullptr;  // null: the backend's default material
    bool castShadows = true;
    bool receiveShadows = true;
};

// Common base of mesh and skinned-mesh renderers: the materials and the
// enabled flag (Component::enabled; a disabled renderer is not drawn).
//
// Material rule: `sharedMaterials` are the materials in use, usually shared
// assets. The first call of materials() or material() replaces every shared
// entry by this renderer's own copy, named "<material> (Instance)"; later calls
// return the same copies, so changing them touches this renderer only.
class Renderer : public Component {
    ENGINE_COMPONENT(Renderer, Component)
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    // This renderer's own copies of its materials (made on first access).
    const std::vector<std::shared_ptr<Material>>& materials();
    // The first own copy, or null when the renderer has no material.
    Material* material();
    // The first material in use, without making a copy.
    Material* sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0].get(); }
    // Puts `m` in the first slot as it is (no copy until materials() is asked again).
    void SetSharedMaterial(std::shared_ptr<Material> m);
    void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms);
    // Whether `m` is a copy this renderer made.
    bool IsOwnInstance(const Material* m) const;

    // The meshes to draw this frame.
    virtual void CollectDrawItems(std::vector<DrawItem>& out) const = 0;
    // The world box around everything it draws; false when it draws nothing.
    bool WorldBounds(Bounds& out) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Renderer() = default;

private:
    std::vector<std::weak_ptr<Material>> ownInstances_;
};

// Draws one primitive mesh with the object's transform; a mesh with several
// materials is drawn once with each.
class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer, Renderer)
public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    void CollectDrawItems(std::vector<DrawItem>& out) const override;
};

// A primitive attached to a bone of a skinned model.
struct SkinnedPart {
    ENGINE_RECORD(SkinnedPart);
    // Child path of the bone relative to the renderer's object ("" = the object).
    std::string bone;
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    // Index into the renderer's materials.
    int material = 0;
    // Placement of the mesh in the bone's space; does not move child bones.
    Vector3 center;
    Vector3 size{1, 1, 1};
};

// A model drawn from primitives riding on bones (child transforms that clips
// animate), all sharing this renderer's materials. Recolouring the renderer's
// material instances recolours every part that uses them.
class SkinnedMeshRenderer : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer, Renderer)
public:
    std::vector<SkinnedPart> parts;
    void CollectDrawItems(std::vector<DrawItem>& out) const override;
};

// ============================================================================
// PARTICLES
// ============================================================================

struct Particle {
    Vector3 position;  // world space
    Vector3 velocity;  // units per second
    float age = 0;     // seconds
    float lifetime = 1;
    float size = 0.1f;
    Color color;
};

// A short burst of particles in world space, simulated on game time (a time
// scale of 0 freezes it). Play starts a burst of `burstCount` particles plus
// `rateOverTime` per second; after `duration` seconds the system stops by
// itself unless it loops, and the particles already out live their lifetime.
class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem, Component)
public:
    float duration = 1.0f;  // seconds of game time
    bool loop = false;
    bool playOnAwake = false;
    int burstCount = 20;
    float rateOverTime = 0;  // particles per second while playing
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    float startSize = 0.2f;
    float endSize = 0.0f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float gravityModifier = 0;  // multiples of 9.81 downwards
    float shapeRadius = 0;      // particles start within this sphere
    int maxParticles = 200;
    int randomSeed = 0;  // 0: derived from the instance
    std::shared_ptr<Material> material;

    // Starts a burst; does nothing while already playing.
    void Play();
    // Stops emitting; live particles finish their lifetime.
    void Stop();
    // Removes every live particle.
    void Clear() { particles_.clear(); }
    // Emits `count` particles now.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    // Seconds since the last Play.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    // Advances by `dt` seconds (the engine calls this every frame with game time).
    void Simulate(float dt);

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float NextRandom();
    bool playing_ = false;
    float time_ = 0;
    float emitCarry_ = 0;
    std::uint32_t rng_ = 0;
    std::vector<Particle> particles_;
};

// ============================================================================
// LIGHTS
// ============================================================================

ENGINE_ENUM(LightType, Directional, Point)
ENGINE_ENUM(LightShadows, None, Hard, Soft)

// A directional light shines along its object's forward; a point light lights
// within `range` of its object.
class Light : public Component {
    ENGINE_COMPONENT(Light, Component)
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;  // world units, point lights only
    LightShadows shadows = LightShadows::None;

    void OnEnable() override;
    void OnDisable() override;
};

// ============================================================================
// SCREEN AND CAMERAS
// ============================================================================

// The size of the window's drawable area in pixels; set by the backend, 1920 x
// 1080 headless.
namespace Screen {
int width();
int height();
// Sizes below 1 pixel are raised to 1.
void SetResolution(int width, int height);
}  // namespace Screen

// An RGB picture, 3 bytes a pixel, top row first.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

// PNG files: RGB pictures written (atomically) and read back.
namespace Png {
// The PNG bytes of a picture; empty when it cannot be encoded.
std::string Encode(const PixelImage& image);
// False, with the reason when `error` is given, when it cannot be written.
bool Write(const std::string& path, const PixelImage& image, std::string* error = nullptr);
// Any picture file stb reads, as RGB; false when it cannot.
bool Read(const std::string& path, PixelImage& out);
}  // namespace Png

// A perspective camera looking along its object's +Z.
//
// Screen points are in pixels from the bottom-left corner with y up; their z is
// the depth in world units along the camera's forward. Camera space is the
// camera object's placement without its scale.
class Camera : public Component {
    ENGINE_COMPONENT(Camera, Component)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0;      // lower draws first
    bool isMain = false;  // candidate for Camera::main()
    // Magnification on top of the field of view, set while playing (not content):
    // 2 shows half the width and height around the middle of the view. Every
    // projection (drawing, world to screen, tap rays) uses it. 1 by default.
    float zoom = 1.0f;

    // The first enabled camera on an active object with isMain set, in the order
    // they were enabled; null when there is none.
    static Camera* main();

    int pixelWidth() const { return Screen::width(); }
    int pixelHeight() const { return Screen::height(); }
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const { return projectionMatrix(aspect()); }
    // The projection for a target of another shape (rendering into an image).
    Matrix4x4 projectionMatrix(float aspect) const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    // `screen.z` is the depth along the camera's forward.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // From the near plane through the screen point (z ignored).
    Ray ScreenPointToRay(Vector3 screen) const;
    // Viewport points run 0..1 across the screen.
    Vector3 WorldToViewportPoint(Vector3 world) const;

    // Renders the camera's view into a width x height picture through the backend;
    // headless the picture is empty (and that is logged once).
    PixelImage RenderToImage(int width, int height) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // Field of view (with the zoom applied), clip planes and aspect kept in a range
    // the maths survive.
    void SafeLens(float& fov, float& nearZ, float& farZ) const;
};

// ============================================================================
// QUALITY AND DEVICE
// ============================================================================

ENGINE_ENUM(ShadowQuality, Disable, HardOnly, All)

// Renderer settings that the quality levels choose; read by the backend.
namespace QualitySettings {
// 0: textures at full size; each step halves them. Kept within 0..3.
int masterTextureLimit();
void SetMasterTextureLimit(int limit);
// The most per-pixel lights; 4 by default, never below 0.
int pixelLightCount();
void SetPixelLightCount(int count);
// All by default.
ShadowQuality shadows();
void SetShadows(ShadowQuality mode);
// The share of the window's width and height the 3D scene is drawn at, then
// stretched to the window; the interface is always drawn at full size. 1 by
// default, kept within 0.25..1.
float renderScale();
void SetRenderScale(float scale);
// Back to the defaults above (tests).
void Reset();
}  // namespace QualitySettings

namespace SystemInfo {
// The machine's memory in MB (MemTotal of /proc/meminfo), or the override.
int systemMemorySize();
// Answers `mb` from now on; a negative value goes back to the machine's figure.
void OverrideSystemMemorySize(int mb);
// MemTotal of a /proc/meminfo text in MB (kB / 1024, rounded down); -1 when absent.
int ParseMemInfo(std::string_view text);
// The backend's graphics API ("Null" headless, "OpenGLCore", "OpenGLES2", ...).
std::string graphicsDeviceType();
}  // namespace SystemInfo

// ============================================================================
// RENDERING SYSTEM AND BACKEND
// ============================================================================

class RenderingSystem;

// What a window backend implements; everything else in this header is data it reads.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // The graphics API's name, reported by SystemInfo::graphicsDeviceType().
    virtual std::string deviceType() const = 0;
    // Draws the frame: every enabled camera in depth order, with the world's
    // renderers, lights and particles (once per frame, after LateUpdate).
    virtual void RenderFrame(const RenderingSystem& world) = 0;
    // Draws one camera's view off screen into `out` (width x height, RGB); false
    // when it cannot.
    virtual bool RenderToImage(const Camera& camera, const RenderingSystem& world, int width, int height,
                               PixelImage& out) = 0;
};

namespace Rendering {
// Installs the backend (not owned; null goes back to headless). The backend also
// sets Screen::SetResolution when its window changes.
void SetBackend(RenderBackend* backend);
// The installed backend, or null headless.
RenderBackend* backend();
}  // namespace Rendering

// Keeps the enabled renderers, cameras, lights and particle systems of the
// current engine and hands them to the backend every frame.
class RenderingSystem : public EngineSystem {
public:
    // The current engine's rendering system (created on first use).
    static RenderingSystem& Get();

    int order() const override { return 0; }
    void OnRender() override;
    void OnComponentDestroyed(Component* c) override;

    // In the order they were enabled.
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    // Cameras sorted by depth (stable), the order a frame is drawn in.
    std::vector<Camera*> CamerasByDepth() const;
    // Every enabled renderer's draw items.
    void CollectDrawItems(std::vector<DrawItem>& out) const;
    // Frames handed to a backend so far.
    std::uint64_t framesRendered() const { return framesRendered_; }

    // ---- Used by the components. ----
    void Add(Renderer* r) { AddUnique(renderers_, r); }
    void Remove(Renderer* r) { RemoveOne(renderers_, r); }
    void Add(Camera* c) { AddUnique(cameras_, c); }
    void Remove(Camera* c) { RemoveOne(cameras_, c); }
    void Add(Light* l) { AddUnique(lights_, l); }
    void Remove(Light* l) { RemoveOne(lights_, l); }
    void Add(ParticleSystem* p) { AddUnique(particles_, p); }
    void Remove(ParticleSystem* p) { RemoveOne(particles_, p); }
    // Logs `message` as a warning the first time `key` is seen by this engine.
    void WarnOnce(const std::string& key, const std::string& message);

private:
    template <class T>
    static void AddUnique(std::vector<T*>& v, T* p) {
        for (T* x : v)
            if (x == p) return;
        v.push_back(p);
    }
    template <class T>
    static void RemoveOne(std::vector<T*>& v, T* p) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (*it == p) {
                v.erase(it);
                return;
            }
    }
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ParticleSystem*> particles_;
    std::vector<std::string> warned_;
    std::uint64_t framesRendered_ = 0;
};

}  // namespace engine
