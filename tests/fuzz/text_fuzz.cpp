// Fuzzes the text-resource loader: any bytes as the resource file, read from a
// content folder as the game reads Localization.xml, loaded in English and
// Russian, then looked up by index and by key. Nothing may crash, and a loaded
// source must answer consistently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/localisation/system_language.h"
#include "game/localisation/text_source.h"
#include "platform/log.h"
#include "platform/xml.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/scratch_folder.h"

using namespace game;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Exercise(DTextSource& source) {
    const int total = source.KeysTotal();
    Check(total >= 0);
    Check(source.inited || total == 0);
    for (int i = -1; i <= total && i < 16; ++i) {
        std::string text = source.GetLocalText(i);
        if (i < 0 || i >= total) Check(text.empty());
    }
    source.GetLocalText("a");
    source.GetLocalText("a", "b");
    source.GetLocalText(std::string_view());
}

}  // namespace

QUEN_FUZZ_TARGET(text) {
#if defined(QUEN_LIBFUZZER)
    static const bool quiet = [] {
        engine::Logger::SetEnabled(false);
        return true;
    }();
    (void)quiet;
#endif
    // The bytes are the resource file itself, read from a content folder as the game reads it.
    static const std::string folder = quen_fuzz::MakeScratchFolder("text-fuzz");
    {
        std::ofstream out(folder + "/Localization.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string savedContent = engine::Application::contentPath();
    engine::Application::SetContentPath(folder);
    SetSystemLanguageOverride("en");
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The document itself: walk every entry and attribute as the loader does.
    engine::XmlDocument doc = engine::XmlDocument::Parse(text);
    if (doc.ok())
        for (engine::XmlElement e : doc.root().children()) {
            (void)doc.LineOf(e);
            for (engine::XmlAttribute a : e.attributes())
                (void)a.markup();
        }

    DTextSource source;
    source.resource = "Localization";
    source.Init();
    Exercise(source);
    source.ChangeLanguage("RU");
    Exercise(source);
    source.Init(true);
    Exercise(source);
    source.ChangeLanguage("DE");
    Exercise(source);

    SetSystemLanguageOverride("");
    engine::Application::SetContentPath(savedContent);
    return 0;
}
