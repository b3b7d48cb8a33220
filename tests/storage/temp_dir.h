// A fresh folder under the system's temporary folder for one test, removed with
// everything in it afterwards; optionally made the player's data folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/scene.h"
#include "platform/storage.h"

namespace testsupport {

// A whole file as bytes (empty when it cannot be read); a file made of `text`.
inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Put(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/quen-test-XXXXXX";
        if (::mkdtemp(templ.data())) path_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Makes a temporary folder the data folder for the test's lifetime.
class TempDataFolder : public TempDir {
public:
    TempDataFolder() : previous_(engine::Application::persistentDataPath()) {
        engine::Application::SetPersistentDataPath(path());
        engine::PlayerPrefs::Reload();
    }
    ~TempDataFolder() {
        engine::PlayerPrefs::Reload();
        engine::Application::SetPersistentDataPath(previous_);
    }

private:
    std::string previous_;
};

}  // namespace testsupport
