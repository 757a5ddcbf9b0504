# giflib for the page: its encoder's C files, compiled with emcc into
# giflib_web.  The source is Debian's own source package, fetched into the
# build folder when the build is configured (scripts/fetch-giflib-source.sh);
# -DQUORVEL_GIFLIB_SOURCE=FOLDER names an unpacked giflib tree instead, for
# a machine without the network.
set(QUORVEL_GIFLIB_SOURCE "" CACHE PATH "An unpacked giflib source tree for the page; empty: fetch Debian's")
if(QUORVEL_GIFLIB_SOURCE)
  set(giflib_tree ${QUORVEL_GIFLIB_SOURCE})
else()
  set(giflib_fetched ${CMAKE_BINARY_DIR}/giflib-source)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-giflib-source.sh ${giflib_fetched}
                  RESULT_VARIABLE giflib_failed)
  if(giflib_failed)
    message(FATAL_ERROR "giflib's source for the page could not be fetched (above: why); "
      "or configure with -DQUORVEL_GIFLIB_SOURCE=<an unpacked giflib 5.2 tree>")
  endif()
  set(giflib_tree ${giflib_fetched}/giflib)
endif()
if(NOT EXISTS ${giflib_tree}/egif_lib.c OR NOT EXISTS ${giflib_tree}/gif_lib.h)
  message(FATAL_ERROR "${giflib_tree} holds no giflib source (egif_lib.c, gif_lib.h)")
endif()

enable_language(C)
set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
add_library(giflib_web STATIC ${giflib_tree}/egif_lib.c ${giflib_tree}/gif_hash.c ${giflib_tree}/gifalloc.c
            ${giflib_tree}/gif_err.c ${giflib_tree}/openbsd-reallocarray.c)
target_include_directories(giflib_web SYSTEM PUBLIC ${giflib_tree})
# Another project's code: its own warnings are not ours to fix.
target_compile_options(giflib_web PRIVATE -w)
