# The demo's file names for the build, read from demo_files.h where they
# are spelled: each `constexpr const char* NAME = "...";` line there sets
# QUORVEL_<NAME> (upper case), e.g. QUORVEL_SHADE_TABLE_NAME to FOG.TBL.
set(quorvel_demo_files_header ${CMAKE_CURRENT_LIST_DIR}/demo_files.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quorvel_demo_files_header})
file(STRINGS ${quorvel_demo_files_header} quorvel_demo_file_lines
  REGEX "^constexpr const char\\* [a-z_]+ = \"[^\"]+\";")
foreach(line ${quorvel_demo_file_lines})
  string(REGEX REPLACE "^constexpr const char\\* ([a-z_]+) = \"([^\"]+)\";.*" "\\1;\\2" pair "${line}")
  list(GET pair 0 name)
  list(GET pair 1 value)
  string(TOUPPER "QUORVEL_${name}" variable)
  set(${variable} "${value}")
endforeach()
foreach(variable QUORVEL_HEIGHT_PICTURE_NAME QUORVEL_COLOUR_PICTURE_NAME QUORVEL_SHADE_TABLE_NAME
                 QUORVEL_SHADE_TABLE_NAME_AS_OPENED)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${quorvel_demo_files_header} no longer declares what ${variable} is read from")
  endif()
endforeach()
