# The browser build, included by the top CMakeLists under emcmake.
#
# Only the programs are built: no tests, tools or benchmarks, which need the
# native machine.  The frame and colour searches take their SSE2 paths
# through wasm SIMD.  The programs' blocking loops stay as they are: ASYNCIFY
# lets the page's display backend yield to the browser at host service
# points.  The page has no threads (a static host gives no cross-origin
# isolation), so the shade table is built on the calling thread.
add_compile_options(-msimd128 -msse2)
# No -pthread: the library's thread calls link, and creating one fails.
find_package(Threads REQUIRED)

set(QUORVEL_COLOUR_MATCH_LIBRARY colour_match)
set(QUORVEL_SITE ${CMAKE_BINARY_DIR}/site)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${QUORVEL_SITE})

add_subdirectory(platform)
add_subdirectory(toolkit)
add_subdirectory(mouse)
add_subdirectory(demo)
add_subdirectory(generator)
add_subdirectory(web)
