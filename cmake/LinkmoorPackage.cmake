# The Debian package of the installed tree, made by scripts/package.sh with CPack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME linkmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Linkmoor Developers")
set(CPACK_PACKAGE_CONTACT "Linkmoor Developers <dev@linkmoor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Maps, checks, downloads and localizes web sites")
# Debian reads the description's lines as they are; each stays within 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Linkmoor Spider crawls the web sites of a project, records every file with\n"
    "its status, headers and links, saves local copies rewritten for offline\n"
    "browsing, and writes reports. The package holds the desktop program\n"
    "linkmoor and the command-line program linkmoor-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build keeps its debugging information; the package does without.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
# The libraries the programs link come from dpkg-shlibdeps, which finds the private ones through
# their run paths; what is only loaded at run time is named here: the window system plugins,
# the SVG icon loader and the MIME database the file types are read from.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "shared-mime-info")
if(LINKMOOR_DESKTOP)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins, libqt6svg6")
endif()
include(CPack)
