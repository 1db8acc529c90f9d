// Clock-rate measurement in whole megahertz: time-stamp-counter cycles against the
// performance counter, or a loop of known cycle count on processors without a
// time-stamp counter; averaged, raw or snapped to the nearest marketed speed.
//
// The counters, the thread priority and the timing loops are reached through one seam, a
// ClockSource: by default the system's and the processor's own; a test's source drives the
// waits, the stop condition and the arithmetic.
#pragma once
#include <cstdint>

#include "tav/platform.h"

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual BOOL QueryFrequency(LARGE_INTEGER* frequency) = 0;
  virtual BOOL QueryCounter(LARGE_INTEGER* count) = 0;
  virtual DWORD ReadTimeStamp() = 0;  // low 32 bits of the time-stamp counter
  virtual int GetPriority() = 0;       // of the calling thread
  virtual BOOL SetPriority(int priority) = 0;
  virtual void BitScanLoop() = 0;  // the 4000 passes of the bit-scan loop
  virtual void NopLoop() = 0;      // the nested no-operation loop
};

ClockSource& LiveClock();
// Makes `source` serve every measurement (nullptr: the live one again); answers the one it
// replaces.
ClockSource* SetClockSource(ClockSource* source);
ClockSource& CurrentClock();

class ScopedClockSource {
 public:
  explicit ScopedClockSource(ClockSource* source) : previous_(SetClockSource(source)) {}
  ~ScopedClockSource() { SetClockSource(previous_); }
  ScopedClockSource(const ScopedClockSource&) = delete;
  ScopedClockSource& operator=(const ScopedClockSource&) = delete;

 private:
  ClockSource* previous_;
};

int MeasureClockTSC();
int MeasureClockBSFLoop(DWORD loopCycles);
int MeasureClockNopLoop(DWORD loopCycles);
int GetProcessorClock();
int GetProcessorClockRaw();

// ---- the parts, for tests -----------------------------------------------------------

// Counter counts of the settling and the measuring wait, and the samples of one
// MeasureClockTSC call.
const DWORD kSettleCounts = 50;
const DWORD kMeasureCounts = 10000;
const int kMinSamples = 3;
const int kMaxSamples = 20;
// A busy wait gives up (and the measurement answers 0) after this many counter readings
// in a row that answer the same value, or after a reading that fails.
const uint32_t kStalledReadings = 1u << 22;

// Microseconds of t counter counts at frequency f (f >= 10), before the rounding step:
// t x 100000 / (f / 10), in 64 bits.
uint64_t ElapsedMicroseconds(DWORD counts, DWORD frequency);
// The rounding step: +1 when (microseconds mod f) > f / 2.
uint64_t RoundMicroseconds(uint64_t microseconds, DWORD frequency);
// cycles / microseconds, rounded half down; 0 for 0 microseconds.
DWORD SampleResult(DWORD cycles, uint64_t microseconds);
// The stop condition over the last three sample results.
bool SamplesAgree(DWORD current, DWORD previous, DWORD beforePrevious);
// Cycles per pass of the bit-scan loop by signature family.
DWORD LoopCyclesPerPass(WORD family);

struct ClockSnapRow {
  int lower;  // both bounds excluded
  int upper;
  int value;
};
const int kClockSnapRows = 85;
extern const ClockSnapRow kClockSnapTable[kClockSnapRows];
int SnapClock(int average);
