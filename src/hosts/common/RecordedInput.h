#pragma once
// The hosts' input events and a run recording's are the same kinds; a recording counts ticks from
// its run's start, the hosts from the process's.
#include "hosts/common/InputScript.h"
#include "recording/RunRecording.h"

namespace host {

// The event as a run recording keeps it, for a run whose first tick is the process's tick
// `runStart` (its tick 1). False when the event comes before the run's first tick.
bool toRecorded(const InputEvent& e, long long runStart, recording::Event& out);
// A recorded event as the input to deliver, for a run whose first tick is the process's `runStart`.
InputEvent fromRecorded(const recording::Event& e, long long runStart);

}  // namespace host
