// The batch engine's buffers (engine_storage.hpp): each lent to one holder
// at a time, free again once its holder lets it go, from any thread.
#include "engine_storage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace factors {
namespace {

// Every buffer held at once: distinct, and none left for one more holder;
// each let go is the one the next holder gets, and once all are let go
// every one is free again.
TEST(EngineBuffer, HoldersGetDistinctBuffersEachFreeAgainAfterRelease) {
  std::vector<std::unique_ptr<EngineBuffer>> held;
  std::set<void*> buffers;
  for (std::size_t i = 0; i < engine_buffer_count; ++i) {
    held.push_back(std::make_unique<EngineBuffer>());
    ASSERT_NE(held.back()->get(), nullptr) << i;
    ASSERT_TRUE(buffers.insert(held.back()->get()).second) << "buffer " << i << " lent twice";
  }
  EXPECT_EQ(EngineBuffer().get(), nullptr);
  for (std::size_t i = 0; i < engine_buffer_count; ++i) {
    void* const released = held[i]->get();
    held[i].reset();
    held[i] = std::make_unique<EngineBuffer>();
    ASSERT_EQ(held[i]->get(), released) << i;
    EXPECT_EQ(EngineBuffer().get(), nullptr) << i;
  }
  held.clear();
  std::set<void*> again;
  for (std::size_t i = 0; i < engine_buffer_count; ++i) {
    held.push_back(std::make_unique<EngineBuffer>());
    again.insert(held.back()->get());
  }
  EXPECT_EQ(again, buffers);
}

// A call that holds a buffer and lets it go, many times over: every one
// gets a buffer, the ninth and later ones too.
TEST(EngineBuffer, CallsAfterTheEighthStillGetABuffer) {
  for (std::size_t call = 0; call < 4 * engine_buffer_count; ++call) {
    const EngineBuffer buffer;
    ASSERT_NE(buffer.get(), nullptr) << "call " << call;
  }
}

// More threads than buffers, each round holding a buffer, filling it with
// its own mark and finding the mark unchanged before it lets go: a buffer
// lent to two holders at once shows as another's mark, or as more holders
// than buffers.
TEST(EngineBuffer, ThreadsNeverShareABuffer) {
  constexpr int threads = 4 * static_cast<int>(engine_buffer_count);
  constexpr int rounds = 4000;
  constexpr std::size_t checked = 4096;  // bytes marked at the buffer's start
  std::atomic<int> holders{0}, most{0}, shared{0}, lent{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      const auto mark = static_cast<unsigned char>(t + 1);
      for (int r = 0; r < rounds; ++r) {
        const EngineBuffer buffer;
        if (buffer.get() == nullptr) continue;
        ++lent;
        const int now = ++holders;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        auto* bytes = static_cast<unsigned char*>(buffer.get());
        std::memset(bytes, mark, checked);
        std::this_thread::yield();
        if (std::any_of(bytes, bytes + checked, [&](unsigned char b) { return b != mark; }))
          ++shared;
        --holders;
      }
    });
  }
  for (auto& thread : pool) thread.join();
  EXPECT_EQ(shared.load(), 0);
  EXPECT_LE(most.load(), static_cast<int>(engine_buffer_count));
  EXPECT_GT(lent.load(), rounds);
}

}  // namespace
}  // namespace factors
