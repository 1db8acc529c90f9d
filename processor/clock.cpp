/*
 * Estimates the processor's clock rate in MHz, as cycles divided by microseconds. The readings go
 * through a replaceable ClockSource, reduced to 32-bit counter and time stamp values. With a time
 * stamp counter, the cycles come from the difference of two stamps; without one, a loop of assumed
 * cycle cost is timed instead. GetProcessorClockRaw returns the average of ten such measurements,
 * and GetProcessorClock first snaps it to a nominal rate from a table.
 */
#include "processor/clock.h"

#include <initializer_list>

#include "processor/cpu_instructions.h"
#include "processor/cpuid.h"

namespace {

// The default source: it forwards to the platform's counter and to the CPU instructions, and its
// priority calls act on whichever thread is measuring.
class LiveSource : public ClockSource {
 public:
  BOOL QueryFrequency(LARGE_INTEGER* f) override { return QueryPerformanceFrequency(f); }
  BOOL QueryCounter(LARGE_INTEGER* c) override { return QueryPerformanceCounter(c); }
  DWORD ReadTimeStamp() override { return LiveTimeStampLow(); }
  int GetPriority() override { return GetThreadPriority(GetCurrentThread()); }
  BOOL SetPriority(int p) override { return SetThreadPriority(GetCurrentThread(), p); }
  void BitScanLoop() override { LiveBitScanLoop(); }
  void NopLoop() override { LiveNopLoop(); }
};

LiveSource g_live;
// Held as a plain pointer and not owned, so a replacement must outlive its use here.
ClockSource* g_source = &g_live;

// The low 32 bits of the counter frequency; false when it cannot be read or is below 10.
bool Frequency(DWORD* frequency) {
  LARGE_INTEGER f;
  f.QuadPart = 0;
  if (!CurrentClock().QueryFrequency(&f)) return false;
  *frequency = static_cast<DWORD>(static_cast<uint64_t>(f.QuadPart) & 0xFFFFFFFFu);
  // ElapsedMicroseconds divides by a tenth of the frequency, which would be 0 below 10.
  return *frequency >= 10;
}

bool Counter(DWORD* count) {
  LARGE_INTEGER c;
  c.QuadPart = 0;
  if (!CurrentClock().QueryCounter(&c)) return false;
  *count = static_cast<DWORD>(static_cast<uint64_t>(c.QuadPart) & 0xFFFFFFFFu);
  return true;
}

// Reads the counter and then the time stamp until the counter has moved `counts` or more
// past `start`. Leaves the last readings; false when the counter fails or stalls.
bool Wait(DWORD start, DWORD counts, DWORD* lastCount, DWORD* lastStamp) {
  ClockSource& clock = CurrentClock();
  DWORD previous = start;
  uint32_t same = 0;
  for (;;) {
    DWORD now = 0;
    if (!Counter(&now)) return false;
    *lastStamp = clock.ReadTimeStamp();
    *lastCount = now;
    // Unsigned subtraction keeps this right when the low 32 bits wrap: from 0xFFFFFFF0 to 0x10 is
    // 32 counts.
    if (now - start >= counts) return true;
    if (now == previous) {
      // Only equal readings in a row count as a stall; a counter that moves at all starts the
      // tally again.
      if (++same >= kStalledReadings) return false;
    } else {
      same = 0;
      previous = now;
    }
  }
}

// The loop's clock rate from the smallest counter difference of ten timings; 0 when the
// counter cannot be read or the difference is under a microsecond.
template <typename Loop>
int MeasureLoop(DWORD loopCycles, Loop loop) {
  DWORD frequency = 0;
  if (!Frequency(&frequency)) return 0;
  DWORD smallest = 0xFFFFFFFFu;
  // Interruptions can only lengthen a timing, so the smallest of the ten is the closest to the
  // loop's own cost.
  for (int i = 0; i < 10; ++i) {
    DWORD before = 0, after = 0;
    if (!Counter(&before)) return 0;
    loop();
    if (!Counter(&after)) return 0;
    const DWORD difference = after - before;
    if (difference < smallest) smallest = difference;
  }
  const uint64_t us = RoundMicroseconds(ElapsedMicroseconds(smallest, frequency), frequency);
  if (us == 0) return 0;
  // loopCycles must be the cost of one whole call of loop. For example, 152000 cycles in 304
  // microseconds give 500.
  return static_cast<int>(loopCycles / us);
}

int AverageClock() {
  WORD type = 0, family = 0, model = 0, stepping = 0;
  char vendor[17];
  DWORD features = 0;
  GetProcessorSignature(&type, &family, &model, &stepping, vendor, &features);
  // Family 5, for example, gives 43 * 4000 = 172000 cycles.
  const DWORD loopCycles = LoopCyclesPerPass(family) * 4000;
  int64_t sum = 0;
  for (int i = 0; i < 10; ++i) {
    // A measurement that fails adds 0 and still counts among the ten.
    sum += (features & kFeatureTimeStampCounter) ? MeasureClockTSC()
                                                 : MeasureClockBSFLoop(loopCycles);
  }
  return static_cast<int>(sum / 10);
}

}  // namespace

