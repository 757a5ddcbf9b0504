/* pc_trace.h - records what the programs ask of the PC, for tests that must
   see exact port writes and interrupt registers. */
#pragma once

#include <cstdint>
#include <vector>

#include "machine/registers.h"

struct PcTraceEvent {
    enum Kind { port_write, interrupt, video_mode } kind;
    std::uint16_t port;            /* port_write */
    std::uint8_t value;            /* port_write value, video_mode mode */
    std::uint8_t number;           /* interrupt number */
    PcRegisters in, out;           /* interrupt registers */
};

void pc_trace_start();
std::vector<PcTraceEvent> pc_trace_stop();
bool pc_trace_active();
void pc_trace_record(const PcTraceEvent& event);
