# Run by CPack after it has installed into its staging folder, before it
# packs: the Debian package keeps the program in /usr/games.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT EXISTS "${usr}/bin/moonwake")
  message(FATAL_ERROR "no ${usr}/bin/moonwake to move to /usr/games")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/moonwake" "${usr}/games/moonwake")
file(GLOB left "${usr}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${usr}/bin")
endif()
