// Every action of the main window on a share whose server went away (the
// latency file system with every request held): the window's event loop
// never stalls for more than 100 ms, and Exit closes the window at once.
// Each freeze of this kind was found after a new action had been added; the
// table holds every action, so a new one that asks the file system on the
// window's thread fails here (hung_actions.h drives them).

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hung_actions.h"
#include "latency_mount.h"

namespace {

using test_support::HungAction;
using test_support::HungActions;

// The actions that still ask the file system on the window's thread, each
// with what it waits for. They are skipped until they are moved onto the
// file-system questions.
const std::map<std::string, const char*> kFreezesToday = {};

constexpr int kAttempts = 3;

// What went wrong in one run, one line each; empty when nothing did.
std::string Failures(const test_support::HungActionFigures& figures) {
    std::string failures;
    if (figures.longestStallMs >= 100) {
        failures += "\n  the window stalled for " + std::to_string(figures.longestStallMs) + " ms";
    }
    if (figures.closeMs < 0) failures += "\n  Exit did not close the window";
    if (!figures.heldToTheEnd) failures += "\n  it waited until the share answered";
    for (const std::string& failure : figures.failures) failures += "\n  " + failure;
    return failures;
}

class HungActionsTest : public testing::TestWithParam<std::size_t> {
  protected:
    static void SetUpTestSuite() { test_support::PrepareHungDesktop(); }
};

TEST_P(HungActionsTest, WindowAnswersAndClosesWhileTheShareHangs) {
    const HungAction& action = HungActions().at(GetParam());
    if (const auto known = kFreezesToday.find(action.key); known != kFreezesToday.end()) {
        GTEST_SKIP() << action.label << " still freezes the window: " << known->second;
    }
    if (const std::string why = test_support::LatencyMount::Unavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // A wait for the share stalls every run for as long as it is held; a
    // machine busy with other work stalls one now and then: a row fails when
    // each of its runs fails.
    std::string attempts;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        test_support::HungActionFigures figures;
        try {
            figures = test_support::RunHungAction(action, {});
        } catch (const test_support::LatencyFsUnavailable& error) {
            GTEST_SKIP() << error.what();
        }
        const std::string failures = Failures(figures);
        if (failures.empty()) return;
        attempts += "\nrun " + std::to_string(attempt) + ":" + failures;
    }
    ADD_FAILURE() << action.label << attempts;
}

INSTANTIATE_TEST_SUITE_P(EveryAction, HungActionsTest,
                         testing::Range<std::size_t>(0, HungActions().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(HungActions().at(info.param).key);
                         });

}  // namespace
