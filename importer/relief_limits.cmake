# The importer's settings as the page's relief controls need them, read
# where they are written: relief_limits.h (each `constexpr double NAME =
# VALUE;` sets QUORVEL_<NAME>, upper case, e.g. QUORVEL_RELIEF_MOST to 4),
# height_picture.h (QUORVEL_DEFAULT_RELIEF, QUORVEL_DEFAULT_SMOOTHING) and
# parse_fit_mode in fit.cpp (QUORVEL_FIT_MODES, the names it takes in
# order, the first the default, as a JavaScript list: 'crop', 'pad', ...).
set(quorvel_relief_sources ${CMAKE_CURRENT_LIST_DIR}/relief_limits.h ${CMAKE_CURRENT_LIST_DIR}/height_picture.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quorvel_relief_sources} ${CMAKE_CURRENT_LIST_DIR}/fit.cpp)
foreach(header ${quorvel_relief_sources})
  file(STRINGS ${header} lines REGEX "^constexpr double [a-z_]+ = [0-9.]+;")
  foreach(line ${lines})
    string(REGEX REPLACE "^constexpr double ([a-z_]+) = ([0-9.]+);.*" "\\1;\\2" pair "${line}")
    list(GET pair 0 name)
    list(GET pair 1 value)
    string(TOUPPER "QUORVEL_${name}" variable)
    set(${variable} "${value}")
  endforeach()
endforeach()
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/fit.cpp lines REGEX "if \\(text == \"[a-z]+\"\\) \\*mode = FitMode::")
set(QUORVEL_FIT_MODES "")
foreach(line ${lines})
  string(REGEX REPLACE ".*text == \"([a-z]+)\".*" "'\\1'" mode "${line}")
  list(APPEND QUORVEL_FIT_MODES ${mode})
endforeach()
list(JOIN QUORVEL_FIT_MODES ", " QUORVEL_FIT_MODES)
foreach(variable QUORVEL_RELIEF_LEAST QUORVEL_RELIEF_MOST QUORVEL_SMOOTHING_LEAST QUORVEL_SMOOTHING_MOST
                 QUORVEL_DEFAULT_RELIEF QUORVEL_DEFAULT_SMOOTHING QUORVEL_FIT_MODES)
  if("${${variable}}" STREQUAL "")
    message(FATAL_ERROR "importer/relief_limits.cmake no longer finds what ${variable} is read from "
      "(relief_limits.h, height_picture.h, parse_fit_mode in fit.cpp)")
  endif()
endforeach()
