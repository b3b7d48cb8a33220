// The content reader: any bytes as a JSON document, built as an object tree and
// read as every registered record type. Nothing may crash or leak.
#include <string>

#include "platform/content.h"
#include "tests/fuzz/fuzz.h"

QUEN_FUZZ_TARGET(content) {
    using namespace engine;
    static Engine* engine = [] {
        Logger::SetPrintToStderr(false);
        return new Engine();
    }();
    (void)engine;
    std::string text(reinterpret_cast<const char*>(data), size);
    Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return 0;
    std::vector<ContentProblem> problems;
    if (doc.is_object()) {
        auto root = Content::BuildDetached(doc, "fuzz.json", problems);
        if (root) {
            WriteContext w;
            w.root = root.get();
            Json again = Content::Describe(*root, w);
            std::vector<ContentProblem> second;
            auto copy = Content::BuildDetached(again, "fuzz-copy.json", second);
            (void)copy;
        }
    }
    for (const TypeInfo* t : TypeRegistry::All()) {
        if (t->isComponent() || !t->makeRecord_) continue;
        std::shared_ptr<void> rec = t->makeRecord_();
        ReadContext ctx;
        ctx.file = "fuzz.json";
        ctx.problems = &problems;
        detail::ReadRecordFields(*t, rec.get(), doc, ctx);
    }
    return 0;
}
