/* version.h - the version quorvel, harnex and quorvel-import report with
   --version ("NAME VERSION" on standard output), written only here. */
#pragma once

constexpr const char* quorvel_version = "1.0";
