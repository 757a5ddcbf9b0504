# Run at install time, first with quorvel_record_step "start", before
# anything is copied, and last with "finish": what `make uninstall` needs
# to remove exactly what this install made.  Beside CMake's own
# install_manifest[_COMPONENT].txt in quorvel_record_base (the build folder):
#   .sha256   "SUM  PATH" for every installed file, as installed, so a file
#             someone changed since is kept;
#   .folders  the folders the installs from this build into this root
#             created, kept over a reinstall, so only they go once empty.
# Paths without DESTDIR, as in CMake's manifest.  Reads
# quorvel_install_folders (the install rules' folders) and
# CMAKE_INSTALL_MANIFEST_FILES, which CMake fills as it copies.
set(quorvel_root "$ENV{DESTDIR}")
if(CMAKE_INSTALL_COMPONENT)
  set(quorvel_record "${quorvel_record_base}/install_manifest_${CMAKE_INSTALL_COMPONENT}")
else()
  set(quorvel_record "${quorvel_record_base}/install_manifest")
endif()

if(quorvel_record_step STREQUAL "start")
  set(quorvel_created_folders "")
  foreach(folder IN LISTS quorvel_install_folders)
    if(IS_ABSOLUTE "${folder}")
      set(path "${folder}")
    else()
      set(path "${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    cmake_path(NORMAL_PATH path)
    string(REGEX REPLACE "(.)/+$" "\\1" path "${path}")
    while(NOT EXISTS "${quorvel_root}${path}" AND NOT path STREQUAL "/")
      list(APPEND quorvel_created_folders "${path}")
      cmake_path(GET path PARENT_PATH path)
    endwhile()
  endforeach()
  # An earlier install from this build into the same place made the
  # folders that exist now.
  set(quorvel_place "# ${quorvel_root}${CMAKE_INSTALL_PREFIX}")
  if(EXISTS "${quorvel_record}.folders")
    file(STRINGS "${quorvel_record}.folders" earlier)
    list(POP_FRONT earlier place)
    if(place STREQUAL quorvel_place)
      list(APPEND quorvel_created_folders ${earlier})
    endif()
  endif()
  list(REMOVE_DUPLICATES quorvel_created_folders)
elseif(quorvel_record_step STREQUAL "finish")
  set(lines "")
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    file(SHA256 "${quorvel_root}${file}" sum)
    string(APPEND lines "${sum}  ${file}\n")
  endforeach()
  file(WRITE "${quorvel_record}.sha256" "${lines}")
  set(lines "${quorvel_place}\n")
  foreach(folder IN LISTS quorvel_created_folders)
    string(APPEND lines "${folder}\n")
  endforeach()
  file(WRITE "${quorvel_record}.folders" "${lines}")
else()
  message(FATAL_ERROR "install_record.cmake: quorvel_record_step is '${quorvel_record_step}', not start or finish")
endif()