ClockSource& LiveClock() { return g_live; }

// Null brings the live source back. Swap only between measurements: Counter looks the source up at
// each reading, while Wait and MeasureClockTSC keep the reference they took at their start.
ClockSource* SetClockSource(ClockSource* source) {
  ClockSource* previous = g_source;
  g_source = source ? source : &g_live;
  return previous;
}

ClockSource& CurrentClock() { return *g_source; }

uint64_t ElapsedMicroseconds(DWORD counts, DWORD frequency) {
  // At 10000000 counts a second the divisor is 1000000, so 500 counts give 50 microseconds. The
  // 64-bit product cannot overflow for any 32-bit count.
  const uint64_t divisor = frequency / 10;
  if (divisor == 0) return 0;
  return static_cast<uint64_t>(counts) * 100000u / divisor;
}

uint64_t RoundMicroseconds(uint64_t microseconds, DWORD frequency) {
  if (frequency == 0) return microseconds;
  // The remainder is taken against the frequency: at 1000, 600 becomes 601 while 500 stays.
  return microseconds % frequency > frequency / 2 ? microseconds + 1 : microseconds;
}

DWORD SampleResult(DWORD cycles, uint64_t microseconds) {
  if (microseconds == 0) return 0;
  const uint64_t quotient = cycles / microseconds;
  const uint64_t remainder = cycles % microseconds;
  // Rounds to the nearest, an exact half going down: 1998 cycles in 5 microseconds give 400, 401
  // in 2 give 200.
  return static_cast<DWORD>(remainder > microseconds / 2 ? quotient + 1 : quotient);
}

bool SamplesAgree(DWORD current, DWORD previous, DWORD beforePrevious) {
  const int64_t sum = static_cast<int64_t>(current) + previous + beforePrevious;
  for (DWORD r : {current, previous, beforePrevious}) {
    // Comparing three times the reading with the sum tests for a distance of at most 1 from the
    // mean without dividing: 100, 101, 102 agree, but 100, 100, 102 do not, as 306 - 302 is 4.
    const int64_t deviation = 3 * static_cast<int64_t>(r) - sum;
    if (deviation > 3 || deviation < -3) return false;
  }
  return true;
}

DWORD LoopCyclesPerPass(WORD family) {
  if (family <= 3) return 115;
  if (family == 4) return 47;
  if (family == 5) return 43;
  return 38;
}

