# The browser build, included by the top CMakeLists under emcmake.
#
# Only the programs are built here: the tools that make the site's pictures
# and table, and the programs the browser test holds the pages to, are the
# native build's, found in QUORVEL_NATIVE_BIN.  The colour searches take
# their SSE2 paths through wasm SIMD; the relief frame has a wasm SIMD path
# of its own (demo/relief_frame_wasm.cpp).  The programs' blocking
# loops stay as they are: ASYNCIFY lets the page's display backend yield to
# the browser at host service points.  The page has no threads (a static
# host gives no cross-origin isolation), so the shade table is built on the
# calling thread, and so is every step of an import.
set(QUORVEL_NATIVE_BIN "" CACHE PATH "bin folder of a native build (make_pictures, make_font, harnex, quorvel)")
if(NOT IS_DIRECTORY "${QUORVEL_NATIVE_BIN}")
  message(FATAL_ERROR "The browser build needs a native build's programs: configure with "
    "-DQUORVEL_NATIVE_BIN=<native build>/bin (make web does this).")
endif()

# Debian's emcc loads its optimiser's JavaScript modules from there.
set(node_path "/usr/share/nodejs")
if(DEFINED ENV{NODE_PATH})
  set(node_path "$ENV{NODE_PATH}:${node_path}")
endif()
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=${node_path})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${node_path})

add_compile_options(-msimd128 -msse2)
# No -pthread: without it the C++ library reports one core, so the blend
# tables are built on the calling thread alone, as the page needs.
find_package(Threads REQUIRED)

set(QUORVEL_COLOUR_MATCH_LIBRARY colour_match)
set(QUORVEL_SITE ${CMAKE_BINARY_DIR}/site)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${QUORVEL_SITE})

add_subdirectory(pcx)
add_subdirectory(platform)
add_subdirectory(toolkit)
add_subdirectory(mouse)
add_subdirectory(demo)
# Bulk memory for the frame: the dark parts of its rows are copied by one
# memory.copy each (every browser with wasm SIMD has it).  Only there: the
# other libraries' thread_local would then need wasm atomics.
target_compile_options(demo PRIVATE -mbulk-memory)
add_subdirectory(generator)
add_subdirectory(importer)
add_subdirectory(web)

if(QUORVEL_TESTS)
  enable_testing()
  # The exactness tests of the code paths the page runs, built as the page
  # builds its code and run in node: wasm SIMD, and SSE2 through it, must
  # give the plain loops' bytes.  GoogleTest is built from Debian's sources.
  set(googletest_source /usr/src/googletest/googletest)
  if(NOT EXISTS ${googletest_source}/CMakeLists.txt)
    set(message "The browser build's unit tests build GoogleTest from ${googletest_source}: install the googletest package")
    if(QUORVEL_TESTS STREQUAL "AUTO")
      message(STATUS "${message}; configuring with the site test alone")
    else()
      message(FATAL_ERROR "${message}, or configure with -DQUORVEL_TESTS=OFF.")
    endif()
  else()
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    add_subdirectory(${googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    add_subdirectory(reference ${CMAKE_BINARY_DIR}/reference EXCLUDE_FROM_ALL)
    add_subdirectory(tools ${CMAKE_BINARY_DIR}/tools EXCLUDE_FROM_ALL)
    foreach(name relief_frame_exact_test)
      add_executable(${name} ${CMAKE_SOURCE_DIR}/tests/unit/${name}.cpp ${CMAKE_SOURCE_DIR}/tests/unit/test_support.cpp
                     ${CMAKE_SOURCE_DIR}/tests/unit/test_main.cpp)
      target_link_libraries(${name} PRIVATE reference demo generator picture_art colour_match toolkit mouse platform gtest)
      target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/unit)
      target_link_options(${name} PRIVATE -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sNODERAWFS=1)
      set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      add_test(NAME web_${name} COMMAND node --no-experimental-fetch $<TARGET_FILE:${name}>)
      set_tests_properties(web_${name} PROPERTIES TIMEOUT 600)
    endforeach()
  endif()
  add_test(NAME browser_site
    COMMAND node ${CMAKE_SOURCE_DIR}/tests/browser/site_test.mjs --site ${QUORVEL_SITE}
            --native-bin ${QUORVEL_NATIVE_BIN} --work ${CMAKE_BINARY_DIR}/browser-test
            --screenshot ${CMAKE_BINARY_DIR}/browser-test/demo-page.png)
  set_tests_properties(browser_site PROPERTIES TIMEOUT 900)
  add_test(NAME browser_engine
    COMMAND node ${CMAKE_SOURCE_DIR}/tests/browser/engine_test.mjs --site ${QUORVEL_SITE}
            --native-bin ${QUORVEL_NATIVE_BIN} --work ${CMAKE_BINARY_DIR}/browser-engine-test)
  set_tests_properties(browser_engine PROPERTIES TIMEOUT 600)
  # The site kept for use offline and installable; the relief controls.
  foreach(name offline relief_controls)
    add_test(NAME browser_${name}
      COMMAND node ${CMAKE_SOURCE_DIR}/tests/browser/${name}_test.mjs --site ${QUORVEL_SITE}
              --native-bin ${QUORVEL_NATIVE_BIN} --work ${CMAKE_BINARY_DIR}/browser-test-${name})
    set_tests_properties(browser_${name} PROPERTIES TIMEOUT 900)
  endforeach()
  add_test(NAME browser_gif
    COMMAND node ${CMAKE_SOURCE_DIR}/tests/browser/gif_test.mjs --site ${QUORVEL_SITE}
            --native-bin ${QUORVEL_NATIVE_BIN} --work ${CMAKE_BINARY_DIR}/browser-gif-test)
  set_tests_properties(browser_gif PROPERTIES TIMEOUT 900)
endif()
