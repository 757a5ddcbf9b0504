# Puts Freedoom's WADs where engine_freedoom_test looks, when the system has
# none: Debian's freedoom package, downloaded with apt-get and unpacked into
# FOLDER (the build's).  Without the network or apt it does nothing, and the
# test says why it skipped; it never fails.
#   cmake -DFOLDER=<build>/freedoom -P fetch_freedoom.cmake
set(wad usr/share/games/doom/freedoom2.wad)
if(EXISTS /${wad} OR EXISTS ${FOLDER}/${wad})
  return()
endif()
find_program(APT_GET apt-get)
find_program(DPKG dpkg)
if(NOT APT_GET OR NOT DPKG)
  message(STATUS "No apt-get or dpkg: Freedoom's WADs are not fetched")
  return()
endif()
file(MAKE_DIRECTORY ${FOLDER})
file(GLOB packages ${FOLDER}/freedoom_*.deb)
if(NOT packages)
  # Only a guard against a network that never answers.
  execute_process(COMMAND ${APT_GET} download freedoom WORKING_DIRECTORY ${FOLDER}
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE why TIMEOUT 600)
  if(failed)
    message(STATUS "apt-get download freedoom failed (${failed}): ${why}")
  endif()
  file(GLOB packages ${FOLDER}/freedoom_*.deb)
endif()
foreach(package ${packages})
  execute_process(COMMAND ${DPKG} -x ${package} ${FOLDER} RESULT_VARIABLE failed)
  if(failed)
    # A download cut short would otherwise be found again on every run.
    file(REMOVE ${package})
    message(STATUS "dpkg -x ${package} failed, so it is removed: Freedoom's WADs are not unpacked")
  endif()
endforeach()
