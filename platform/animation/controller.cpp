// Animator controller content: records, reading, checking, building and the
// controller library.
#include <algorithm>
#include <array>
#include <map>

#include "platform/animation.h"

namespace engine {

// ============================================================================
// HASH
// ============================================================================

namespace {
// Builds the byte-at-a-time table of the reflected CRC-32 during compilation. Entry i is i after
// eight shift steps, each mixing in the polynomial when the bit shifted out is 1. For i = 128,
// seven shifts leave 1 and the eighth gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();
}  // namespace

// CRC-32 of the name's bytes, so it is case-sensitive and an empty name gives 0. The cast to int
// means that about half of all hashes are negative; a sign test cannot tell a valid hash from a
// missing one.
int Animator::StringToHash(std::string_view name) {
    std::uint32_t c = 0xFFFFFFFFu;
    // Reading each char as unsigned keeps bytes of 0x80 and above from being sign-extended before
    // the XOR.
    for (unsigned char ch : name)
        c = kCrcTable[(c ^ ch) & 0xFFu] ^ (c >> 8);
    c ^= 0xFFFFFFFFu;
    return static_cast<int>(c);
}

// ============================================================================
// RECORDS AND CODECS
// ============================================================================

ENGINE_REGISTER_RECORD(AnimatorParameterDesc) {
    // The quoted strings are the keys used in content files and the pointers name the members. A
    // member can be renamed freely, but changing a string changes the file format.
    t.Field("name", &AnimatorParameterDesc::name);
    t.Field("type", &AnimatorParameterDesc::type);
    t.Field("defaultFloat", &AnimatorParameterDesc::defaultFloat);
    t.Field("defaultBool", &AnimatorParameterDesc::defaultBool);
}

ENGINE_REGISTER_RECORD(AnimatorConditionDesc) {
    t.Field("parameter", &AnimatorConditionDesc::parameter);
    t.Field("mode", &AnimatorConditionDesc::mode);
    t.Field("threshold", &AnimatorConditionDesc::threshold);
}

ENGINE_REGISTER_RECORD(AnimatorStateDesc) {
    t.Field("name", &AnimatorStateDesc::name);
    t.Field("clip", &AnimatorStateDesc::clip);
    t.Field("speed", &AnimatorStateDesc::speed);
    t.Field("speedParameter", &AnimatorStateDesc::speedParameter);
    t.Field("loop", &AnimatorStateDesc::loop);
    t.Field("behaviours", &AnimatorStateDesc::behaviours);
}

ENGINE_REGISTER_RECORD(AnimatorTransitionDesc) {
    t.Field("from", &AnimatorTransitionDesc::from);
    t.Field("to", &AnimatorTransitionDesc::to);
    t.Field("conditions", &AnimatorTransitionDesc::conditions);
    t.Field("hasExitTime", &AnimatorTransitionDesc::hasExitTime);
    t.Field("exitTime", &AnimatorTransitionDesc::exitTime);
    t.Field("duration", &AnimatorTransitionDesc::duration);
    t.Field("canTransitionToSelf", &AnimatorTransitionDesc::canTransitionToSelf);
}

ENGINE_REGISTER_RECORD(AnimationCurveDesc) {
    t.Field("path", &AnimationCurveDesc::path);
    t.Field("property", &AnimationCurveDesc::property);
    t.Field("interpolation", &AnimationCurveDesc::interpolation);
    t.Field("keys", &AnimationCurveDesc::keys);
}

ENGINE_REGISTER_RECORD(AnimationClipDesc) {
    t.Field("name", &AnimationClipDesc::name);
    t.Field("length", &AnimationClipDesc::length);
    t.Field("curves", &AnimationClipDesc::curves);
}

ENGINE_REGISTER_RECORD(AnimatorController) {
    t.Field("name", &AnimatorController::name);
    t.Field("parameters", &AnimatorController::parameters);
    t.Field("defaultState", &AnimatorController::defaultState);
    // Required only asks for the field to be present; Build also refuses an empty list.
    t.Field("states", &AnimatorController::states).Required();
    t.Field("transitions", &AnimatorController::transitions);
    t.Field("clips", &AnimatorController::clips);
    // Checking a loaded controller builds it, so a file that loads is ready to run.
    t.Check([](const AnimatorController& c, CheckContext& ctx) {
        // Build appends plain ContentProblems, so they are gathered here first and passed on
        // through ctx with just their field and message. Build also keeps its result inside c, so
        // a later runtime() on the same object does not build again.
        std::vector<ContentProblem> found;
        c.Build(ctx.file, found);
        for (const ContentProblem& p : found)
            ctx.Problem(p.field, p.message);
    });
}

// Accepts a number, a list of 1 to 4 numbers or a colour string, and records in count how many
// components were given. The value is reset first, so nothing from an earlier read survives in
// components the new value leaves out.
void FieldCodec<CurveValue>::Read(CurveValue& out, const Json& v, ReadContext& ctx) {
    out = CurveValue{};
    if (v.is_number()) {
        out.count = 1;
        detail::ReadFloat(v, out.v[0], ctx);
        return;
    }
    if (v.is_string()) {
        Color c;
        if (!Color::FromHex(v.get<std::string>(), c)) {
            ctx.Problem("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + v.dump());
            return;
        }
        out.v = {c.r, c.g, c.b, c.a};
        // A colour string counts as four components, with or without alpha digits. Since Build
        // wants the same count on every key of a curve, hex strings cannot be mixed with
        // three-number lists in one curve.
        out.count = 4;
        return;
    }
    if (v.is_array() && !v.empty() && v.size() <= 4) {
        out.count = static_cast<int>(v.size());
        detail::ReadFloats(v, out.v.data(), out.count, out.count, ctx, "a list of 1 to 4 numbers");
        return;
    }
    // For a list the message gives its length, such as "a list of 5", because its type alone would
    // not show what was wrong.
    ctx.Problem(
        "expected a number, a list of 1 to 4 numbers or a colour, got " +
        (v.is_array() ? "a list of " + std::to_string(v.size()) : std::string(detail::JsonTypeName(v))));
}

// Writes a single component as a bare number and anything else as a list. A colour that was read
// from a hex string therefore comes back as four numbers, which Read accepts as the same kind of
// value.
Json FieldCodec<CurveValue>::Write(const CurveValue& v, WriteContext&) {
    if (v.count == 1) return v.v[0];
    Json a = Json::array();
    for (int i = 0; i < v.count; ++i)
        a.push_back(v.v[i]);
    return a;
}

// Reads a key either as the pair [time, value] or as an object with both fields. Each part is read
// inside its own field scope, so that a problem is reported against the time or the value and not
// just the key.
void FieldCodec<AnimationKey>::Read(AnimationKey& out, const Json& v, ReadContext& ctx) {
    if (v.is_array() && v.size() == 2) {
        {
            // The inner braces end this scope before the one for the value opens; without them the
            // value would be read while the time scope was still active.
            detail::FieldScope scope(ctx, "time");
            detail::ReadFloat(v[0], out.time, ctx);
        }
        detail::FieldScope scope(ctx, "value");
        FieldCodec<CurveValue>::Read(out.value, v[1], ctx);
        return;
    }
    if (v.is_object()) {
        // Unknown fields do not stop the loop, so one pass reports all of them. The flags record
        // that a field was present, even if its content was bad, so a malformed time is not also
        // reported as missing.
        bool hasTime = false, hasValue = false;
        for (auto it = v.begin(); it != v.end(); ++it) {
            detail::FieldScope scope(ctx, it.key());
            if (it.key() == "time") {
                hasTime = true;
                detail::ReadFloat(it.value(), out.time, ctx);
            } else if (it.key() == "value") {
                hasValue = true;
                FieldCodec<CurveValue>::Read(out.value, it.value(), ctx);
            } else {
                ctx.Problem("unknown field of a key (expected time and value)");
            }
        }
        if (!hasTime || !hasValue) ctx.Problem("a key needs a time and a value");
        return;
    }
    ctx.Problem(std::string("expected a key [time, value] or {\"time\": t, \"value\": v}, got ") +
                detail::JsonTypeName(v));
}

// Writes the short pair form even if the key was read from an object.
Json FieldCodec<AnimationKey>::Write(const AnimationKey& v, WriteContext& ctx) {
    return Json::array({v.time, FieldCodec<CurveValue>::Write(v.value, ctx)});
}

// ============================================================================
// BUILD
// ============================================================================

namespace {

// Collects problems in the caller's list and counts those added by this build. The separate count
// matters because the list may already hold entries from elsewhere, so its size cannot tell
// whether this build failed.
struct Checker {
    const std::string& file;
    std::vector<ContentProblem>& problems;
    int count = 0;
    void Problem(const std::string& field, std::string message) {
        ++count;
        problems.push_back({file, "", AnimatorController::StaticType().name(), field, std::move(message)});
    }
};

// Makes one step of a field path: Indexed("curves", 2) gives "curves[2]", and callers join the
// steps with dots, as in "clips[0].curves[2].keys".
std::string Indexed(const char* list, size_t i) {
    return std::string(list) + "[" + std::to_string(i) + "]";
}

// Splits "localPosition.x" or "material[1]._Color.a" into a target and a component range.
bool ParseProperty(const std::string& text, RuntimeAnimatorController::Target& target, int& first, int& count,
                   std::string& error) {
    using Kind = RuntimeAnimatorController::TargetKind;
    // Turns a suffix into a component range. An empty suffix sets count to -1, which Build later
    // replaces with the number of values in the keys. With letters "xyz", ".y" gives first 1 and
    // count 1. Any other suffix returns false and leaves the range untouched.
    auto axis = [&](std::string_view suffix, const char* letters) {
        if (suffix.empty()) {
            first = 0;
            count = -1;  // whole value
            return true;
        }
        if (suffix.size() == 2 && suffix[0] == '.') {
            for (int i = 0; letters[i]; ++i)
                if (suffix[1] == letters[i]) {
                    first = i;
                    count = 1;
                    return true;
                }
        }
        return false;
    };
    struct Named {
        const char* name;
        Kind kind;
    };
    // localRotation and localEulerAngles share one kind, so curves using either name on the same
    // path animate the same target and count as overlapping.
    static const Named vectors[] = {{"localPosition", Kind::LocalPosition},
                                    {"localEulerAngles", Kind::LocalEulerAngles},
                                    {"localRotation", Kind::LocalEulerAngles},
                                    {"localScale", Kind::LocalScale}};
    for (const Named& n : vectors) {
        std::string_view name = n.name;
        if (text.compare(0, name.size(), name) != 0) continue;
        std::string_view rest = std::string_view(text).substr(name.size());
        // A matching prefix is not enough: "localScaleX" starts with localScale but has no dot
        // after it, so it falls through to the unknown property error.
        if (!rest.empty() && rest[0] != '.') continue;
        target.kind = n.kind;
        if (axis(rest, "xyz")) return true;
        error =
            "unknown axis \"" + std::string(rest) + "\" of " + std::string(name) + " (expected .x, .y or .z)";
        return false;
    }
    std::string_view s = text;
    // Example: "material[12]._Color.a" loses its first 8 characters, leaving "[12]._Color.a". The
    // bracket closes at 3, so the digits are "12" and the slot is 12. Then the property is
    // "_Color" and the suffix ".a" gives first 3, count 1. Without brackets the slot is 0.
    if (s.rfind("material", 0) == 0) {
        s.remove_prefix(8);
        target.kind = Kind::MaterialColor;
        target.slot = 0;
        if (!s.empty() && s[0] == '[') {
            size_t close = s.find(']');
            std::string_view digits = s.substr(1, close == std::string_view::npos ? 0 : close - 1);
            // At most three digits are accepted, so the slot is 0 to 999 and std::stoi below can
            // neither overflow nor meet a non-digit.
            if (close == std::string_view::npos || digits.empty() || digits.size() > 3 ||
                digits.find_first_not_of("0123456789") != std::string_view::npos) {
                error = "expected a material slot number in \"material[n]\", got \"" + text + "\"";
                return false;
            }
            target.slot = std::stoi(std::string(digits));
            s.remove_prefix(close + 1);
        }
        if (s.size() < 2 || s[0] != '.') {
            error = "expected \"material.<property>\" or \"material[n].<property>\", got \"" + text + "\"";
            return false;
        }
        s.remove_prefix(1);
        // The first dot ends the property name, so a name cannot itself contain a dot; whatever
        // follows must be a single channel.
        size_t dot = s.find('.');
        target.property = std::string(s.substr(0, dot));
        std::string_view suffix = dot == std::string_view::npos ? std::string_view{} : s.substr(dot);
        if (target.property.empty()) {
            error = "a material colour needs a property name, got \"" + text + "\"";
            return false;
        }
        if (axis(suffix, "rgba")) return true;
        error = "unknown channel \"" + std::string(suffix) + "\" of a colour (expected .r, .g, .b or .a)";
        return false;
    }
    error = "unknown property \"" + text +
            "\" (expected localPosition, localEulerAngles, localScale or material.<property>, whole or one "
            "axis such as .x or .a)";
    return false;
}

// The component range is deliberately not part of a target: localPosition.x and localPosition.y on
// one path are two curves sharing a single target.
bool SameTarget(const RuntimeAnimatorController::Target& a, const RuntimeAnimatorController::Target& b) {
    return a.kind == b.kind && a.path == b.path && a.slot == b.slot && a.property == b.property;
}

}  // namespace

// Checks the description and turns its names into indices. The order is fixed: states look up
// parameters and clips, and transitions look up states and parameters, so each section must be
// filled before the next reads it. A problem does not end the build; the rest is still checked so
// that one run reports as much as possible, and null is returned at the end.
std::shared_ptr<const RuntimeAnimatorController> RuntimeAnimatorController::Build(
    const AnimatorController& desc, const std::string& file, std::vector<ContentProblem>& problems) {
    using PType = AnimatorControllerParameterType;
    using Mode = AnimatorConditionMode;
    Checker check{file, problems};
    constexpr const char* kAnyState = AnimatorController::kAnyState;
    constexpr const char* kLayerName = AnimatorController::kLayerName;
    auto c = std::make_shared<RuntimeAnimatorController>();
    c->name_ = desc.name;

    // ---- Parameters. ----
    for (size_t i = 0; i < desc.parameters.size(); ++i) {
        const AnimatorParameterDesc& p = desc.parameters[i];
        std::string where = Indexed("parameters", i);
        if (p.name.empty()) {
            check.Problem(where + ".name", "a parameter needs a name");
            continue;
        }
        // FindParameter searches the list built so far, so the first use of a name passes and
        // later ones are reported. Names that refer to a duplicated parameter resolve to the first
        // one.
        if (c->FindParameter(p.name) >= 0) {
            check.Problem(where + ".name", "a second parameter named \"" + p.name + "\"");
            continue;
        }
        // A trigger starts unset whatever defaultBool says.
        c->parameters_.push_back(
            {p.name, p.type, p.defaultFloat, p.type == PType::Trigger ? false : p.defaultBool});
    }

    // ---- Clips. ----
    for (size_t ci = 0; ci < desc.clips.size(); ++ci) {
        const AnimationClipDesc& cd = desc.clips[ci];
        std::string where = Indexed("clips", ci);
        if (cd.name.empty()) check.Problem(where + ".name", "a clip needs a name");
        for (const Clip& other : c->clips_)
            if (!cd.name.empty() && other.name == cd.name)
                check.Problem(where + ".name", "a second clip named \"" + cd.name + "\"");
        Clip clip;
        clip.name = cd.name;
        // Latest key time over the curves accepted so far. Key times are checked to be 0 or more,
        // so 0 is a suitable start; curves skipped by a continue do not count.
        float lastKey = 0;
        for (size_t ki = 0; ki < cd.curves.size(); ++ki) {
            const AnimationCurveDesc& kd = cd.curves[ki];
            std::string cw = where + "." + Indexed("curves", ki);
            Target target;
            target.path = kd.path;
            int first = 0, count = 0;
            std::string error;
            if (!ParseProperty(kd.property, target, first, count, error)) {
                check.Problem(cw + ".property", error);
                continue;
            }
            if (kd.keys.empty()) {
                check.Problem(cw + ".keys", "a curve needs at least one key");
                continue;
            }
            const bool isColor = target.kind == TargetKind::MaterialColor;
            // The first key decides how many values each key of this curve must have.
            int valueCount = kd.keys[0].value.count;
            bool ok = true;
            // Stops at the first bad key, since one misplaced time could otherwise make the keys
            // after it look wrong too.
            for (size_t k = 0; k < kd.keys.size() && ok; ++k) {
                const AnimationKey& key = kd.keys[k];
                std::string kw = cw + "." + Indexed("keys", k);
                // Times must be strictly increasing, so two keys at the same time are refused. The
                // comparison is written as a negated greater-than, which also refuses a NaN after
                // the first key.
                if (key.time < 0) {
                    check.Problem(kw + ".time", "expected a time of 0 seconds or more");
                    ok = false;
                } else if (k > 0 && !(key.time > kd.keys[k - 1].time)) {
                    check.Problem(kw + ".time", "key times must increase (" + std::to_string(key.time) +
                                                    " follows " + std::to_string(kd.keys[k - 1].time) + ")");
                    ok = false;
                }
                if (key.value.count != valueCount) {
                    check.Problem(kw + ".value", "every key of a curve needs the same number of values");
                    ok = false;
                }
            }
            if (!ok) continue;
            // A curve on one axis or channel takes bare numbers: "localPosition.x" with [1, 2, 3]
            // as a key value is refused.
            if (count == 1 && valueCount != 1) {
                check.Problem(cw + ".keys", "\"" + kd.property + "\" takes one number a key, got " +
                                                std::to_string(valueCount));
                continue;
            }
            // The whole-value marker becomes a real count here. Vectors need 3 numbers; colours
            // may have 3 or 4, and with 3 the curve covers only r, g and b.
            if (count == -1) {
                if (isColor ? (valueCount != 3 && valueCount != 4) : valueCount != 3) {
                    check.Problem(cw + ".keys",
                                  std::string("\"") + kd.property + "\" takes " +
                                      (isColor ? "a colour (3 or 4 numbers or \"#rrggbb\")" : "3 numbers") +
                                      " a key, got " + std::to_string(valueCount));
                    continue;
                }
                count = valueCount;
            }
            Curve curve;
            curve.firstComponent = first;
            curve.componentCount = count;
            curve.interpolation = kd.interpolation;
            // Values are stored flat, count to a key, so key k starts at k * componentCount. With
            // 3 components, key 2 occupies values 6 to 8.
            for (const AnimationKey& key : kd.keys) {
                curve.times.push_back(key.time);
                for (int i = 0; i < count; ++i)
                    curve.values.push_back(key.value.v[i]);
            }
            lastKey = std::max(lastKey, kd.keys.back().time);
            // Targets are shared by all clips of the controller, so curves in different clips that
            // animate the same thing get the same index.
            int index = -1;
            for (size_t t = 0; t < c->targets_.size(); ++t)
                if (SameTarget(c->targets_[t], target)) index = static_cast<int>(t);
            if (index < 0) {
                index = static_cast<int>(c->targets_.size());
                c->targets_.push_back(target);
            }
            curve.target = index;
            // Two curves of a clip clash when they share a target and their half-open component
            // ranges meet. A three-number colour covers 0 to 2, so a separate ".a" curve at 3 is
            // allowed, while ".g" at 1 is reported.
            for (const Curve& other : clip.curves)
                if (other.target == index && other.firstComponent < first + count &&
                    first < other.firstComponent + other.componentCount)
                    check.Problem(cw + ".property",
                                  "\"" + kd.property + "\" of \"" + kd.path +
                                      "\" is already animated by another curve of this clip");
            clip.curves.push_back(std::move(curve));
        }
        // A negative length means "not given", and the clip then ends at its last key. A given
        // length may exceed the last key but not fall short of it, apart from a tiny tolerance for
        // float rounding.
        if (cd.length >= 0) {
            if (cd.length + 1e-6f < lastKey)
                check.Problem(where + ".length", "the clip is " + std::to_string(cd.length) +
                                                     " s long but has keys up to " + std::to_string(lastKey) +
                                                     " s");
            clip.length = cd.length;
        } else {
            clip.length = lastKey;
        }
        // The clip is added even when it had problems, so a state that uses it is not also told
        // that the clip does not exist.
        c->clips_.push_back(std::move(clip));
    }

    // ---- States. ----
    if (desc.states.empty()) check.Problem("states", "a controller needs at least one state");
    for (size_t si = 0; si < desc.states.size(); ++si) {
        const AnimatorStateDesc& sd = desc.states[si];
        std::string where = Indexed("states", si);
        State st;
        st.name = sd.name;
        if (sd.name.empty()) check.Problem(where + ".name", "a state needs a name");
        // Transitions compare their from field with this name before looking up states, so a state
        // called this could not be named as the source of a transition.
        if (sd.name == kAnyState) check.Problem(where + ".name", "\"Any State\" is reserved for transitions");
        // Both hashes are kept because FindState accepts either the bare name or the name prefixed
        // with the layer and a dot.
        st.shortNameHash = Animator::StringToHash(sd.name);
        st.fullPathHash = Animator::StringToHash(std::string(kLayerName) + "." + sd.name);
        // FindState returns the first match, so two states with equal short hashes could not be
        // told apart. The name is compared first, so a plain duplicate is reported as that and not
        // as a hash collision.
        for (const State& other : c->states_) {
            if (!sd.name.empty() && other.name == sd.name)
                check.Problem(where + ".name", "a second state named \"" + sd.name + "\"");
            else if (other.shortNameHash == st.shortNameHash)
                check.Problem(where + ".name",
                              "\"" + sd.name + "\" and \"" + other.name + "\" have the same hash");
        }
        // A state without a clip is allowed; StateLength gives it a length of one second.
        if (!sd.clip.empty()) {
            for (size_t k = 0; k < c->clips_.size(); ++k)
                if (c->clips_[k].name == sd.clip) st.clip = static_cast<int>(k);
            if (st.clip < 0)
                check.Problem(where + ".clip", "no clip named \"" + sd.clip + "\" in this controller");
        }
        st.speed = sd.speed;
        if (!sd.speedParameter.empty()) {
            st.speedParameter = c->FindParameter(sd.speedParameter);
            if (st.speedParameter < 0)
                check.Problem(where + ".speedParameter", "no parameter named \"" + sd.speedParameter + "\"");
            else if (c->parameters_[st.speedParameter].type != PType::Float)
                check.Problem(where + ".speedParameter",
                              "\"" + sd.speedParameter + "\" is a " +
                                  ToString(c->parameters_[st.speedParameter].type) +
                                  " parameter; a speed needs a Float");
        }
        st.loop = sd.loop;
        // Behaviours are looked up in the registry during the build, so they must be registered
        // before the controller is loaded. The outcome is cached by AnimatorController::Build, and
        // registering one afterwards does not change it.
        for (size_t b = 0; b < sd.behaviours.size(); ++b)
            if (!StateMachineBehaviours::IsRegistered(sd.behaviours[b]))
                check.Problem(where + "." + Indexed("behaviours", b),
                              "no state behaviour is registered as \"" + sd.behaviours[b] + "\"");
        st.behaviours = sd.behaviours;
        // States are added even when faulty, which keeps their indices equal to those in the
        // description and lets transitions to them resolve without further errors.
        c->states_.push_back(std::move(st));
    }
    auto stateIndex = [&](const std::string& name) {
        for (size_t i = 0; i < c->states_.size(); ++i)
            if (c->states_[i].name == name) return static_cast<int>(i);
        return -1;
    };
    // An empty name leaves the index at its initial value. An unknown one is reported and replaced
    // by 0, though the build then returns null anyway.
    if (!desc.defaultState.empty()) {
        c->defaultState_ = stateIndex(desc.defaultState);
        if (c->defaultState_ < 0) {
            check.Problem("defaultState", "no state named \"" + desc.defaultState + "\"");
            c->defaultState_ = 0;
        }
    }

    // ---- Transitions. ----
    for (size_t ti = 0; ti < desc.transitions.size(); ++ti) {
        const AnimatorTransitionDesc& td = desc.transitions[ti];
        std::string where = Indexed("transitions", ti);
        Transition tr;
        bool ok = true;
        // A from of -1 stands for Any State. stateIndex also returns -1 for an unknown name, so it
        // is ok, and not the index, that marks a failed lookup.
        if (td.from == kAnyState) {
            tr.from = -1;
        } else {
            tr.from = stateIndex(td.from);
            if (tr.from < 0) {
                check.Problem(where + ".from", td.from.empty()
                                                   ? std::string("a transition needs a state to leave "
                                                                 "(a state name or \"Any State\")")
                                                   : "no state named \"" + td.from + "\"");
                ok = false;
            }
        }
        tr.to = stateIndex(td.to);
        if (tr.to < 0) {
            check.Problem(where + ".to", td.to.empty() ? std::string("a transition needs a state to enter")
                                                       : "no state named \"" + td.to + "\"");
            ok = false;
        }
        // Each condition is checked on its own, so several bad ones in a transition are all
        // reported; only fitting ones are stored, with the parameter name replaced by its index.
        for (size_t k = 0; k < td.conditions.size(); ++k) {
            const AnimatorConditionDesc& cd = td.conditions[k];
            std::string cw = where + "." + Indexed("conditions", k);
            int p = c->FindParameter(cd.parameter);
            if (p < 0) {
                check.Problem(cw + ".parameter", "no parameter named \"" + cd.parameter + "\"");
                ok = false;
                continue;
            }
            PType type = c->parameters_[p].type;
            // Float parameters are compared with Greater or Less, Bool ones tested with If or
            // IfNot, and the remaining type takes If alone. A Bool with Greater, for example, is
            // reported with "expected If or IfNot".
            bool fits = (type == PType::Float)  ? (cd.mode == Mode::Greater || cd.mode == Mode::Less)
                        : (type == PType::Bool) ? (cd.mode == Mode::If || cd.mode == Mode::IfNot)
                                                : cd.mode == Mode::If;
            if (!fits) {
                const char* expected = type == PType::Float  ? "Greater or Less"
                                       : type == PType::Bool ? "If or IfNot"
                                                             : "If";
                check.Problem(cw + ".mode", "\"" + cd.parameter + "\" is a " + ToString(type) +
                                                " parameter; " + ToString(cd.mode) +
                                                " does not apply (expected " + expected + ")");
                ok = false;
                continue;
            }
            tr.conditions.push_back({p, cd.mode, cd.threshold});
        }
        // With neither a condition nor an exit time, nothing would say when the transition should
        // happen.
        if (td.conditions.empty() && !td.hasExitTime) {
            check.Problem(where, "a transition needs a condition or an exit time");
            ok = false;
        }
        if (td.exitTime < 0) {
            check.Problem(where + ".exitTime", "expected a normalised time of 0 or more");
            ok = false;
        }
        if (td.duration < 0) {
            check.Problem(where + ".duration", "expected a cross-fade of 0 seconds or more");
            ok = false;
        }
        // Past this point both state indices are known to be valid, apart from the -1 of Any
        // State, which the code below depends on when it indexes states_.
        if (!ok) continue;
        tr.hasExitTime = td.hasExitTime;
        tr.exitTime = td.exitTime;
        tr.duration = td.duration;
        tr.canTransitionToSelf = td.canTransitionToSelf;
        // The index is taken before the push_back, so it is the position the transition is about
        // to occupy. Each state lists its own transitions and Any State ones go in a separate
        // list, both in description order.
        int index = static_cast<int>(c->transitions_.size());
        if (tr.from < 0)
            c->anyState_.push_back(index);
        else
            c->states_[tr.from].transitions.push_back(index);
        c->transitions_.push_back(std::move(tr));
    }

    // Uses this build's own count, because problems may have held entries before the call.
    if (check.count > 0) return nullptr;
    return c;
}

// Matches either the short or the full-path hash and returns -1 when neither is found.
int RuntimeAnimatorController::FindState(int hash) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].shortNameHash == hash || states_[i].fullPathHash == hash) return static_cast<int>(i);
    return -1;
}

