// textcheck: checks the text keys of content and code against the text resource
// and lists every offender (the rules are in textcheck.h).
//
//   quen_textcheck [--content DIR] [--code DIR]... [--resource NAME] [--special NAME]...
//
// Without options, run from the repository root, it checks content/ against the
// code in game/, app/ and platform/. Exits 1 when there is anything to fix.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/textcheck/textcheck.h"

int main(int argc, char** argv) {
    textcheck::Options options;
    options.contentDir = "content";
    bool codeGiven = false;
    for (int i = 1; i < argc; ++i) {
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quen_textcheck: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(argv[i], "--content")) {
            options.contentDir = value();
        } else if (!std::strcmp(argv[i], "--code")) {
            options.codeDirs.emplace_back(value());
            codeGiven = true;
        } else if (!std::strcmp(argv[i], "--resource")) {
            options.resource = value();
        } else if (!std::strcmp(argv[i], "--special")) {
            options.specialResults.emplace_back(value());
        } else {
            std::fprintf(stderr,
                         "usage: quen_textcheck [--content DIR] [--code DIR]... [--resource NAME] [--special "
                         "NAME]...\n");
            return 2;
        }
    }
    if (!codeGiven) options.codeDirs = {"game", "app", "platform"};

    textcheck::Report report = textcheck::Run(options);
    std::fputs(report.ToString().c_str(), stdout);
    std::printf("%zu key references, %d entries, %zu problems\n", report.references.size(), report.entries,
                report.offenders.size());
    return report.ok() ? 0 : 1;
}
