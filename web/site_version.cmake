# cmake -DSITE=DIR -DWORKER=TEMPLATE -P site_version.cmake: writes
# SITE/service-worker.js from TEMPLATE with the site's version and the list
# of its files for @SITE_VERSION@ and @SITE_FILES@.
#
# The files are every file in SITE but the worker, by their paths from
# SITE in byte order; the version is the first 16 hex digits of the
# SHA-256 of the text holding, for each of them and then for the
# template, a line "HASH PATH" (HASH its own SHA-256 in hex, the
# template's PATH service-worker.js).  Any change of a page, program,
# data file or of the worker itself gives a new version, so a new cache.
# The worker is rewritten only when it changes, so an unchanged site
# keeps its worker's bytes and the browser installs nothing.
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${WORKER}")
  message(FATAL_ERROR "usage: cmake -DSITE=DIR -DWORKER=TEMPLATE -P site_version.cmake")
endif()
file(GLOB_RECURSE paths LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM paths service-worker.js)
list(SORT paths)
set(text "")
set(files "")
foreach(path ${paths})
  file(SHA256 ${SITE}/${path} hash)
  string(APPEND text "${hash} ${path}\n")
  string(APPEND files "  '${path}',\n")
endforeach()
file(SHA256 ${WORKER} hash)
string(APPEND text "${hash} service-worker.js\n")
string(SHA256 version "${text}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
set(SITE_FILES "${files}")
configure_file(${WORKER} ${SITE}/service-worker.js @ONLY)
