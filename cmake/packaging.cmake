# What `cmake --install` puts on a Linux system and how CPack packs it into
# a .deb: the executable, its desktop entry, the icon in the icon theme's
# sizes and the AppStream metadata, all named after the application id.
include(GNUInstallDirs)

set(TAVREL_PACKAGE_MAINTAINER "Tavrel developers <dev@tavrel.app>" CACHE STRING "Maintainer named in the packages")

set(TAVREL_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
# Today, or the day SOURCE_DATE_EPOCH names for a reproducible build.
string(TIMESTAMP TAVREL_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/tavrel.desktop.in
               ${TAVREL_PACKAGING_OUT}/${TAVREL_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/tavrel.metainfo.xml.in
               ${TAVREL_PACKAGING_OUT}/${TAVREL_APP_ID}.metainfo.xml @ONLY)

# The icon theme's sizes, rendered from the one drawing.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(TAVREL_ICON_SOURCE ${PROJECT_SOURCE_DIR}/icons/tavrel.svg)
set(TAVREL_ICON_SIZES 16 24 32 48 64 128 256 512)
set(TAVREL_ICON_PNGS)
foreach(size ${TAVREL_ICON_SIZES})
  set(png ${TAVREL_PACKAGING_OUT}/icons/${size}x${size}/${TAVREL_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVREL_PACKAGING_OUT}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${TAVREL_ICON_SOURCE}
    DEPENDS ${TAVREL_ICON_SOURCE}
    VERBATIM)
  list(APPEND TAVREL_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tavrel_icons ALL DEPENDS ${TAVREL_ICON_PNGS})

install(TARGETS tavrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TAVREL_PACKAGING_OUT}/${TAVREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TAVREL_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TAVREL_APP_ID}.svg)
install(FILES ${TAVREL_PACKAGING_OUT}/${TAVREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian versions sort "~" before anything, as semantic versions sort a
# pre-release before its release: 1.0.0-rc.1 becomes 1.0.0~rc.1.
string(REPLACE "-" "~" TAVREL_DEBIAN_VERSION "${TAVREL_VERSION}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VERSION ${TAVREL_DEBIAN_VERSION})
set(CPACK_PACKAGE_VENDOR Tavrel)
set(CPACK_PACKAGE_CONTACT ${TAVREL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gaming notes with an in-game overlay")
set(CPACK_PACKAGE_DESCRIPTION "Keeps notes per game and shows one of them in a small always-on-top overlay above the running game.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the executable links (and with the web engine's, its helper
# process) are found by dpkg-shlibdeps; what Qt loads at run time is named
# here: the X11 platform plugin, the SVG image plugin (window and tray icons)
# and the colour emoji font the folder icons are drawn with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, fonts-noto-color-emoji")
# Self-update asks for the administrator's consent through pkexec.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec")
if(TAVREL_SITE_ORIGIN)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TAVREL_SITE_ORIGIN})
endif()
include(CPack)