// Exact, case-sensitive search returning the index or -1. Build also calls it on the partly filled
// controller to find duplicates, so it must work before the build is complete.
int RuntimeAnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == n) return static_cast<int>(i);
    return -1;
}

// Length in seconds, always above zero. A bad index, a state without a clip and a clip of almost
// no length all give 1, so a caller can divide by the result.
float RuntimeAnimatorController::StateLength(int state) const {
    if (state < 0 || state >= static_cast<int>(states_.size())) return 1;
    int clip = states_[state].clip;
    if (clip < 0) return 1;
    float len = clips_[clip].length;
    // A one-pose clip has no length; its normalised time runs as if it lasted a second.
    return len > 1e-6f ? len : 1.0f;
}

// ============================================================================
// RECORD AND LOADING
// ============================================================================

std::shared_ptr<const RuntimeAnimatorController> AnimatorController::Build(
    const std::string& file, std::vector<ContentProblem>& problems) const {
    // The first call builds and keeps the result, including a null one, so a failed controller is
    // not tried again. Changes made to the record after that call have no effect on the runtime.
    if (!built_) {
        std::vector<ContentProblem> found;
        runtime_ = RuntimeAnimatorController::Build(*this, file, found);
        // Only the field and message are kept; the file is filled in below from the argument of
        // each call, so later callers get the same problems under the file name they passed.
        for (const ContentProblem& p : found)
            problems_.emplace_back(p.field, p.message);
        built_ = true;
    }
    for (const auto& [field, message] : problems_)
        problems.push_back({file, "", StaticType().name(), field, message});
    return runtime_;
}

