// A game killed outright must lose no write it was told had been made. A child process writes a
// numbered sequence of keys and reports each write through a pipe once the store returned; the
// parent kills it with SIGKILL at a random moment (while it opens, recovers a log, writes, or
// while the background copy runs), then checks every reported write, for many rounds on one file.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "platform/store/Store.h"
#include "support/TempDir.h"

namespace bh {
namespace {

constexpr int32_t kOpenFailed = -1;

// What the child writes at step i: three kinds, lengths that vary the pages touched, and one key
// overwritten at every step.
std::string SeqKey(int32_t i) { return "Seq" + std::to_string(i); }
std::string FloatKey(int32_t i) { return "Float" + std::to_string(i); }
std::string TextKey(int32_t i) { return "Text" + std::to_string(i); }
float FloatFor(int32_t i) {
    float f = std::bit_cast<float>(static_cast<uint32_t>(i) * 2654435761u);
    return std::isnan(f) ? static_cast<float>(i) : f;
}
std::string TextFor(int32_t i) { return std::string(static_cast<size_t>(i % 257), static_cast<char>('a' + i % 26)); }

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
        store->SetInt(SeqKey(i), i);
        if (i % 3 == 0) store->SetFloat(FloatKey(i), FloatFor(i));
        if (i % 5 == 0) store->SetString(TextKey(i), TextFor(i));
        store->SetInt("Counter", i);
        // Reported only now: everything above returned.
        if (write(ackFd, &i, sizeof i) != sizeof i) _exit(4);
    }
}

TEST(StoreCrash, EveryAcknowledgedWriteSurvivesSigkill) {
    testing::TempDir dir;
    const std::string path = dir.File("save.db");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> killAfterUs(0, 15'000);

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
                if (buf[k] == kOpenFailed) openFailed = true;
                else roundAck = buf[k];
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
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(killAt - std::chrono::steady_clock::now());
            readAcks(static_cast<int>(std::max<int64_t>(0, left.count())));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (readAcks(0)) {
        }
        close(fds[0]);
        ASSERT_FALSE(openFailed) << "the child could not open the save after a kill";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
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
        ASSERT_TRUE(store) << e.message;
        for (int32_t i = 0; i <= lastAck; ++i) {
            ASSERT_EQ(store->GetInt(SeqKey(i)), i) << "lost write " << i << " of " << lastAck;
            if (i % 3 == 0) {
                ASSERT_EQ(std::bit_cast<uint32_t>(store->GetFloat(FloatKey(i))), std::bit_cast<uint32_t>(FloatFor(i)))
                    << i;
            }
            if (i % 5 == 0) {
                ASSERT_EQ(store->GetString(TextKey(i)), TextFor(i)) << i;
            }
        }
        // The step in flight at the kill may or may not have landed, nothing beyond it.
        if (lastAck >= 0) {
            int32_t counter = store->GetInt("Counter");
            EXPECT_TRUE(counter == lastAck || counter == lastAck + 1) << counter << " after ack " << lastAck;
            EXPECT_FALSE(store->HasKey(SeqKey(lastAck + 2)));
        }
        next = lastAck + 1;
    }
    EXPECT_GE(killedWhileWriting, writingRounds) << "the child did not get to write before some kills";
    EXPECT_GT(writingRounds, rounds / 2);
    EXPECT_GT(lastAck, 1000) << "too few writes to mean much";
    std::printf("[ crash    ] %d rounds, %d kills while writing, %d acknowledged steps\n", rounds, killedWhileWriting,
                lastAck + 1);
}

}  // namespace
}  // namespace bh
