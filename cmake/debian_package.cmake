# The Debian package made by `cmake --build build --target package`:
# tobi482_<version>_<arch>.deb with the program and its manual page.  The
# run-time dependencies are those dpkg-shlibdeps finds for the binary.
set(TOBI482_PACKAGE_MAINTAINER "tobi482 maintainers <maintainers@users.noreply.c-seed-fb78cf2f.example>"
  CACHE STRING "Maintainer field of the Debian package")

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
