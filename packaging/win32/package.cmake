# The Windows program's packages, made by CPack in the Windows build:
#   cpack -G NSIS    tavimor-<version>-win32.exe (win64 from the 64-bit build), an
#                    installer that puts tavimor.exe in Program Files\Tavimor, adds a
#                    Start menu entry (with the program's own icon) and an entry in the
#                    list of installed programs, and writes an uninstaller that takes all
#                    of it away again
#   cpack -G ZIP     tavimor-<version>-win32.zip, the program alone, to run from anywhere
# `cpack` alone makes both. The installed program is the built one, byte for byte.
if(NOT TARGET tavimor)
  return()
endif()

install(TARGETS tavimor RUNTIME DESTINATION .)

# The icon the build draws for the program's resources (desk/win32/window.cmake): the
# installer and the uninstaller show it too.
set(programIcon ${CMAKE_BINARY_DIR}/desk/win32/tavimor.ico)

set(CPACK_GENERATOR NSIS ZIP)
# Values reach the installer script as written here (quotes and backslashes too).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME tavimor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavimor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show and save QQ avatars and group icons")
# The 64-bit build (for machines whose Wine runs only 64-bit programs) makes 64-bit
# packages: an installer that runs as a 64-bit program, named win64.
set(packageSystem win32)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(packageSystem win64)
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
endif()
set(CPACK_SYSTEM_NAME ${packageSystem})
set(CPACK_PACKAGE_FILE_NAME tavimor-${PROJECT_VERSION}-${packageSystem})
# The zip holds tavimor.exe and nothing around it.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES OFF)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/packaging/win32/license.txt)

# One name for the folder, the Start menu folder, the registry keys and the list of
# installed programs, the same from one version to the next, so a new version's
# installer finds and removes the old one first.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tavimor)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tavimor)
set(CPACK_NSIS_PACKAGE_NAME Tavimor)
set(CPACK_NSIS_DISPLAY_NAME Tavimor)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
if(packageSystem STREQUAL win64)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
endif()
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MENU_LINKS tavimor.exe Tavimor)
set(CPACK_NSIS_INSTALLED_ICON_NAME tavimor.exe)
set(CPACK_NSIS_MUI_ICON ${programIcon})
set(CPACK_NSIS_MUI_UNIICON ${programIcon})
set(CPACK_NSIS_URL_INFO_ABOUT "https://orvinta.example/")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The installer keeps its folder and Start menu folder under Software\<vendor>\Tavimor;
# the uninstaller deletes that key but leaves the vendor's, empty. These lines run in
# the uninstaller after that deletion (where CPack puts the removal of extra shortcuts).
set(CPACK_NSIS_DELETE_ICONS_EXTRA
  "DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")
include(CPack)

add_subdirectory(${PROJECT_SOURCE_DIR}/tests/win32package ${CMAKE_BINARY_DIR}/tests/win32package)
