/* demo_files.h - the names of the demo's three files, spelled only here.

   The demo reads a height picture, a colour picture and a shade table from
   the current folder (or from its installed defaults); harnex writes the
   table for a picture's palette, and quorvel-import writes all three.
   They are DOS names, found ignoring case, so the table the demo opens as
   "fog.tbl" is the one the programs write as "FOG.TBL".  The build reads
   these lines too (demo_files.cmake), for the install tree and the web
   pages: keep each a plain `constexpr const char* NAME = "...";`. */
#pragma once

constexpr const char* height_picture_name = "vf2bw.pcx";
constexpr const char* colour_picture_name = "vf2.pcx";
/* As harnex and quorvel-import write it. */
constexpr const char* shade_table_name = "FOG.TBL";
/* As the demo asks for it (and names it when it is missing). */
constexpr const char* shade_table_name_as_opened = "fog.tbl";
