// Warten and the signal tone: events keep running while they wait, the wait
// lasts its time, and the end of the application cuts it short.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <ctime>

#include "toolkit.h"
#include "toolkit_routines.h"

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

std::chrono::milliseconds ProcessCpuTime() {
    return std::chrono::milliseconds(std::clock() * 1000 / CLOCKS_PER_SEC);
}

class WartenTest : public testing::Test {
  protected:
    void TearDown() override { toolkit::ResetTerminationForTests(); }
};

TEST_F(WartenTest, ZeroReturnsAtOnceWithoutRunningEvents) {
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(Warten(0));
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

// The wait is the program's way of staying responsive: a queued event (a
// click on Stop) and a timer due during the wait run inside it.
TEST_F(WartenTest, EventsRunDuringTheWaitAndItLastsItsTime) {
    bool queuedRan = false;
    bool timerRan = false;
    QMetaObject::invokeMethod(
        qApp, [&] { queuedRan = true; }, Qt::QueuedConnection);
    QTimer::singleShot(30, qApp, [&] { timerRan = true; });
    const auto start = Clock::now();
    EXPECT_TRUE(Warten(120));
    EXPECT_GE(Since(start).count(), 120);
    EXPECT_TRUE(queuedRan);
    EXPECT_TRUE(timerRan);
}

// A busy loop would burn the whole wait in processor time.
TEST_F(WartenTest, SleepsInsteadOfSpinning) {
    const auto cpuBefore = ProcessCpuTime();
    const auto start = Clock::now();
    Warten(300);
    const auto wall = Since(start);
    EXPECT_LT((ProcessCpuTime() - cpuBefore).count(), wall.count() / 2);
}

TEST_F(WartenTest, TerminationDuringTheWaitEndsItEarly) {
    QTimer::singleShot(20, qApp, [] { toolkit::Terminate(0); });
    const auto start = Clock::now();
    EXPECT_TRUE(Warten(60'000));
    EXPECT_LT(Since(start).count(), 30'000);
    EXPECT_TRUE(toolkit::Terminated());
}

TEST_F(WartenTest, QuitRequestDuringTheWaitEndsItEarly) {
    QTimer::singleShot(20, qApp,
                       [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); }); });
    // Qt honours quit only while its main loop runs.
    QTimer::singleShot(0, qApp, [] {
        const auto start = Clock::now();
        EXPECT_TRUE(Warten(60'000));
        EXPECT_LT(Since(start).count(), 30'000);
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    EXPECT_TRUE(toolkit::Terminated());
}

TEST_F(WartenTest, AlreadyTerminatingReturnsAtOnce) {
    toolkit::Terminate(0);
    const auto start = Clock::now();
    EXPECT_TRUE(Warten(60'000));
    EXPECT_LT(Since(start).count(), 30'000);
}

// With a sound device or without one (the bell then), the tone takes its
// time and the window stays responsive meanwhile.
TEST_F(WartenTest, SignaltonWaitsWhileEventsRun) {
    bool ran = false;
    QTimer::singleShot(20, qApp, [&] { ran = true; });
    const auto start = Clock::now();
    Signalton(880, 100);
    EXPECT_GE(Since(start).count(), 100);
    EXPECT_TRUE(ran);
}

}  // namespace
