// A data folder as a player who accepted the privacy policy on an earlier start
// leaves it, so that a started game passes its privacy gate at once.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace test_support {

// Adds the acceptance to the stored preferences of `dataFolder` (made when missing),
// keeping what else they hold.
inline void AcceptPrivacyPolicy(const std::filesystem::path& dataFolder) {
    std::filesystem::create_directories(dataFolder);
    const std::filesystem::path file = dataFolder / "prefs.json";
    nlohmann::json prefs = nlohmann::json::object();
    if (std::ifstream in(file); in) {
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        prefs = nlohmann::json::parse(text, nullptr, false);
        if (!prefs.is_object()) prefs = nlohmann::json::object();
    }
    prefs["PrivacyPolicyAccepted"] = {{"type", "int"}, {"value", 1}};
    std::ofstream(file) << prefs.dump();
}

}  // namespace test_support
