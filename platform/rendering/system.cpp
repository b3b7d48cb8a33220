// The rendering system and backend slot, quality settings and device information.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/rendering.h"

namespace engine {

// ============================================================================
// BACKEND
// ============================================================================

namespace Rendering {
namespace {
// Passes each engine frame to the installed render backend and holds the settings and machine
// facts around it. OnRender gives the backend the RenderingSystem, whose CamerasByDepth and
// CollectDrawItems supply sorted cameras and a flat draw list. The system belongs to the current
// engine, while the backend slot, quality settings and memory override are process-wide and
// outlive it. Quality setters force values into range before storing them, so the getters return
// them as they are.
RenderBackend* g_backend = nullptr;
}
// Stores the bare pointer without taking ownership: the backend must outlive its time in this
// slot. Null turns rendering off.
void SetBackend(RenderBackend* backend) {
    g_backend = backend;
}
RenderBackend* backend() {
    return g_backend;
}
}  // namespace Rendering

// ============================================================================
// RENDERING SYSTEM
// ============================================================================

RenderingSystem& RenderingSystem::Get() {
    return Engine::Current().System<RenderingSystem>();
}

void RenderingSystem::OnRender() {
    RenderBackend* backend = Rendering::backend();
    if (!backend) return;
    backend->RenderFrame(*this);
    // Counts only frames handed to a backend; without one the count stands still.
    ++framesRendered_;
}

void RenderingSystem::OnComponentDestroyed(Component* c) {
    // Components leave in OnDisable; this catches one destroyed without being enabled.
    if (auto* r = dynamic_cast<Renderer*>(c)) Remove(r);
    if (auto* cam = dynamic_cast<Camera*>(c)) Remove(cam);
    if (auto* l = dynamic_cast<Light*>(c)) Remove(l);
    if (auto* p = dynamic_cast<ParticleSystem*>(c)) Remove(p);
}

std::vector<Camera*> RenderingSystem::CamerasByDepth() const {
    // Sorts a copy, so the registration list keeps its order. The sort is stable: cameras of equal
    // depth stay in list order.
    std::vector<Camera*> out = cameras_;
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

// Appends to out without clearing it, so a caller that reuses the vector must empty it first.
void RenderingSystem::CollectDrawItems(std::vector<DrawItem>& out) const {
    for (const Renderer* r : renderers_)
        r->CollectDrawItems(out);
}

// The key alone decides: a second message under a known key is dropped even if its text differs.
void RenderingSystem::WarnOnce(const std::string& key, const std::string& message) {
    for (const std::string& k : warned_)
        if (k == key) return;
    warned_.push_back(key);
    Debug::LogWarning(message);
}

// ============================================================================
// QUALITY SETTINGS
// ============================================================================

namespace QualitySettings {
namespace {
// Reset repeats these starting values, so change both places together.
int g_textureLimit = 0;
int g_pixelLights = 4;
ShadowQuality g_shadows = ShadowQuality::All;
float g_renderScale = 1.0f;
}  // namespace
int masterTextureLimit() {
    return g_textureLimit;
}
void SetMasterTextureLimit(int limit) {
    g_textureLimit = Mathf::Clamp(limit, 0, 3);
}
int pixelLightCount() {
    return g_pixelLights;
}
void SetPixelLightCount(int count) {
    g_pixelLights = count < 0 ? 0 : count;
}
ShadowQuality shadows() {
    return g_shadows;
}
// A number that is no registered ShadowQuality value turns shadows off instead of being stored.
void SetShadows(ShadowQuality mode) {
    g_shadows = EnumInfoOf<ShadowQuality>().IsValid(static_cast<int>(mode)) ? mode : ShadowQuality::Disable;
}
float renderScale() {
    return g_renderScale;
}
// 0.1 is raised to 0.25, while 0, -1, 2 and NaN all give 1; NaN fails every comparison and so
// reaches the last branch.
void SetRenderScale(float scale) {
    // NaN and nonsense go to full size.
    g_renderScale = scale >= 0.25f && scale <= 1.0f ? scale : (scale > 0 && scale < 0.25f ? 0.25f : 1.0f);
}
void Reset() {
    g_textureLimit = 0;
    g_pixelLights = 4;
    g_shadows = ShadowQuality::All;
    g_renderScale = 1.0f;
}
}  // namespace QualitySettings

// ============================================================================
// SYSTEM INFORMATION
// ============================================================================

namespace SystemInfo {
namespace {
// Negative means no override, so 0 MB can still be set as one.
int g_memoryOverride = -1;

int ReadMachineMemory() {
    std::ifstream in("/proc/meminfo");
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        int mb = ParseMemInfo(text.str());
        if (mb >= 0) return mb;
    }
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    // Widened before multiplying, so a 32-bit long cannot overflow: 4194304 pages of 4096 bytes
    // give 16384 MB.
    if (pages > 0 && pageSize > 0)
        return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024LL * 1024LL));
    Debug::LogWarning("SystemInfo: the machine's memory size is unknown; reporting 0 MB");
    return 0;
}
}  // namespace

int systemMemorySize() {
    if (g_memoryOverride >= 0) return g_memoryOverride;
    // Read once, on the first call without an override, and kept for the process; clearing an
    // override brings this value back.
    static const int machine = ReadMachineMemory();
    return machine;
}

void OverrideSystemMemorySize(int mb) {
    g_memoryOverride = mb < 0 ? -1 : mb;
}

// Returns whole megabytes from the MemTotal line, or -1 when it is absent or malformed. "MemTotal:
// 16384256 kB" gives 16384256 / 1024 = 16000, the fraction dropped.
int ParseMemInfo(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        // Moves on before the line is tested, so the continue below cannot loop on the same line;
        // a last line without a newline ends the loop.
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        if (line.rfind("MemTotal:", 0) != 0) continue;
        // 9 is the length of "MemTotal:".
        std::string_view rest = line.substr(9);
        size_t a = rest.find_first_not_of(" \t");
        if (a == std::string_view::npos) return -1;
        rest = rest.substr(a);
        unsigned long long kb = 0;
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            if (kb > (1ULL << 50)) return -1;  // beyond any machine; refuse rather than overflow
            kb = kb * 10 + static_cast<unsigned>(rest[digits] - '0');
            ++digits;
        }
        if (digits == 0) return -1;
        std::string_view unit = rest.substr(digits);
        size_t u = unit.find_first_not_of(" \t");
        unit = u == std::string_view::npos ? std::string_view{} : unit.substr(u);
        // Trailing blanks and the carriage return of CRLF text would otherwise make the unit
        // comparison fail.
        while (!unit.empty() && (unit.back() == '\r' || unit.back() == ' ' || unit.back() == '\t'))
            unit.remove_suffix(1);
        // The digit loop keeps kb below about 10 * 2^50, so even the GB case, times 1024, fits in
        // 64 bits. A missing unit counts as kB.
        unsigned long long mb = 0;
        if (unit == "kB" || unit.empty())
            mb = kb / 1024;
        else if (unit == "MB")
            mb = kb;
        else if (unit == "GB")
            mb = kb * 1024;
        else
            return -1;
        // Sizes too large for an int are capped, not wrapped to a negative that would read as
        // failure.
        return mb > static_cast<unsigned long long>(INT32_MAX) ? INT32_MAX : static_cast<int>(mb);
    }
    return -1;
}

std::string graphicsDeviceType() {
    RenderBackend* backend = Rendering::backend();
    return backend ? backend->deviceType() : std::string("Null");
}
}  // namespace SystemInfo

}  // namespace engine
