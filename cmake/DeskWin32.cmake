# The Windows program, cross-built with mingw-w64 (cmake/mingw-i686.cmake): the
# system's logic with no Qt and no libcurl, the Win32 desk under it, and their tests,
# run under Wine. libjpeg-turbo, libdeflate and libpng come from scripts/cross-libs.sh, built into
# the build folder (TAVIMOR_CROSS_ROOT), zlib from Debian's libz-mingw-w64-dev.
if(NOT WIN32)
  message(FATAL_ERROR "TAVIMOR_DESK=win32 builds for Windows: "
                      "configure with -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake")
endif()

# Every program stands alone: no compiler runtime DLL (libstdc++, libgcc,
# winpthread) beside it, only the DLLs Windows has.
add_link_options(-static)
add_compile_definitions(TAVIMOR_DESK_WIN32)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)

include_directories(${PROJECT_SOURCE_DIR})
enable_testing()

add_subdirectory(bytes)
add_subdirectory(http)
add_subdirectory(picture)
add_subdirectory(lookup)
add_subdirectory(save)
add_subdirectory(ui)
add_subdirectory(app)
# The desk the logic runs on here, and the program.
add_subdirectory(desk/win32)
include(${PROJECT_SOURCE_DIR}/packaging/win32/package.cmake)
add_subdirectory(tests/win32)
tavimor_share_test_pch(${PROJECT_SOURCE_DIR}/tests/win32)
# The Windows program's figures under Wine (bench/win32/run.sh).
if(TAVIMOR_BENCH)
  add_subdirectory(bench/win32)
endif()
