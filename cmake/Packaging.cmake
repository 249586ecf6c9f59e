# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB` in the build folder: a Debian package of what `cmake --install` puts
# under /usr, its library dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME mevro)
set(CPACK_PACKAGE_VENDOR "The Mevro developers")
set(CPACK_PACKAGE_CONTACT "The Mevro developers <mevro@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "organiser of web and mail addresses")
# The synopsis above, then this text, each line indented and the blank line kept as a
# paragraph break by CPack.
set(CPACK_PACKAGE_DESCRIPTION "Mevro keeps links in a two-level catalogue: Sections as tabs, Subsections as
folders, and for every record an address, a description, a date and an
optional picture of the page. It opens them in a browser, runs programs on
them, captures the page open in a running browser, and keeps a small
encrypted table of passwords that can also lock chosen Sections.

The package holds the window program mevro and mevro-cli, which reads and
changes the same catalogue from the command line.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/mevro/mevro")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library link names them: Qt's X11 platform plugin, libcurl
# (opened by the first link check), and the desktop's opener for addresses and files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libcurl4t64 | libcurl4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
