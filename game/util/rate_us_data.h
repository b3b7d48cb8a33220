// What the rate-us dialog needs to know about the game in the stores.
#pragma once

#include <string>

#include "platform/reflect.h"

namespace game {

struct RateUsData {
    std::string iosId;
    std::string _androidBundle;
    std::string e_Mail;

    const std::string& GetIosId() const { return iosId; }
    const std::string& GetAndroidBunlde() const { return _androidBundle; }
    const std::string& GetEmail() const { return e_Mail; }

    ENGINE_RECORD(RateUsData);
};

}  // namespace game
