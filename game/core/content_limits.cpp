// The ranges the game's content must keep, in one table. Beyond them a level
// would hang a loop (a level lasting 10^9 s, a rewind of 2·10^9 steps a frame),
// overflow a counter, or throw an object out of the street (a car at 3·10^38
// m/s). Every load and --check-content refuse a value outside its range, naming
// the file, the field and the range. The bounds are generous: they exist to
// catch nonsense, not to judge a level.
#include "platform/reflect.h"

namespace game {

namespace {

struct Limit {
    const char* type;
    const char* field;
    double lo, hi;
    const char* unit;
};

constexpr double kWorld = 1000;      // metres from the origin: the street fits well inside
constexpr double kSeconds = 3600;    // no wait, period or level lasts an hour
constexpr double kPixels = 100000;   // user-interface sizes and offsets
constexpr double kEnergy = 1000000;  // energy, costs and rewards

const Limit kLimits[] = {
    // Placement of every object node.
    {"GameObject", "position", -kWorld, kWorld, "m"},
    {"GameObject", "rotation", -3600, 3600, "degrees"},
    {"GameObject", "scale", -1000, 1000, ""},
    // Levels, time and recording.
    {"LevelInfo", "timeLevel", 1, kSeconds, "s"},
    {"LevelInfo", "rewardEnergy", 0, kEnergy, ""},
    {"TimeConfig", "keyframe", 1, 600, "physics steps"},
    {"TimeConfig", "speedRevers", 1, 100, "rewind steps a frame"},
    {"LevelSolution", "energy", 0, kEnergy, ""},
    {"SolutionStep", "time", 0, kSeconds, "s"},
    // Scene objects.
    {"BasicObjectGame", "removeEnergy", 0, kEnergy, ""},
    {"DynamicObjectGame", "timerWaitToStart", 0, kSeconds, "s"},
    {"DynamicObjectGame", "basicSpeed", 0, 100, "m/s"},
    {"DynamicObjectGame", "secondSpeed", 0, 100, "m/s"},
    {"DynamicObjectGame", "rotateSpeed", 0, 1000, "per second"},
    {"DynamicObjectGame", "pathMove", -kWorld, kWorld, "m"},
    {"PeopleObjectGame", "upSpeed", 0, 100, "m/s"},
    {"PeopleObjectGame", "speedAnimationWalk", 0.01, 100, "m/s"},
    {"StaticObjectGame", "timerChangeState", 0, kSeconds, "s"},
    // Profile defaults, energy and quality.
    {"GameData", "SoundValue", 0, 1, ""},
    {"GameData", "MusicValue", 0, 1, ""},
    {"GameData", "VibrationValue", 0, 1, ""},
    {"EnergyInformation", "Energy", 0, kEnergy, ""},
    {"EnergyInformation", "MaxEnergy", 0, kEnergy, ""},
    {"EnergyConfig", "TimeReplenishEnergy", 0.01, 30 * 24 * kSeconds, "s"},
    {"EnergyConfig", "addEnergy", 0, kEnergy, ""},
    {"QualityLevelData", "pixelLightCount", 0, 64, "lights"},
    {"QualityLevelData", "textureQuality", 0, 8, "halvings"},
    {"ManagersCreator", "musicValue", 0, 1, ""},
    {"ControllerGameMode", "valueVideoMusic", 0, 1, ""},
    // Engine components as content uses them.
    {"Collider", "center", -kWorld, kWorld, "m"},
    {"BoxCollider", "size", 0, kWorld, "m"},
    {"SphereCollider", "radius", 0, kWorld, "m"},
    {"CapsuleCollider", "radius", 0, kWorld, "m"},
    {"CapsuleCollider", "height", 0, kWorld, "m"},
    {"Camera", "fieldOfView", 1, 179, "degrees"},
    {"Camera", "nearClipPlane", 0.001, 1000, "m"},
    {"Camera", "farClipPlane", 0.01, 100000, "m"},
    {"Light", "intensity", 0, 100, ""},
    {"Light", "range", 0, 100000, "m"},
    {"ParticleSystem", "duration", 0, kSeconds, "s"},
    {"ParticleSystem", "burstCount", 0, 10000, "particles"},
    {"ParticleSystem", "maxParticles", 0, 10000, "particles"},
    {"ParticleSystem", "rateOverTime", 0, 10000, "particles a second"},
    {"ParticleSystem", "startLifetime", 0, kSeconds, "s"},
    {"ParticleSystem", "startSpeed", -1000, 1000, "m/s"},
    {"ParticleSystem", "startSize", 0, 1000, "m"},
    {"ParticleSystem", "endSize", 0, 1000, "m"},
    {"ParticleSystem", "gravityModifier", -100, 100, ""},
    {"ParticleSystem", "shapeRadius", 0, kWorld, "m"},
    {"SkinnedPart", "center", -kWorld, kWorld, "m"},
    {"SkinnedPart", "size", 0, kWorld, "m"},
    {"Animator", "speed", -100, 100, ""},
    {"AnimatorParameterDesc", "defaultFloat", -1e6, 1e6, ""},
    {"AnimatorConditionDesc", "threshold", -1e6, 1e6, ""},
    {"AnimatorStateDesc", "speed", -100, 100, ""},
    {"AnimatorTransitionDesc", "exitTime", 0, 1000, "loops"},
    {"AnimatorTransitionDesc", "duration", 0, kSeconds, "s"},
    {"AnimationCurveDesc", "keys", -1e6, 1e6, ""},
    {"AnimationClipDesc", "length", -1, kSeconds, "s"},
    {"SoundClipEntry", "length", 0, kSeconds, "s"},
    {"TakeScreenshot", "textureWidth", 1, 8192, "pixels"},
    {"TakeScreenshot", "textureHeight", 1, 8192, "pixels"},
    // Screens.
    {"RectTransform", "anchoredPosition", -kPixels, kPixels, "pixels"},
    {"RectTransform", "sizeDelta", -kPixels, kPixels, "pixels"},
    {"RectTransform", "anchorMin", -10, 10, ""},
    {"RectTransform", "anchorMax", -10, 10, ""},
    {"RectTransform", "pivot", -10, 10, ""},
    {"PortraitLayout", "anchoredPosition", -kPixels, kPixels, "pixels"},
    {"PortraitLayout", "sizeDelta", -kPixels, kPixels, "pixels"},
    {"TextGraphic", "fontSize", 1, 1000, "points"},
    {"LayoutElement", "minWidth", -1, kPixels, "pixels"},
    {"LayoutElement", "minHeight", -1, kPixels, "pixels"},
    {"CanvasScaler", "referenceResolution", 1, kPixels, "pixels"},
    {"CanvasScaler", "scaleFactor", 0.01, 100, ""},
    {"Image", "fillAmount", 0, 1, ""},
    {"CanvasGroup", "alpha", 0, 1, ""},
    {"CustomToast", "showTime", 0, 60, "s"},
    {"CustomToast", "animaTime", 0, 60, "s"},
    {"ScrollSnapRect", "fastSwipeThresholdTime", 0, 60, "s"},
    {"ScrollSnapRect", "fastSwipeThresholdDistance", 0, kPixels, "pixels"},
    {"ScrollSnapRect", "decelerationRate", 0, 1000, ""},
    {"ScrollSnapRect", "indicatorSize", 0, kPixels, "pixels"},
    {"ScrollSnapRect", "indicatorSpacing", -kPixels, kPixels, "pixels"},
};

[[maybe_unused]] const bool g_limitsSet = [] {
    for (const Limit& l : kLimits)
        engine::SetValueLimit(l.type, l.field, l.lo, l.hi, l.unit);
    return true;
}();

}  // namespace

}  // namespace game
