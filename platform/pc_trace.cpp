/* pc_trace.cpp - the recording of port writes and interrupts for tests. */
#include "platform/pc_trace.h"

namespace {
bool tracing = false;
std::vector<PcTraceEvent> trace;
}  // namespace

void pc_trace_start() {
    trace.clear();
    tracing = true;
}

std::vector<PcTraceEvent> pc_trace_stop() {
    tracing = false;
    return std::move(trace);
}

bool pc_trace_active() { return tracing; }

void pc_trace_record(const PcTraceEvent& event) {
    if (tracing) trace.push_back(event);
}
