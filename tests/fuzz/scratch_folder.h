// A throw-away folder for fuzz targets that read files: in memory (/dev/shm)
// where the system has it, so that thousands of inputs cost no disk traffic.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace quen_fuzz {

// Removes the folders it was given when the program ends.
struct ScratchCleanup {
    std::vector<std::string> folders;
    ~ScratchCleanup() {
        std::error_code ec;
        for (const std::string& f : folders)
            std::filesystem::remove_all(f, ec);
    }
};

// A new folder, removed with everything in it at exit.
inline std::string MakeScratchFolder(const char* tag) {
    static ScratchCleanup cleanup;
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string templ = base + "/quen-" + tag + "-XXXXXX";
    if (!::mkdtemp(templ.data())) {
        std::fprintf(stderr, "fuzz: cannot make a scratch folder under %s\n", base.c_str());
        std::abort();
    }
    cleanup.folders.push_back(templ);
    return templ;
}

// Removes everything inside the folder, keeping the folder.
inline void EmptyFolder(const std::string& folder) {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(e.path(), ec);
}

}  // namespace quen_fuzz