int MeasureClockTSC() {
  DWORD frequency = 0;
  if (!Frequency(&frequency)) return 0;
  ClockSource& clock = CurrentClock();
  DWORD results[3] = {0, 0, 0};  // current, previous, the one before
  uint64_t totalCycles = 0;
  uint64_t totalMicroseconds = 0;
  for (int sample = 1;; ++sample) {
    DWORD start = 0;
    if (!Counter(&start)) return 0;
    const int priority = clock.GetPriority();
    const bool raised = priority != THREAD_PRIORITY_ERROR_RETURN;
    if (raised) clock.SetPriority(THREAD_PRIORITY_TIME_CRITICAL);
    DWORD settled = 0, first = 0, end = 0, second = 0;
    // The first wait lets the raised priority settle; the second starts from the count where the
    // first ended, so the counts and the stamps span the same interval.
    const bool timed = Wait(start, kSettleCounts, &settled, &first) &&
                       Wait(settled, kMeasureCounts, &end, &second);
    // Restored before the failure check, so that a failed wait does not leave the thread at the
    // raised priority.
    if (raised) clock.SetPriority(priority);
    if (!timed) return 0;
    // Right across a wrap of the low 32 bits, as long as the interval takes fewer than 2^32
    // cycles.
    const DWORD cycles = second - first;
    uint64_t us = ElapsedMicroseconds(end - settled, frequency);
    // The totals take the unrounded time; rounding serves only the per-sample results that decide
    // when to stop.
    totalCycles += cycles;
    totalMicroseconds += us;
    us = RoundMicroseconds(us, frequency);
    results[2] = results[1];
    results[1] = results[0];
    results[0] = SampleResult(cycles, us);
    if (sample >= kMaxSamples) break;
    if (sample >= kMinSamples && SamplesAgree(results[0], results[1], results[2])) break;
  }
  if (totalMicroseconds == 0) return 0;
  return static_cast<int>(totalCycles / totalMicroseconds);
}

int MeasureClockBSFLoop(DWORD loopCycles) {
  return MeasureLoop(loopCycles, [] { CurrentClock().BitScanLoop(); });
}

int MeasureClockNopLoop(DWORD loopCycles) {
  return MeasureLoop(loopCycles, [] { CurrentClock().NopLoop(); });
}

int GetProcessorClockRaw() { return AverageClock(); }

int GetProcessorClock() { return SnapClock(AverageClock()); }

namespace {

constexpr ClockSnapRow Row(int lower, int upper, int value) { return {lower, upper, value}; }

}  // namespace

#define TAV_HUNDRED(h) \
  Row((h)-10, (h) + 10, (h)), Row((h) + 25, (h) + 40, (h) + 33), \
      Row((h) + 40, (h) + 60, (h) + 50), Row((h) + 60, (h) + 70, (h) + 67)

// Keep kClockSnapRows in step with the rows: too many do not compile, and missing ones become zero
// rows that match nothing.
const ClockSnapRow kClockSnapTable[kClockSnapRows] = {
    Row(23, 27, 25),    Row(31, 35, 33),    Row(47, 53, 50),    Row(57, 63, 60),
    Row(63, 69, 66),    Row(72, 78, 75),    Row(86, 94, 90),    Row(96, 104, 100),
    Row(116, 124, 120), Row(129, 137, 133), Row(146, 154, 150), Row(162, 170, 166),
    Row(176, 184, 180), Row(196, 204, 200), Row(229, 237, 233), Row(262, 270, 266),
    Row(296, 304, 300), Row(329, 337, 333), Row(343, 357, 350), Row(360, 372, 366),
    Row(380, 420, 400), Row(420, 440, 433), Row(440, 450, 450), Row(460, 470, 466),
    // From 500 on, four rows per hundred; the last of 500 answers 566.
    Row(490, 510, 500), Row(525, 540, 533), Row(540, 560, 550), Row(560, 570, 566),
    TAV_HUNDRED(600),   TAV_HUNDRED(700),   TAV_HUNDRED(800),   TAV_HUNDRED(900),
    TAV_HUNDRED(1000),  TAV_HUNDRED(1100),  TAV_HUNDRED(1200),  TAV_HUNDRED(1300),
    TAV_HUNDRED(1400),  TAV_HUNDRED(1500),  TAV_HUNDRED(1600),  TAV_HUNDRED(1700),
    TAV_HUNDRED(1800),  TAV_HUNDRED(1900),  Row(1990, 2010, 2000),
};

#undef TAV_HUNDRED

int SnapClock(int average) {
  for (const ClockSnapRow& row : kClockSnapTable) {
    // Both bounds are exclusive, so 334 becomes 333, but 440, the edge shared by two rows, is
    // returned unchanged.
    if (row.lower < average && average < row.upper) return row.value;
  }
  return average;
}
