// The solution reader of --level ID --solution FILE: any bytes as the file. It
// reads a solution or says why it cannot, and never throws or crashes; what it
// reads passes its own checks and writes back to a file that reads the same.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/play/level_solution.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

const std::string& Folder() {
    static std::string folder = [] {
        engine::Logger::SetPrintToStderr(false);
        engine::Storage::SetDurableWritesForTests(false);
        return quen_fuzz::MakeScratchFolder("solution-fuzz");
    }();
    return folder;
}

}  // namespace

QUEN_FUZZ_TARGET(solution) {
    using namespace game;
    const std::string file = Folder() + "/solution.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    std::shared_ptr<LevelSolution> s = ReadSolutionFile(file, error);
    quen_fuzz::Require(s || !error.empty(), "solution", "a refused solution gave no reason");
    if (s) {
        const std::string again = Folder() + "/again.json";
        std::string why;
        quen_fuzz::Require(WriteSolutionFile(*s, again, why), "solution",
                           "a solution read could not be written");
        std::shared_ptr<LevelSolution> back = ReadSolutionFile(again, why);
        quen_fuzz::Require(back && back->steps.size() == s->steps.size() && back->idLevel == s->idLevel,
                           "solution", "a written solution does not read back");
    }
    return 0;
}
