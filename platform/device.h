// Device services: opening an address in the browser, keeping the screen awake,
// the rate-us dialog and quitting.
//
// Only http and https addresses with a plain host are opened, and never through
// a shell: the browser launcher gets the address as its one argument. Headless
// runs and tests record what would be opened instead of launching anything;
// the windowed app switches launching on. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace engine {
namespace Device {

enum class UrlMode {
    Record,  // remember the address and log it (headless, tests; the default)
    Launch,  // also hand it to the system browser
};
void SetUrlMode(UrlMode mode);
UrlMode urlMode();

// Whether an address may be opened: "http://" or "https://" (any case), a host of
// letters, digits, '-' and '.' (or a bracketed IPv6 address), an optional port, and
// a path, query and fragment of unencoded URL characters without quotes, '$', ';',
// '`', '\\', '|', '<', '>', spaces or control characters; at most 2048 characters.
bool IsOpenableUrl(std::string_view url);
// Opens an address (Application.OpenURL); false, after logging, when it is refused
// or cannot be launched.
bool OpenURL(std::string_view url);
// Every address accepted by OpenURL since the last ClearRecords.
const std::vector<std::string>& openedUrls();

// Keeps the display from sleeping while the game runs (the windowed backend reads it).
void SetKeepScreenAwake(bool keepAwake);
bool keepScreenAwake();

// Asks for the store's rate-us dialog; headless it is only counted and logged.
// The windowed build shows its dialog from `rateUsRequested`.
void RequestRateUsDialog();
int rateUsRequests();
Event<>& rateUsRequested();

// Quits the application after this frame (Application::Quit). While quitting is held
// back it is only counted: the soak and its replays play on past a random player's quit.
void Quit();
void SetQuitHeldBack(bool heldBack);
// How many times the game asked to quit since the last ClearRecords.
int quitRequests();

// The processor cores this process may run on: those of its affinity mask (a run pinned
// with taskset gets fewer than the machine has), else every core online; at least 1.
int UsableCores();

// Forgets the recorded addresses, rate-us and quit requests and resets the flags (tests).
void ClearRecords();

}  // namespace Device
}  // namespace engine
