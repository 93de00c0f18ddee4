# Directories an install creates, for scripts/uninstall: as the install
# begins, every destination directory that does not exist yet, and each of
# its parents that does not, is added to <build>/install_directories.txt
# (beside install_manifest.txt, paths without DESTDIR as in the manifest).
# An uninstall removes those that are empty once the manifest's files are
# gone, and never a directory that was there before (/usr/local/bin).
#
# Included by the top-level CMakeLists.txt before its folders, so that the
# install rule below runs before theirs; the destinations are written at
# the end of the configuration, when every folder has set them.

set(vx_install_destinations_file "${CMAKE_BINARY_DIR}/install_destinations.txt")
set(vx_install_directories_file "${CMAKE_BINARY_DIR}/install_directories.txt")

# Every place the folders install to; relative ones are below the prefix.
function(vx_write_install_destinations)
  set(destinations "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_FULL_BINDIR}")
  if(CUPS_SERVERBIN)
    list(APPEND destinations "${CUPS_SERVERBIN}/filter")
  endif()
  if(CUPS_MODEL_DIR)
    list(APPEND destinations "${CUPS_MODEL_DIR}/kelvane")
  endif()
  if(VX_PRINTERS_DIR AND VX_SAMPLE_MODEL)
    list(APPEND destinations "${VX_PRINTERS_DIR}${VX_SAMPLE_MODEL}/inf")
  endif()
  if(VXPRINTER_UNIT_DIR)
    list(APPEND destinations "${VXPRINTER_UNIT_DIR}")
  endif()
  list(JOIN destinations "\n" text)
  file(WRITE "${vx_install_destinations_file}" "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL vx_write_install_destinations)

install(CODE "
  set(vx_destinations_file \"${vx_install_destinations_file}\")
  set(vx_directories_file \"${vx_install_directories_file}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/record_install_directories.cmake\")")
