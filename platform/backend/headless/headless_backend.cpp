/*
 * Makes the shared fallback backend on first use and measures text by code points: ten at 16 px
 * give 80.
 */
#include "platform/backend/headless/headless_backend.h"

namespace engine {

HeadlessBackend& HeadlessBackend::Get() {
    static HeadlessBackend backend;
    return backend;
}

float FixedAdvanceMeasurer::Width(std::string_view text, float fontSizePx, bool) const {
    return static_cast<float>(TextMeasuring::CodePointCount(text)) * fontSizePx * 0.5f;
}

}  // namespace engine
