# The Debian package: skarvell_<version>-<revision>_amd64.deb with both
# programs, the desktop entry, the service's unit, the manual pages and the
# documents Debian asks for. Built by scripts/package.sh (cpack in a tree
# configured with -DCMAKE_INSTALL_PREFIX=/usr). Nothing here changes how
# anything is compiled; the two programs are linked without an RPATH.

# The programs link no library of their own: they need no RPATH. Without one
# the link does not depend on the install prefix (CMake pads the build RPATH
# to the length of the install RPATH, which names the prefix's library
# folder), so configuring the prefix /usr relinks nothing.
foreach(_program skarvell skarvell-reporter)
  if(TARGET ${_program})
    set_target_properties(${_program} PROPERTIES INSTALL_RPATH "")
  endif()
endforeach()

if(NOT SKARVELL_GUI OR NOT SKARVELL_REPORTER)
  # The package holds both programs; a tree without one of them has none.
  return()
endif()

include(GNUInstallDirs)

# The package's version is the one the programs print (--version).
file(STRINGS ${PROJECT_SOURCE_DIR}/src/irc/HomePage.h _version_line
     REGEX "kProductVersion = \"Skarvell [^\"]+\"")
if(NOT _version_line MATCHES "kProductVersion = \"Skarvell ([0-9][0-9A-Za-z.+~]*)\"")
  message(FATAL_ERROR "The product version is not found in src/irc/HomePage.h")
endif()
set(SKARVELL_PACKAGE_VERSION ${CMAKE_MATCH_1})
set(SKARVELL_DEBIAN_REVISION "1" CACHE STRING "The Debian revision of the package")
set(SKARVELL_PACKAGE_MAINTAINER
    "Skarvell maintainers <maintainers@users.noreply.c-seed-e5d406ba.example>"
    CACHE STRING "The package's Maintainer field")

# The top entry of the Debian changelog names the package's version: a
# version raised in the program needs a new entry there.
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${_packaging}/changelog ${_packaging}/skarvell.1 ${_packaging}/skarvell-reporter.1
             ${PROJECT_SOURCE_DIR}/src/irc/HomePage.h)
file(STRINGS ${_packaging}/changelog _changelog_top LIMIT_COUNT 1)
set(_full_version "${SKARVELL_PACKAGE_VERSION}-${SKARVELL_DEBIAN_REVISION}")
if(NOT _changelog_top MATCHES "^skarvell \\(${_full_version}\\) ")
  message(WARNING "packaging/changelog does not begin with an entry for ${_full_version}: "
                  "add one before building the package")
endif()

# Debian wants the manual pages and the changelog compressed with gzip -9n
# (no name, no time stamp: the same bytes every time).
find_program(SKARVELL_GZIP gzip REQUIRED)
set(_doc_build ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_doc_build})
foreach(_file skarvell.1 skarvell-reporter.1 changelog)
  execute_process(COMMAND ${SKARVELL_GZIP} -9n -c ${_packaging}/${_file}
                  OUTPUT_FILE ${_doc_build}/${_file}.gz RESULT_VARIABLE _gzip_status)
  if(NOT _gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip failed on packaging/${_file}")
  endif()
endforeach()

# Installed by cmake --install as well: a source install gets the manual
# pages too.
install(FILES ${_doc_build}/skarvell.1.gz ${_doc_build}/skarvell-reporter.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/skarvell)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${_packaging}/copyright DESTINATION ${_doc_dir})
install(FILES ${_doc_build}/changelog.gz DESTINATION ${_doc_dir} RENAME changelog.Debian.gz)
install(FILES ${_packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME skarvell)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skarvell)
set(CPACK_PACKAGE_VENDOR "Skarvell")
set(CPACK_PACKAGE_VERSION ${SKARVELL_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT ${SKARVELL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SKARVELL_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SKARVELL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(SKARVELL_HOME_PAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SKARVELL_HOME_PAGE})
endif()
# The first line is the synopsis; CPack indents the rest as the extended
# description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "server browser and clan war reporter for Unreal Tournament")
set(CPACK_PACKAGE_DESCRIPTION
    "Skarvell watches Unreal Tournament (1999) game servers live: their settings
and their players with frags, ping, team and ngStats state. It keeps a list of
favourite servers, fetches the master server's list of all servers and pings
them, records clan wars over a night of maps with graphs and a report for a
web site, keeps every war in an archive and reports wars to IRC and Discord.
.
The package holds the desktop program (skarvell) and the reporter service
without a window (skarvell-reporter) with its systemd unit. The service is
neither enabled nor started on installation: configure it first.")
# The libraries the programs link, found by dpkg-shlibdeps; adduser makes the
# service's user; libssl3 is what the service loads at its first TLS
# connection (dlopen, so dpkg-shlibdeps cannot see it). libpq5 is loaded the
# same way, only for a league database: suggested, not needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libssl3")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libpq5")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${_packaging}/debian/postinst ${_packaging}/debian/prerm ${_packaging}/debian/postrm)
# Maintainer scripts 0755, other control files 0644, as Debian wants.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Installed with DESTDIR: the unit's folder is an absolute destination.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "The Debian package needs -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh)")
endif()
include(CPack)
