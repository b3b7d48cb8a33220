// The sound catalogue: its record table, reading it with the clips' WAV headers, and its content check.
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/content.h"
#include "platform/sound.h"
#include "platform/storage.h"

namespace engine {

namespace {
// A manifest names files inside its own folder, never a path out of it.
bool IsPlainFileName(const std::string& f) {
    // The first-character test is what refuses ".." and ".", which hold no slash; it also turns
    // away names such as ".click.wav". An empty name is refused too.
    return !f.empty() && f[0] != '.' && f.find('/') == std::string::npos && f.find('\\') == std::string::npos;
}
}  // namespace

// A manifest may leave out "length" and "loop". An absent length stays 0, which ReadSoundCatalogue
// takes as nothing to compare with the WAV header.
ENGINE_REGISTER_RECORD(SoundClipEntry) {
    t.Field("name", &SoundClipEntry::name).Required();
    t.Field("file", &SoundClipEntry::file).Required();
    t.Field("length", &SoundClipEntry::length);
    t.Field("loop", &SoundClipEntry::loop);
}

ENGINE_REGISTER_RECORD(SoundCatalogue) {
    t.Field("sampleRate", &SoundCatalogue::sampleRate);
    t.Field("clips", &SoundCatalogue::clips).Required();
    t.Check([](const SoundCatalogue& c, CheckContext& ctx) {
        std::set<std::string> names;
        for (size_t i = 0; i < c.clips.size(); ++i) {
            const SoundClipEntry& e = c.clips[i];
            const std::string at = "clips[" + std::to_string(i) + "]";
            // Empty names are caught before the set insert, so two unnamed clips are reported as
            // unnamed and not as duplicates. For a repeated name the later entry gets the report.
            if (e.name.empty())
                ctx.Problem(at + ".name", "needs a clip name");
            else if (!names.insert(e.name).second)
                ctx.Problem(at + ".name", "\"" + e.name + "\" is listed twice");
            if (!IsPlainFileName(e.file))
                ctx.Problem(at + ".file",
                            "\"" + e.file + "\" must be a file name inside the folder, not a path");
        }
    });
}

// Works in two stages. Any problem in the manifest's format returns an empty list; after that, a
// bad WAV costs only its own clip. `formatOk` starts false and turns true between the stages, so
// each early return leaves it false.
std::vector<SoundClip> ReadSoundCatalogue(const std::string& folder, const std::string& shownName,
                                          std::vector<ContentProblem>& problems, bool* formatOk) {
    const std::string kType = SoundCatalogue::StaticType().name();
    if (formatOk) *formatOk = false;
    // A problem with the whole file carries neither field nor type name; a problem in a field
    // carries both.
    auto problem = [&](std::string field, std::string message) {
        problems.push_back({shownName, "", field.empty() ? "" : kType, std::move(field), std::move(message)});
    };
    std::string error;
    std::optional<std::string> text = Storage::ReadFile(folder + "/manifest.json", &error);
    if (!text) {
        problem("", "cannot be read: " + error);
        return {};
    }
    std::optional<Json> parsed = Storage::ParseJson(*text, &error);
    if (!parsed) {
        problem("", "is not valid JSON: " + error);
        return {};
    }
    Json doc = std::move(*parsed);
    // The order matters: the object test guards the lookups, and the string test guards
    // get<std::string>(), which throws on another JSON type.
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string() ||
        doc["type"].get<std::string>() != kType) {
        problem("", "an asset file needs \"type\": \"" + kType + "\"");
        return {};
    }
    // "type" belongs to the file's envelope and is not a field of the record, so it goes before
    // the codec reads the rest.
    doc.erase("type");
    SoundCatalogue catalogue;
    // Format problems gather in a list of their own, because `problems` may already hold entries
    // from the caller that must not make this manifest fail.
    std::vector<ContentProblem> found;
    ReadContext ctx;
    ctx.file = shownName;
    ctx.component = kType;
    ctx.problems = &found;
    FieldCodec<SoundCatalogue>::Read(catalogue, doc, ctx);
    // The record's checks run only on a cleanly read catalogue, so they don't add follow-on
    // reports about fields that failed to read.
    if (found.empty()) {
        CheckContext cc;
        cc.file = shownName;
        cc.component = kType;
        cc.problems = &found;
        SoundCatalogue::StaticType().RunChecks(&catalogue, cc);
    }
    if (!found.empty()) {
        problems.insert(problems.end(), found.begin(), found.end());
        return {};
    }
    if (formatOk) *formatOk = true;

    std::vector<SoundClip> clips;
    for (size_t i = 0; i < catalogue.clips.size(); ++i) {
        const SoundClipEntry& e = catalogue.clips[i];
        const std::string at = "clips[" + std::to_string(i) + "]";
        SoundClip clip;
        clip.name = e.name;
        clip.path = folder + "/" + e.file;
        clip.loop = e.loop;
        WavInfo wav;
        std::string why;
        if (!ReadWavInfo(clip.path, wav, &why)) {
            problem(at + ".file", "\"" + e.file + "\" " + why);
            continue;
        }
        // ReadWavInfo accepts a data chunk too small for one frame and gives length 0, so silence
        // of no length is refused here.
        if (!(wav.length > 0)) {
            problem(at + ".file", "\"" + e.file + "\" holds no sound (its data chunk is empty)");
            continue;
        }
        // Reports the clip but keeps it. With 0.5 in the manifest and 0.52 in the header, the gap
        // of 0.02 exceeds the 0.001 tolerance, and the clip still gets 0.52.
        if (e.length > 0 && std::abs(e.length - wav.length) > 1e-3f)
            problem(at + ".length", "says " + std::to_string(e.length) + " s but \"" + e.file + "\" holds " +
                                        std::to_string(wav.length) + " s; run tools/soundgen/soundgen.py");
        clip.length = wav.length;
        clip.sampleRate = wav.sampleRate;
        clip.channels = wav.channels;
        clips.push_back(std::move(clip));
    }
    return clips;
}

namespace {
// The content check reads the manifest's format itself; this adds what only the WAV files can tell.
void CheckSoundFiles(std::vector<ContentProblem>& problems) {
    const std::string folder = Application::contentPath() + "/sounds";
    std::error_code ec;
    // Content without a sound manifest is valid and adds no problems. The error_code overload
    // keeps a file system error from throwing.
    if (!std::filesystem::exists(folder + "/manifest.json", ec)) return;
    std::vector<ContentProblem> found;
    bool formatOk = false;
    ReadSoundCatalogue(folder, "sounds/manifest.json", found, &formatOk);
    // With a broken format the findings are dropped, or the content check would list them twice.
    if (formatOk) problems.insert(problems.end(), found.begin(), found.end());
}
// The comma expression registers the checker during static initialization; the variable exists
// only to make that call happen.
[[maybe_unused]] const bool g_checkerRegistered = (Content::RegisterChecker("sounds", CheckSoundFiles), true);
}  // namespace

}  // namespace engine
