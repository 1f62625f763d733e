# Run by CPack on the staged packages before they are built: a Debian system reads its
# configuration from /etc, not from /usr/etc where the install under the /usr prefix puts it.
file(GLOB staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*/usr/etc")
foreach(etc IN LISTS staged)
  get_filename_component(usr ${etc} DIRECTORY)
  get_filename_component(root ${usr} DIRECTORY)
  file(RENAME ${etc} ${root}/etc)
endforeach()
