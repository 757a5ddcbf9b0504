/* pc.h - the emulated PC that the toolkit and the mouse module talk to.

   The programs were written for a VGA PC under a DOS extender.  Everything
   they need from that machine is here, and nothing more: the BIOS video mode
   switch, byte writes to I/O ports (the VGA DAC), the 64,000 bytes of mode
   0x13 display memory, real-mode software interrupts with a register block
   (the INT 33h mouse driver), the DOS "read key with echo" service and the
   100-tick process clock.  Which host shows the result (an SDL window or
   nothing at all) is decided in settings.h; code above this layer never knows.
   Display memory and the register block are the machine's
   (machine/display_memory.h, machine/registers.h); the DOS file names are
   files/files.h's. */
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/files.h"
#include "machine/display_memory.h"
#include "machine/registers.h"

/* The program finished writing display memory (a whole frame, a progress
   mark).  Nothing a DOS program calls; the toolkit's display operations do,
   so the host can show the change as the monitor would. */
void pc_display_memory_written();

/* INT 10h, AH = 0: set video mode (0x13 graphics, 0x03 text).  Entering
   0x13 clears display memory and, when the settings ask for a window,
   opens it; when it cannot open, "NAME: cannot open a window: REASON" and
   the ways to run without one (the program's headless command line, the
   page) go to standard error, the mode stays as it was and the result is
   false (a run then ends with status 1).  The first time a program that
   only its right mouse button ends (HostProgram::ends_by_mouse) enters it
   headless with no mouse script, standard error says that only a signal
   ends the run, and how to give it a script.  Leaving 0x13 writes the
   settings' snapshot and closes the window.  True otherwise. */
bool pc_bios_set_video_mode(std::uint8_t mode);

/* OUT port, value: one byte to an I/O port (0x3C8 DAC write index,
   0x3C9 DAC data). */
void pc_port_write_byte(std::uint16_t port, std::uint8_t value);

/* Issue real-mode software interrupt `number` with `regs` in; `regs` holds
   the registers the service returned.  INT 33h reaches the mouse driver. */
void pc_real_mode_interrupt(std::uint8_t number, PcRegisters* regs);

/* INT 21h, AH = 01h: wait for one key, echo it to standard output and
   return its character.  Once it waits, the window shows the program's
   key-wait title (HostProgram::key_wait_title).  A quit request ends the wait: after SIGINT, SIGHUP,
   SIGTERM or the loss of the display it returns -1 (no key, even when one
   raced the request); after the window was closed, 0, which counts as the
   key. */
int pc_dos_read_key_echo();

/* The C library's clock(): 100 ticks a second since the program started;
   it keeps counting past midnight. */
std::int32_t pc_clock();
