# Run by `make install` and the package build, at install time: the desktop
# entry with the absolute path of the installed demo, so a menu starts it
# whether or not its bin folder is on PATH.  The prefix is the install's,
# never with DESTDIR, which only stages the tree.
# Reads quorvel_desktop_in, quorvel_desktop_out, quorvel_bindir (set by the
# install step that includes this) and CMAKE_INSTALL_PREFIX.
if(IS_ABSOLUTE "${quorvel_bindir}")
  set(program "${quorvel_bindir}/quorvel")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${quorvel_bindir}/quorvel")
endif()
cmake_path(NORMAL_PATH program)
# The desktop entry rules: a path with a space or another reserved character
# is quoted, with \ " ` $ escaped inside the quotes; then, as the value of a
# key, every backslash is doubled; and % is always written %%.
if(program MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${program}")
  set(program "\"${quoted}\"")
  string(REPLACE "\\" "\\\\" program "${program}")
endif()
string(REPLACE "%" "%%" QUORVEL_DESKTOP_EXEC "${program}")
configure_file("${quorvel_desktop_in}" "${quorvel_desktop_out}" @ONLY)
