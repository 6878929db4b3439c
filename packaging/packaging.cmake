# Installation and the Debian package.
#
# `cmake --install` puts the two programs in bin/, the manual pages in
# share/man/man1, the README with its pictures in share/doc/korvi (and the
# Mars product in share/korvi/mars: tools/gridtool/CMakeLists.txt); the
# package (scripts/package: cpack -G DEB) adds the copyright file and the
# changelog that Debian asks of every package.  Its dependencies are computed
# by dpkg-shlibdeps from the libraries the programs link, plus x11-utils,
# whose xmessage shows the viewer's messages and is run, not linked.
include(GNUInstallDirs)

set(KORVI_MAINTAINER "korvi developers <developers@korvi.org>")
set(korvi_doc ${CMAKE_INSTALL_DATADIR}/doc/korvi)

install(FILES README.md DESTINATION ${korvi_doc})
install(DIRECTORY docs/ DESTINATION ${korvi_doc}/docs FILES_MATCHING PATTERN "*.png")

# Debian's own files: the copyright file, machine-readable (copyright-format
# 1.0): the code's licence as LICENSE words it, NASA's data in the public
# domain; and the changelog, compressed without a time stamp so that the same
# tree gives the same bytes.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE korvi_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" korvi_copyright_line "${korvi_license}")
set(KORVI_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${korvi_license}" "Permission is hereby granted" korvi_permission)
string(SUBSTRING "${korvi_license}" ${korvi_permission} -1 korvi_license)
string(STRIP "${korvi_license}" korvi_license)
# Each line of the text indented by one space, a blank line as " .".
string(REPLACE "\n" "\n " KORVI_LICENSE_TEXT " ${korvi_license}")
string(REPLACE "\n \n" "\n .\n" KORVI_LICENSE_TEXT "${KORVI_LICENSE_TEXT}")
configure_file(packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
                   COMMAND gzip -9nkf changelog
                   DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
                   WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/packaging VERBATIM)
add_custom_target(korvi_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${korvi_doc})
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${korvi_doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvi)
set(CPACK_PACKAGE_VENDOR "korvi developers")
set(CPACK_PACKAGE_CONTACT ${KORVI_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for global data grids of a planet's surface")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORVI_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "x11-utils")
# GMT's colour tables, which K offers after the folder's own; the viewer
# runs without them (the grey and the folder's tables alone).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gmt-common, ferret-datasets")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