// Builds on demand if no one has yet. Problems are logged only by the call that does the build;
// later calls quietly return the cached result, which is null for a controller that failed its
// checks.
std::shared_ptr<const RuntimeAnimatorController> AnimatorController::runtime() const {
    if (!built_) {
        // An object with no asset name, such as one made in code, is identified in the log by its
        // own name.
        std::string file = Content::AssetName(this);
        if (file.empty()) file = "animator controller \"" + name + "\"";
        std::vector<ContentProblem> found;
        Build(file, found);
        for (const ContentProblem& p : found)
            Debug::LogError(p.ToString());
    }
    return runtime_;
}

std::shared_ptr<AnimatorController> LoadAnimatorController(const std::string& name,
                                                           std::vector<ContentProblem>* problems) {
    return Content::LoadAsset<AnimatorController>(name, problems);
}

// Reads a controller from JSON already in memory and returns null on any problem. Problems go to
// the caller's list if there is one; otherwise they are gathered locally and logged.
std::shared_ptr<AnimatorController> ParseAnimatorController(const Json& json, const std::string& file,
                                                            std::vector<ContentProblem>* problems) {
    std::vector<ContentProblem> local;
    std::vector<ContentProblem>& out = problems ? *problems : local;
    ReadContext ctx;
    ctx.file = file;
    ctx.component = AnimatorController::StaticType().name();
    ctx.problems = &out;
    auto c = std::make_shared<AnimatorController>();
    FieldCodec<AnimatorController>::Read(*c, json, ctx);
    // The short circuit matters: Build adds its stored problems to out on every call, so calling
    // it after a failed read could list them twice. After a good read it returns the runtime,
    // building it only if that has not happened yet.
    bool ok = ctx.ok() && c->Build(file, out);
    // When the caller supplied a list, local stays empty and nothing is logged, which leaves the
    // reporting to the caller.
    for (const ContentProblem& p : local)
        Debug::LogError(p.ToString());
    return ok ? c : nullptr;
}

}  // namespace engine
