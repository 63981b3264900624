// A game killed outright must lose no write it was told had been made. A child process writes a
// numbered sequence of keys and reports each write through a pipe once the store returned; the
// parent kills it with SIGKILL at a random moment (while it opens, recovers a log, writes, or
// while the background copy runs), then checks every reported write, for many rounds on one file.

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/store/Store.h"

#include "support/TempDir.h"

namespace bh {
namespace {

constexpr int32_t kOpenFailed = -1;

// What the child writes at step i: keys overwritten again and again in three kinds (with texts
// of varying length), a growing set of keys written once, one counter, and a payment: the money
// and a plot's price written as one group, whose sum never changes.
constexpr int32_t kPurse = 1'000'000'000;
constexpr int32_t kIntSlots = 509, kFloatSlots = 251, kTextSlots = 127, kOnceEvery = 16;
std::string IntSlot(int32_t i) { return "Slot" + std::to_string(i % kIntSlots); }
std::string FloatSlot(int32_t i) { return "Float" + std::to_string(i % kFloatSlots); }
std::string TextSlot(int32_t i) { return "Text" + std::to_string(i % kTextSlots); }
std::string OnceKey(int32_t i) { return "Seq" + std::to_string(i); }
float FloatFor(int32_t i) {
    float f = std::bit_cast<float>(static_cast<uint32_t>(i) * 2654435761u);
    return std::isnan(f) ? static_cast<float>(i) : f;
}
std::string TextFor(int32_t i) {
    return std::string(static_cast<size_t>(i % 257), static_cast<char>('a' + i % 26));
}

void WriteStep(Store& store, int32_t i) {
    store.SetInt(IntSlot(i), i);
    if (i % 3 == 0) store.SetFloat(FloatSlot(i), FloatFor(i));
    if (i % 5 == 0) store.SetString(TextSlot(i), TextFor(i));
    if (i % kOnceEvery == 0) store.SetInt(OnceKey(i), i);
    store.Group([&] {
        store.SetInt("Money", kPurse - i);
        store.SetInt("GroundPrice", i);
    });
    store.SetInt("Counter", i);
}

// Every key holds what the last acknowledged step wrote to it, or what the step in flight at the
// kill wrote (it may have landed, or not).
void ExpectSteps(const Store& store, int32_t lastAck) {
    std::vector<int32_t> ints(kIntSlots, -1), floats(kFloatSlots, -1), texts(kTextSlots, -1);
    for (int32_t i = 0; i <= lastAck; ++i) {
        ints[i % kIntSlots] = i;
        if (i % 3 == 0) floats[i % kFloatSlots] = i;
        if (i % 5 == 0) texts[i % kTextSlots] = i;
    }
    const int32_t flight = lastAck + 1;
    for (int32_t k = 0; k < kIntSlots; ++k) {
        if (ints[k] < 0) continue;
        int32_t v = store.GetInt(IntSlot(k));
        bool inFlight = flight % kIntSlots == k && v == flight;
        ASSERT_TRUE(v == ints[k] || inFlight)
            << IntSlot(k) << " holds " << v << ", step " << ints[k] << " was acknowledged";
    }
    for (int32_t k = 0; k < kFloatSlots; ++k) {
        if (floats[k] < 0) continue;
        uint32_t v = std::bit_cast<uint32_t>(store.GetFloat(FloatSlot(k)));
        bool inFlight =
            flight % 3 == 0 && flight % kFloatSlots == k && v == std::bit_cast<uint32_t>(FloatFor(flight));
        ASSERT_TRUE(v == std::bit_cast<uint32_t>(FloatFor(floats[k])) || inFlight) << FloatSlot(k);
    }
    for (int32_t k = 0; k < kTextSlots; ++k) {
        if (texts[k] < 0) continue;
        std::string v = store.GetString(TextSlot(k));
        bool inFlight = flight % 5 == 0 && flight % kTextSlots == k && v == TextFor(flight);
        ASSERT_TRUE(v == TextFor(texts[k]) || inFlight) << TextSlot(k);
    }
    for (int32_t i = 0; i <= lastAck; i += kOnceEvery)
        ASSERT_EQ(store.GetInt(OnceKey(i)), i) << "lost step " << i;
    // Never the money without the price, nor the price without the money.
    int32_t price = store.GetInt("GroundPrice");
    EXPECT_EQ(store.GetInt("Money") + price, kPurse) << "a payment torn by the kill";
    EXPECT_TRUE(price == lastAck || price == flight) << price << " after step " << lastAck;
    int32_t counter = store.GetInt("Counter");
    EXPECT_TRUE(counter == lastAck || counter == flight) << counter << " after step " << lastAck;
    EXPECT_FALSE(store.HasKey(OnceKey((flight / kOnceEvery + 1) * kOnceEvery)))
        << "a step never written is there";
}

[[noreturn]] void ChildWrites(const std::string& path, int32_t first, int ackFd) {
    StoreError e;
    StoreOptions options;
    options.checkpointFrames = 24;  // copies and fresh logs all the time, so kills land inside them
    auto store = Store::Open(path, e, options);
    if (!store) {
        int32_t code = kOpenFailed;
        (void)!write(ackFd, &code, sizeof code);
        _exit(3);
    }
    for (int32_t i = first;; ++i) {
        WriteStep(*store, i);
        // Reported only now: every write of the step returned.
        if (write(ackFd, &i, sizeof i) != sizeof i) _exit(4);
    }
}

TEST(StoreCrash, EveryAcknowledgedWriteSurvivesSigkill) {
    testing::TempDir dir;
    const std::string path = dir.File("save.db");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> killAfterUs(0, 4'000);

    int32_t next = 0;
    int32_t lastAck = -1;
    int killedWhileWriting = 0;
    int writingRounds = 0;
    const int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            ChildWrites(path, next, fds[1]);
        }
        close(fds[1]);

        // A quarter of the kills land in the first milliseconds (opening, recovering the log left
        // by the last kill); the rest at a random moment once the child is writing.
        const bool whileOpening = rng() % 4 == 0;
        int32_t roundAck = -1;
        bool openFailed = false;
        auto readAcks = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            int32_t buf[512];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) return false;
            for (ssize_t k = 0; k < n / static_cast<ssize_t>(sizeof(int32_t)); ++k) {
                if (buf[k] == kOpenFailed)
                    openFailed = true;
                else
                    roundAck = buf[k];
            }
            return true;
        };
        auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(killAfterUs(rng) / 5);
        if (!whileOpening) {
            auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (roundAck < 0 && !openFailed && std::chrono::steady_clock::now() < giveUp) readAcks(10);
            killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(killAfterUs(rng));
            ++writingRounds;
        }
        while (std::chrono::steady_clock::now() < killAt) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                killAt - std::chrono::steady_clock::now());
            readAcks(static_cast<int>(std::max<int64_t>(0, left.count())));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (readAcks(0)) {
        }
        close(fds[0]);
        ASSERT_FALSE(openFailed) << "the child could not open the save after a kill";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself: " << status;
        if (roundAck >= 0) {
            lastAck = roundAck;
            ++killedWhileWriting;
        }

        // Check with a look-only open half of the time, so the next child recovers a log left
        // by a kill, and with a full open (which copies the log and closes cleanly) otherwise.
        StoreError e;
        StoreOptions options;
        options.readOnly = round % 2 == 0;
        auto store = Store::Open(path, e, options);
        if (!store && e.kind == StoreErrorKind::Missing && lastAck < 0)
            continue;  // killed before it made the file
        ASSERT_TRUE(store) << e.message;
        if (lastAck >= 0) {
            ExpectSteps(*store, lastAck);
            if (HasFatalFailure()) return;
        }
        next = lastAck + 1;
    }
    EXPECT_GE(killedWhileWriting, writingRounds) << "the child did not get to write before some kills";
    EXPECT_GT(writingRounds, rounds / 2);
    EXPECT_GT(lastAck, 1000) << "too few writes to mean much";
    std::printf("[ crash    ] %d rounds, %d kills while writing, %d acknowledged steps\n", rounds,
                killedWhileWriting, lastAck + 1);
}

}  // namespace
}  // namespace bh
