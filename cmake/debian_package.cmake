# The Debian package made by `cmake --build build --target package`:
# tobi482_<version>_<arch>.deb with the program, its manual page compressed,
# and in /usr/share/doc/tobi482 the copyright file, the changelog (of a
# native package: changelog.gz) and the sample log under examples/.  The
# same files are what `cmake --install` puts under its prefix.  The run-time
# dependencies are those dpkg-shlibdeps finds for the binary.
set(TOBI482_PACKAGE_MAINTAINER "tobi482 maintainers <maintainers@users.noreply.c-seed-fb78cf2f.example>"
  CACHE STRING "Maintainer field of the Debian package")

set(TOBI482_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${TOBI482_PACKAGE_FILES}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${TOBI482_PACKAGE_FILES}/changelog @ONLY)
# gzip -9n: the best compression, and no name or time stamp in the header,
# so the same sources make the same package.
foreach(compressed_file IN ITEMS
    "${PROJECT_SOURCE_DIR}/doc/tobi482.1|${TOBI482_PACKAGE_FILES}/tobi482.1.gz"
    "${TOBI482_PACKAGE_FILES}/changelog|${TOBI482_PACKAGE_FILES}/changelog.gz")
  string(REPLACE "|" ";" compressed_pair "${compressed_file}")
  list(GET compressed_pair 0 compressed_source)
  list(GET compressed_pair 1 compressed_output)
  add_custom_command(OUTPUT ${compressed_output}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${compressed_source} ${compressed_output}
    DEPENDS ${compressed_source} VERBATIM)
  list(APPEND TOBI482_COMPRESSED_FILES ${compressed_output})
endforeach()
add_custom_target(package_files ALL DEPENDS ${TOBI482_COMPRESSED_FILES})

install(FILES ${TOBI482_PACKAGE_FILES}/tobi482.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TOBI482_PACKAGE_FILES}/copyright ${TOBI482_PACKAGE_FILES}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/NIF1226.LOG DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tobi482)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TOBI482_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "writes NIFTY.MAC, the log-in macro of WTERM for NIFTY-Serve")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "tobi482 asks, in Japanese, how the next connection to NIFTY-Serve should go
and writes the macro file NIFTY.MAC that the DOS communications program WTERM
runs after logging in: reading mail, reading the new messages, bulletin-board
titles and library-room titles of up to two forums, uploading prepared replies
and mails, showing the day's charges and logging off.  Started with a capture
log of an earlier connection, it first shows that log page by page, with
search words marked, so that replies and mails can be prepared from it.
The program never connects to anything itself; its files are cp932 with
CR LF line ends, as WTERM reads them.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOBI482_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The installed binary is stripped; the build keeps its debug information.
set(CPACK_STRIP_FILES ON)

include(CPack)
