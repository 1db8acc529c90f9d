// The clock measurement over a scripted clock source: the waits, the stop condition, the
// arithmetic, the loops, the averaging and the snapping table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processor/clock.h"
#include "processor/recorded_cpuid.h"
#include "tests/support/cpuid_fixture.h"

namespace {

// A clock whose counter moves `step` counts per reading and whose time-stamp counter runs
// at the current sample's rate: at 10 MHz and a step of 10 counts (one microsecond) each
// reading moves it by the rate in MHz. A sample begins where the priority is raised.
class ScriptedClock : public ClockSource {
 public:
  std::vector<DWORD> rates{1000};  // MHz per sample; the last one repeats
  LONGLONG frequency = 10000000;
  BOOL frequencyReadable = TRUE;
  LONGLONG counter = 0x12345678;
  DWORD step = 10;
  DWORD timeStamp = 0;
  int priority = THREAD_PRIORITY_ABOVE_NORMAL;
  bool priorityFails = false;
  long stallAfter = -1;      // readings after which the counter stops (-1: never)
  long failAfter = -1;       // readings after which the counter fails
  long jumpAt = -1;          // the reading that moves by `jump` counts instead of `step`
  DWORD jump = 0;
  std::vector<DWORD> loopCounts{1000};  // counts each timing loop takes; the last repeats

  int samples = 0;
  long readings = 0;
  int raisedTo = 0;
  std::vector<int> prioritySet;
  int loops = 0;

  BOOL QueryFrequency(LARGE_INTEGER* f) override {
    f->QuadPart = frequency;
    return frequencyReadable;
  }
  BOOL QueryCounter(LARGE_INTEGER* c) override {
    ++readings;
    if (failAfter >= 0 && readings > failAfter) return FALSE;
    if (stallAfter < 0 || readings <= stallAfter) {
      const DWORD moved = readings == jumpAt ? jump : step;
      counter += moved;
      Advance(moved);
    }
    c->QuadPart = counter;
    return TRUE;
  }
  DWORD ReadTimeStamp() override { return timeStamp; }
  int GetPriority() override {
    return priorityFails ? THREAD_PRIORITY_ERROR_RETURN : priority;
  }
  BOOL SetPriority(int p) override {
    prioritySet.push_back(p);
    if (p == THREAD_PRIORITY_TIME_CRITICAL) ++samples;
    priority = p;
    return TRUE;
  }
  void BitScanLoop() override { Loop(); }
  void NopLoop() override { Loop(); }

