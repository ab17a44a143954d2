#pragma once

// Every action of the main window against a share whose server went away:
// the latency file system with every request held. Each row gets a fresh
// window that has searched the share while it answered (so its lines name
// files on it), then the share is held, the row acts as a user does, and
// the window is closed with Exit and destroyed. Meanwhile a timer ticks
// every 2 ms on the window's thread; the longest gap between two ticks is
// how long the window stopped answering. Modal dialogs are answered by the
// runner: a save dialog saves into the working directory, every other one is
// cancelled or closed once it has been open for a moment.
//
// A safety thread lets the share answer after the hold limit, so a row whose
// window waits for it ends all the same, with a stall of about that limit.
//
//   for (const HungAction& action : HungActions()) {
//       const HungActionFigures figures = RunHungAction(action, {});
//       // figures.longestStallMs, figures.closeMs, ...
//   }
//
// Shared by test_hung_actions and the event_gaps benchmark; no GoogleTest.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

class HungWindow;

struct HungAction {
    const char* key;    // an identifier: the test's name
    const char* label;  // as a user names it
    std::function<void(HungWindow&)> act;
};

// The table, in the order of the window's controls and menus.
const std::vector<HungAction>& HungActions();

struct HungActionFigures {
    // The longest time between two ticks of the window's timer, from the
    // hold to the window's destruction.
    std::int64_t longestStallMs = 0;
    // From Exit to the window hidden with no search running; -1 when that
    // did not happen within the close limit.
    std::int64_t closeMs = -1;
    // False when the safety thread had to let the share answer.
    bool heldToTheEnd = true;
    // What else a row saw going wrong, one sentence each.
    std::vector<std::string> failures;
};

struct HungRunOptions {
    std::chrono::milliseconds holdLimit{4000};
    std::chrono::milliseconds closeLimit{1000};
};

// Once per process, before the first window: no session bus (the file
// manager's calls fail at once, as on a desktop without one) and a trash of
// the process's own.
void PrepareHungDesktop();

// Runs `action` in a fresh window on a fresh share. Throws
// LatencyFsUnavailable where the share cannot be mounted, std::runtime_error
// when the window cannot be prepared.
HungActionFigures RunHungAction(const HungAction& action, const HungRunOptions& options);

}  // namespace test_support
