# Run by CPack on the staged packages before they are built: a Debian system finds the suite's
# libraries in its own library folder, so the packaged programs and libraries carry no run path
# (the run path an install under another prefix keeps lets it be moved whole).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    file(RPATH_REMOVE FILE ${file})
  endif()
endforeach()
