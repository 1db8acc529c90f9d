// The clock measurement on this machine's own counters. Its accuracy against the kernel's
// calibration and libcpuid is checked end to end (tests/tool/cases_cpu.py, cpu-live);
// here: the sample bound, the priority put back, and two measurements that agree. CTest
// runs it alone (unit-clock-live), apart from the rest of the unit suite.
#include <gtest/gtest.h>

#include <algorithm>

#include "processor/clock.h"
#include "processor/cpuid.h"

namespace {

// The live source, counting the samples (each raises the priority once).
class CountingClock : public ClockSource {
 public:
  int samples = 0;
  BOOL QueryFrequency(LARGE_INTEGER* f) override { return LiveClock().QueryFrequency(f); }
  BOOL QueryCounter(LARGE_INTEGER* c) override { return LiveClock().QueryCounter(c); }
  DWORD ReadTimeStamp() override { return LiveClock().ReadTimeStamp(); }
  int GetPriority() override { return LiveClock().GetPriority(); }
  BOOL SetPriority(int p) override {
    if (p == THREAD_PRIORITY_TIME_CRITICAL) ++samples;
    return LiveClock().SetPriority(p);
  }
  void BitScanLoop() override { LiveClock().BitScanLoop(); }
  void NopLoop() override { LiveClock().NopLoop(); }
};

TEST(ProcessorClockLive, WithinTheSampleBoundAndRepeatable) {
  ScopedCpuidSource cpu(nullptr);
  const int before = GetThreadPriority(GetCurrentThread());
  CountingClock first;
  int a = 0;
  {
    ScopedClockSource use(&first);
    a = GetProcessorClockRaw();
  }
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), before);
  EXPECT_GE(first.samples, 30) << "ten measurements of three samples or more";
  EXPECT_LE(first.samples, 200);
  CountingClock second;
  int b = 0;
  {
    ScopedClockSource use(&second);
    b = GetProcessorClockRaw();
  }
  EXPECT_LE(second.samples, 200);
  EXPECT_GT(a, 100);
  EXPECT_LT(a, 10000);
  // Within 0.1 % (at least 1 MHz) of each other, the bound the tool's suite holds the
  // measurement to against the kernel's calibration: each result is truncated twice, and
  // jitter on a busy machine moves it a little either way.
  EXPECT_NEAR(a, b, std::max(1.0, a * 0.001)) << "two measurements of the same clock";
}

}  // namespace
