// Shared helpers of the localisation tests: resources served from memory, the
// locale environment and the system-language override, each put back afterwards.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "game/localisation/system_language.h"
#include "game/localisation/text_resource.h"

// Serves resources from a map while it lives; counts the reads.
class MemoryResources {
public:
    MemoryResources() {
        game::SetTextResourceReader([this](const std::string& name, std::string& text, std::string& error) {
            ++reads;
            auto it = files.find(name);
            if (it == files.end()) {
                error = name + ".xml: no such file";
                return false;
            }
            text = it->second;
            return true;
        });
    }
    ~MemoryResources() { game::SetTextResourceReader(nullptr); }
    MemoryResources(const MemoryResources&) = delete;
    MemoryResources& operator=(const MemoryResources&) = delete;

    std::map<std::string, std::string> files;
    int reads = 0;
};

// Sets (or with nullopt unsets) one environment variable while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A device whose only locale setting is LANG=`locale`, with no override.
class ScopedDeviceLocale {
public:
    explicit ScopedDeviceLocale(std::string locale)
        : all_("LC_ALL", std::nullopt),
          messages_("LC_MESSAGES", std::nullopt),
          lang_("LANG", std::move(locale)) {
        game::SetSystemLanguageOverride("");
    }
    ~ScopedDeviceLocale() { game::SetSystemLanguageOverride(""); }

private:
    ScopedEnv all_, messages_, lang_;
};
