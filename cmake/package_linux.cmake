# Installing and packaging on Linux: the two programs (installed by their own
# folders), a desktop entry with the program's icon in the hicolor theme, and a
# Debian package of all of it made by CPack (`cpack -G DEB` in the build
# folder). Included by the top-level CMakeLists.txt on Linux only.
include(GNUInstallDirs)

# The window installs itself (src/gui/qt); the command line beside it.
install(TARGETS tolvex-pdf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The imaging module, where the programs' loader looks: lib/tolvex-pdf-tools
# beside their bin folder (src/platform/qt/imaging_loader.cpp).
install(TARGETS tolvex_imaging_qt LIBRARY DESTINATION lib/tolvex-pdf-tools)

# The desktop entry's MimeType line, made from the file-type table: every
# extension of src/convert/file_types.h must have its MIME type here, so a
# type added there and not here stops the configure step.
set(_tolvex_mime_.jpg image/jpeg)
set(_tolvex_mime_.jpeg image/jpeg)
set(_tolvex_mime_.png image/png)
set(_tolvex_mime_.bmp image/bmp)
set(_tolvex_mime_.gif image/gif)
set(_tolvex_mime_.tif image/tiff)
set(_tolvex_mime_.tiff image/tiff)
set(_tolvex_mime_.webp image/webp)
set(_tolvex_mime_.heic "image/heic;image/heif")
set(_tolvex_mime_.heif image/heif)
set(_tolvex_mime_.avif image/avif)
set(_tolvex_mime_.doc application/msword)
set(_tolvex_mime_.docx application/vnd.openxmlformats-officedocument.wordprocessingml.document)
set(_tolvex_mime_.rtf "application/rtf;text/rtf")
# Plain text converts, but the entry does not offer itself for it: every
# text file would list the converter beside the editors.
set(_tolvex_mime_.txt "")
set(_tolvex_mime_.wps "application/wps-office.wps;application/vnd.ms-works")
set(_tolvex_mime_.xls application/vnd.ms-excel)
set(_tolvex_mime_.xlsx application/vnd.openxmlformats-officedocument.spreadsheetml.sheet)
set(_tolvex_mime_.xlsm application/vnd.ms-excel.sheet.macroEnabled.12)
set(_tolvex_mime_.csv text/csv)
set(_tolvex_mime_.et application/wps-office.et)
set(_tolvex_mime_.ppt application/vnd.ms-powerpoint)
set(_tolvex_mime_.pptx application/vnd.openxmlformats-officedocument.presentationml.presentation)
set(_tolvex_mime_.dps application/wps-office.dps)
set(_tolvex_mime_.ofd application/ofd)
set(_tolvex_mime_.pdf application/pdf)

file(READ ${CMAKE_SOURCE_DIR}/src/convert/file_types.h _tolvex_types)
string(REGEX MATCHALL "\\{u\"\\.[a-z0-9]+\"" _tolvex_rows "${_tolvex_types}")
set(TOLVEX_DESKTOP_MIME_TYPES "")
foreach(row IN LISTS _tolvex_rows)
  string(REGEX REPLACE "^\\{u\"(\\.[a-z0-9]+)\"$" "\\1" extension "${row}")
  if(NOT DEFINED _tolvex_mime_${extension})
    message(FATAL_ERROR "package_linux.cmake: no MIME type for ${extension} of the file-type table")
  endif()
  foreach(type IN LISTS _tolvex_mime_${extension})
    string(FIND "${TOLVEX_DESKTOP_MIME_TYPES}" "${type};" seen)
    if(seen EQUAL -1)
      string(APPEND TOLVEX_DESKTOP_MIME_TYPES "${type};")
    endif()
  endforeach()
endforeach()
if(TOLVEX_DESKTOP_MIME_TYPES STREQUAL "")
  message(FATAL_ERROR "package_linux.cmake: no extension found in the file-type table")
endif()

set(_tolvex_linux ${CMAKE_SOURCE_DIR}/packaging/linux)
configure_file(${_tolvex_linux}/tolvex-pdf-tools.desktop.in ${CMAKE_BINARY_DIR}/tolvex-pdf-tools.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tolvex-pdf-tools.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon: the program's one drawing (packaging/icon.svg, the Windows .ico's
# too) as the scalable icon, and rendered at each size at build time.
set(_tolvex_icon_sizes 16 24 32 48 64 128 256)
set(_tolvex_icon_dir ${CMAKE_BINARY_DIR}/icons)
set(_tolvex_icon_pngs)
foreach(size IN LISTS _tolvex_icon_sizes)
  list(APPEND _tolvex_icon_pngs ${_tolvex_icon_dir}/tolvex-pdf-tools-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${_tolvex_icon_pngs}
  COMMAND ${CMAKE_SOURCE_DIR}/packaging/render_icon.sh png ${_tolvex_icon_dir}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/icon.svg ${CMAKE_SOURCE_DIR}/packaging/render_icon.sh
  COMMENT "Rendering the program icon")
add_custom_target(tolvex_icons ALL DEPENDS ${_tolvex_icon_pngs})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME tolvex-pdf-tools.svg)
foreach(size IN LISTS _tolvex_icon_sizes)
  install(FILES ${_tolvex_icon_dir}/tolvex-pdf-tools-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tolvex-pdf-tools.png)
endforeach()

# The Debian package. Its dependencies on the shared libraries the programs
# link (Qt 6, zlib, the C++ runtime, libheif with its HEVC and AV1 decoders
# for the imaging module, fontconfig and HarfBuzz) come from dpkg-shlibdeps;
# Qt's image plugins (TIFF, WebP) and its Chinese translation are loaded at
# run time, so they are named here, as are the Chinese fonts that OFD text is
# drawn with when a document only names its fonts. LibreOffice is
# recommended: without it images and PDFs still work and documents fail with
# a text that names it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvex-pdf-tools)
set(CPACK_PACKAGE_VENDOR "Tolvex")
set(CPACK_PACKAGE_CONTACT "Tolvex PDF Tools developers <tolvex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Photos, scans, Word files and slides to PDF in one click, offline")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer, libreoffice-calc, libreoffice-impress, python3-uno")
# Offering PDFs must not take them over: the installed entries are ranked by
# name where nothing names a default, so the maintainer script writes down the
# program that opened PDFs before, if any (packaging/linux/postinst).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_tolvex_linux}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