 private:
  DWORD Rate() const {
    const size_t i = samples > 0 ? static_cast<size_t>(samples - 1) : 0;
    return rates[i < rates.size() ? i : rates.size() - 1];
  }
  void Advance(DWORD counts) {
    // cycles = counts x rate / 10 at 10 MHz, kept in 32 bits as the processor's low word.
    timeStamp += static_cast<DWORD>(static_cast<uint64_t>(counts) * Rate() * 1000000u /
                                    static_cast<uint64_t>(frequency));
  }
  void Loop() {
    const size_t i = static_cast<size_t>(loops++);
    counter += loopCounts[i < loopCounts.size() ? i : loopCounts.size() - 1];
  }
};

TEST(ClockArithmetic, ElapsedMicrosecondsInSixtyFourBits) {
  const struct {
    DWORD counts, frequency;
    uint64_t us;
  } cases[] = {
      {10000, 10000000, 1000},
      {10050, 3579545, 2807},
      // past 42,949 counts the 32-bit product t x 100000 overflowed
      {43000, 10000000, 4300},
      {500000, 10000000, 50000},
      {0xFFFFFFFF, 10000000, 429496729},
      {0xFFFFFFFF, 10, 429496729500000ull},
      {1, 10, 100000},
      {9, 10000000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ElapsedMicroseconds(c.counts, c.frequency), c.us) << c.counts << " " << c.frequency;
  }
}

TEST(ClockArithmetic, RoundingStepAndSampleResult) {
  EXPECT_EQ(RoundMicroseconds(1000, 10000000), 1000u);
  EXPECT_EQ(RoundMicroseconds(1789773, 3579545), 1789774u);  // mod f > f / 2
  EXPECT_EQ(RoundMicroseconds(1789772, 3579545), 1789772u);  // = f / 2
  EXPECT_EQ(RoundMicroseconds(10000000 + 5000001, 10000000), 15000002u);

  EXPECT_EQ(SampleResult(2445406, 1000), 2445u);  // remainder 406 < 500
  EXPECT_EQ(SampleResult(2445501, 1000), 2446u);  // remainder 501 > 500
  EXPECT_EQ(SampleResult(2445500, 1000), 2445u);  // remainder 500 = 500: no
  EXPECT_EQ(SampleResult(7, 3), 2u);              // 7 = 2 x 3 + 1; 1 > 1 no
  EXPECT_EQ(SampleResult(8, 3), 3u);              // remainder 2 > 1
  EXPECT_EQ(SampleResult(123456, 0), 0u);         // no division by zero
  EXPECT_EQ(SampleResult(0xFFFFFFFF, 1), 0xFFFFFFFFu);
}

TEST(ClockArithmetic, StopCondition) {
  const struct {
    DWORD a, b, c;
    bool agree;
  } cases[] = {
      {500, 501, 502, true},  {502, 501, 500, true}, {500, 500, 503, false},
      {500, 500, 501, true},  {500, 500, 502, false}, {500, 502, 502, false}, {500, 501, 501, true},
      {500, 500, 500, true},  {0, 0, 0, true},       {0, 0, 1, true},        {0, 0, 2, false},
      {0, 0, 3, false},       {2445, 2446, 2445, true}, {1000, 1002, 1000, false}, {1000, 1001, 1002, true},
      {1000, 1003, 1000, false}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SamplesAgree(c.a, c.b, c.c), c.agree) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(ClockArithmetic, LoopCycleTable) {
  const DWORD want[] = {115, 115, 115, 115, 47, 43, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38};
  for (WORD family = 0; family < 16; ++family) {
    EXPECT_EQ(LoopCyclesPerPass(family), want[family]) << family;
  }
}

TEST(MeasureClockTSC, StopsOnceThreeSamplesAgree) {
  const struct {
    std::vector<DWORD> rates;
    int samples;
    int answer;
  } cases[] = {
      {{2445}, 3, 2445},
      {{100, 500, 900, 1000, 1000, 1000}, 6, 750},
      {{500, 501, 502}, 3, 501},
      {{500, 500, 503, 503, 503}, 5, 501},  // (500+500+503x3)/5 = 501.8
      // never agreeing: always after the twentieth
      {{1000, 2000, 1000, 2000, 1000, 2000, 1000, 2000, 1000, 2000, 1000, 2000, 1000, 2000,
        1000, 2000, 1000, 2000, 1000, 2000, 2000, 2000},
       20, 1500},
      {{1000, 1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090, 1100, 1110, 1120, 1130,
        1140, 1150, 1160, 1170, 1180, 1190, 1200},
       20, 1095},
  };
  for (const auto& c : cases) {
    ScriptedClock clock;
    clock.rates = c.rates;
    ScopedClockSource use(&clock);
    EXPECT_EQ(MeasureClockTSC(), c.answer) << c.rates.size();
    EXPECT_EQ(clock.samples, c.samples);
    // Raised for each sample and put back to what it was each time.
    ASSERT_EQ(clock.prioritySet.size(), static_cast<size_t>(2 * c.samples));
    for (size_t i = 0; i < clock.prioritySet.size(); ++i) {
      EXPECT_EQ(clock.prioritySet[i],
                i % 2 == 0 ? THREAD_PRIORITY_TIME_CRITICAL : THREAD_PRIORITY_ABOVE_NORMAL);
    }
  }
}

TEST(MeasureClockTSC, PriorityUntouchedWhenItCannotBeRead) {
  ScriptedClock clock;
  clock.rates = {800};
  clock.priorityFails = true;
  ScopedClockSource use(&clock);
  EXPECT_EQ(MeasureClockTSC(), 800);
  EXPECT_TRUE(clock.prioritySet.empty());
}

TEST(MeasureClockTSC, CyclesWrapInThirtyTwoBits) {
  ScriptedClock clock;
  clock.rates = {3000};
  clock.timeStamp = 0xFFFFFFFFu - 4000000u;  // wraps within the first sample
  ScopedClockSource use(&clock);
  EXPECT_EQ(MeasureClockTSC(), 3000);
  EXPECT_LT(clock.timeStamp, 0x10000000u);
}

// A measuring wait that overshoots by far (the thread was pre-empted): its microseconds
// no longer fit the 32-bit product of the old formula.
TEST(MeasureClockTSC, LongSamplesKeepTheirMicroseconds) {
  ScriptedClock clock;
  clock.rates = {2000};
  clock.jumpAt = 20;  // inside the first measuring wait
  clock.jump = 500000;
  ScopedClockSource use(&clock);
  EXPECT_EQ(MeasureClockTSC(), 2000);
}

TEST(MeasureClockTSC, AStoppedOrFailingCounterEndsTheWaits) {
  for (long after : {0L, 3L, 1500L}) {
    ScriptedClock clock;
    clock.stallAfter = after;
    ScopedClockSource use(&clock);
    EXPECT_EQ(MeasureClockTSC(), 0) << after;
    EXPECT_EQ(clock.priority, THREAD_PRIORITY_ABOVE_NORMAL) << "restored";
    EXPECT_LE(clock.readings, after + static_cast<long>(kStalledReadings) + 1);
  }
  for (long after : {0L, 1L, 4L, 2000L}) {
    ScriptedClock clock;
    clock.failAfter = after;
    ScopedClockSource use(&clock);
    EXPECT_EQ(MeasureClockTSC(), 0) << after;
    EXPECT_EQ(clock.priority, THREAD_PRIORITY_ABOVE_NORMAL);
  }
}

TEST(ClockMeasurement, NoReadableCounterFrequencyAnswersZero) {
  RecordedCpuid cpu;
  SetVendor(cpu, "GenuineIntel", 1);
  SetSignature(cpu, 0, 6, 8, 3, 0, 0x10);
  ScopedCpuidSource useCpu(&cpu);
  for (int variant = 0; variant < 3; ++variant) {
    ScriptedClock clock;
    if (variant == 0) clock.frequencyReadable = FALSE;
    if (variant == 1) clock.frequency = 9;
    if (variant == 2) clock.frequency = 0x100000000LL;  // low 32 bits: 0
    ScopedClockSource use(&clock);
    EXPECT_EQ(MeasureClockTSC(), 0);
    EXPECT_EQ(MeasureClockBSFLoop(172000), 0);
    EXPECT_EQ(MeasureClockNopLoop(172000), 0);
    EXPECT_EQ(GetProcessorClock(), 0);
    EXPECT_EQ(GetProcessorClockRaw(), 0);
    EXPECT_EQ(clock.readings, 0);
  }
}

TEST(ClockMeasurement, LoopsTakeTheSmallestOfTenTimings) {
  ScriptedClock clock;
  clock.step = 0;  // the loops alone move the counter
  clock.loopCounts = {4000, 2000, 1720, 1800, 5000, 1750, 1721, 9999, 2500, 1900, 1};
  ScopedClockSource use(&clock);
  EXPECT_EQ(MeasureClockBSFLoop(43 * 4000), 1000);  // 172000 cycles in 172 us
  EXPECT_EQ(clock.loops, 10);
  clock.loops = 0;
  clock.loopCounts = {9};  // under one microsecond
  EXPECT_EQ(MeasureClockNopLoop(43 * 4000), 0);
  clock.loops = 0;
  clock.loopCounts = {3000};
  EXPECT_EQ(MeasureClockNopLoop(600000), 2000);
  EXPECT_EQ(clock.loops, 10);
}

TEST(ClockMeasurement, ProcessorsWithoutTimeStampCounterUseTheLoop) {
  const struct {
    DWORD familyCode, family;
    DWORD loopCounts;
    int raw;
  } cases[] = {
      {3, 5, 1720, 1000},  // 43 x 4000 cycles in 172 us
      {3, 4, 1880, 1000},  // 47 x 4000 in 188 us
      {3, 6, 3040, 500},   // 38 x 4000 in 304 us
      {1, 0, 2300, 2000},  // a 386: 115 x 4000 in 230 us
      {2, 0, 46000, 100},  // a 486 without CPUID: 115 x 4000 in 4600 us
  };
  for (const auto& c : cases) {
    RecordedCpuid cpu;
    cpu.SetFamilyCode(c.familyCode);
    SetVendor(cpu, "GenuineIntel", 1);
    SetSignature(cpu, 0, c.family, 2, 1, 0, 0);  // no time-stamp-counter flag
    ScopedCpuidSource useCpu(&cpu);
    ScriptedClock clock;
    clock.step = 0;
    clock.loopCounts = {c.loopCounts};
    ScopedClockSource use(&clock);
    EXPECT_EQ(GetProcessorClockRaw(), c.raw) << c.family;
    EXPECT_EQ(clock.loops, 100) << "ten measurements of ten timings";
    EXPECT_EQ(clock.samples, 0);
  }
}

TEST(ClockMeasurement, TenMeasurementsAveragedAndSnapped) {
  RecordedCpuid cpu;
  SetVendor(cpu, "GenuineIntel", 1);
  SetSignature(cpu, 0, 6, 8, 3, 0, 0x10);
  ScopedCpuidSource useCpu(&cpu);
  const struct {
    DWORD rate;
    int raw, snapped;
  } cases[] = {{1999, 1999, 2000}, {455, 455, 455}, {2445, 2445, 2445}, {866, 866, 867}};
  for (const auto& c : cases) {
    ScriptedClock clock;
    clock.rates = {c.rate};
    ScopedClockSource use(&clock);
    EXPECT_EQ(GetProcessorClockRaw(), c.raw);
    EXPECT_EQ(clock.samples, 30) << "ten calls of three agreeing samples";
    ScriptedClock again;
    again.rates = {c.rate};
    ScopedClockSource useAgain(&again);
    EXPECT_EQ(GetProcessorClock(), c.snapped);
  }
}

// The average is the sum of ten results over ten, truncated: nine measurements of 1000
// and one of 1009 give 1000.
TEST(ClockMeasurement, AverageTruncates) {
  RecordedCpuid cpu;
  SetVendor(cpu, "GenuineIntel", 1);
  SetSignature(cpu, 0, 6, 8, 3, 0, 0x10);
  ScopedCpuidSource useCpu(&cpu);
  ScriptedClock clock;
  clock.rates.assign(27, 1000);
  clock.rates.insert(clock.rates.end(), 3, 1009);
  ScopedClockSource use(&clock);
  EXPECT_EQ(GetProcessorClockRaw(), 1000);  // 10009 / 10
}

// ---- snapping -----------------------------------------------------------------------

struct Row {
  int lower, upper, value;
};

std::vector<Row> ExpectedRows() {
  std::vector<Row> rows = {
      {23, 27, 25},    {31, 35, 33},    {47, 53, 50},    {57, 63, 60},    {63, 69, 66},
      {72, 78, 75},    {86, 94, 90},    {96, 104, 100},  {116, 124, 120}, {129, 137, 133},
      {146, 154, 150}, {162, 170, 166}, {176, 184, 180}, {196, 204, 200}, {229, 237, 233},
      {262, 270, 266}, {296, 304, 300}, {329, 337, 333}, {343, 357, 350}, {360, 372, 366},
      {380, 420, 400}, {420, 440, 433}, {440, 450, 450}, {460, 470, 466}};
  for (int h = 500; h <= 1900; h += 100) {
    rows.push_back({h - 10, h + 10, h});
    rows.push_back({h + 25, h + 40, h + 33});
    rows.push_back({h + 40, h + 60, h + 50});
    rows.push_back({h + 60, h + 70, h == 500 ? 566 : h + 67});
  }
  rows.push_back({1990, 2010, 2000});
  return rows;
}

TEST(SnapClock, TheEightyFiveRows) {
  const std::vector<Row> rows = ExpectedRows();
  ASSERT_EQ(rows.size(), 85u);
  for (int i = 0; i < kClockSnapRows; ++i) {
    EXPECT_EQ(kClockSnapTable[i].lower, rows[i].lower) << i;
    EXPECT_EQ(kClockSnapTable[i].upper, rows[i].upper) << i;
    EXPECT_EQ(kClockSnapTable[i].value, rows[i].value) << i;
  }
}

// Every value from -10 to 2100 against a direct reading of the table: the first row whose
// open interval holds it, else the value itself. Shared bounds belong to neither row.
TEST(SnapClock, EveryValueAgainstTheRows) {
  const std::vector<Row> rows = ExpectedRows();
  for (int v = -10; v <= 2100; ++v) {
    int want = v;
    for (const Row& r : rows) {
      if (r.lower < v && v < r.upper) {
        want = r.value;
        break;
      }
    }
    ASSERT_EQ(SnapClock(v), want) << v;
  }
  // Each bound that two rows share stays as it is.
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].lower == rows[i - 1].upper) {
      EXPECT_EQ(SnapClock(rows[i].lower), rows[i].lower);
    }
  }
}

TEST(SnapClock, EdgeCases) {
  const int cases[][2] = {{24, 25},    {25, 25},    {26, 25},    {23, 23},    {27, 27},
                          {63, 63},    {62, 60},    {64, 66},    {455, 455},  {445, 450},
                          {450, 450},  {420, 420},  {565, 566},  {665, 667},  {2005, 2000},
                          {2010, 2010}, {1990, 1990}, {2445, 2445}, {0, 0},   {-5, -5},
                          {510, 510},  {525, 525},  {526, 533},  {540, 540},  {1967, 1967},
                          {1969, 1967}, {1970, 1970}, {1989, 1989}};
  for (const auto& c : cases) EXPECT_EQ(SnapClock(c[0]), c[1]) << c[0];
}

}  // namespace
