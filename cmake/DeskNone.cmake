# No desk: the system's logic alone and its Qt-free tests. The 32-bit x86 build
# (-DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake; scripts/build.sh i386) is one: it
# runs the logic where size_t and pointers are 32 bits, under qemu-i386 where the
# kernel refuses 32-bit programs (cmake/TargetEmulator.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/TargetEmulator.cmake)

find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)

include_directories(${PROJECT_SOURCE_DIR})
enable_testing()

add_subdirectory(bytes)
add_subdirectory(http)
add_subdirectory(picture)
add_subdirectory(lookup)
add_subdirectory(save)
add_subdirectory(ui)
# The lookup's internet layer: the Linux desk's libcurl client, which has no Qt.
include(${PROJECT_SOURCE_DIR}/desk/qt/CurlInternet.cmake)

add_subdirectory(tests/fixtures)
include(GoogleTest)

# Adds a test program whose tests ctest runs one by one; listing them, like running
# them, goes through the emulator when there is one.
function(add_logic_tests name)
  cmake_parse_arguments(arg "" "TIMEOUT" "SOURCES;LIBRARIES;PROPERTIES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main tavimor_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS logic ${arg_PROPERTIES})
endfunction()
include(${PROJECT_SOURCE_DIR}/tests/LogicTests.cmake)
tavimor_share_test_pch(${PROJECT_SOURCE_DIR})
