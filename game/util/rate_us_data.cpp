/*
 * Registers the record's three text fields by name for the reflection layer.
 */
#include "game/util/rate_us_data.h"

namespace game {

ENGINE_REGISTER_RECORD(RateUsData) {
    t.Field("iosId", &RateUsData::iosId);
    t.Field("_androidBundle", &RateUsData::_androidBundle);
    t.Field("e_Mail", &RateUsData::e_Mail);
}

}  // namespace game
