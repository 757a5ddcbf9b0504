/* generator.h - Harnex, the shade table generator.

   From a 256-colour PCX picture's palette it builds the ShadeTable the relief
   demo reads: for every colour, 128 shades toward black and 128 toward
   white, each the palette entry nearest to the shaded colour.  It shows the
   table on screen, waits for a key and writes "FOG.TBL" (65,535 bytes) in
   the current folder.  The file is replaced whole or not at all.  A run
   whose first argument is an option builds a game engine's table instead
   (engine_main.h); main() chooses. */
#pragma once

/* Builds and writes the table for the picture named by argv[1]; further
   arguments are ignored.  Returns the exit status: 0 once the file is safely
   in place, 1 on any failure (after a message on standard error).  A first
   argument of exactly "--help" or "--version" prints that text on
   standard output and returns 0, touching no file and no display (a
   picture of that name is reached as ./--help). */
int generator_main(int argc, char** argv);
