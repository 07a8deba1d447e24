# Whether this machine runs the programs a cross build makes. A probe program is built
# and started; when the kernel refuses it (one that runs no 32-bit x86 programs, say),
# every test program and its listing run under qemu's user mode emulation instead,
# which needs no registration with the kernel. Where the probe runs, nothing changes.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

set(probeDir ${CMAKE_BINARY_DIR}/target-probe)
file(WRITE ${probeDir}/probe.c "int main(void) { return 0; }\n")
try_compile(probeBuilt ${probeDir}/build SOURCES ${probeDir}/probe.c
  COPY_FILE ${probeDir}/probe OUTPUT_VARIABLE probeLog)
if(NOT probeBuilt)
  message(FATAL_ERROR "cannot build a program for ${CMAKE_SYSTEM_PROCESSOR}:\n${probeLog}")
endif()
execute_process(COMMAND ${probeDir}/probe RESULT_VARIABLE probeRan OUTPUT_QUIET ERROR_QUIET)

if(probeRan STREQUAL "0")
  message(STATUS "Programs for ${CMAKE_SYSTEM_PROCESSOR} run here natively")
  return()
endif()
set(qemuNames qemu-${CMAKE_SYSTEM_PROCESSOR}-static qemu-${CMAKE_SYSTEM_PROCESSOR})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  set(qemuNames qemu-i386-static qemu-i386)
endif()
find_program(TAVIMOR_QEMU NAMES ${qemuNames} DOC "qemu user mode emulation for the build's processor")
if(NOT TAVIMOR_QEMU)
  message(FATAL_ERROR "this machine does not run ${CMAKE_SYSTEM_PROCESSOR} programs (${probeRan}) "
                      "and no ${qemuNames} is installed (Debian package qemu-user-static)")
endif()
execute_process(COMMAND ${TAVIMOR_QEMU} ${probeDir}/probe RESULT_VARIABLE probeRan OUTPUT_QUIET ERROR_QUIET)
if(NOT probeRan STREQUAL "0")
  message(FATAL_ERROR "the probe program does not run under ${TAVIMOR_QEMU} either (${probeRan})")
endif()
message(STATUS "Programs for ${CMAKE_SYSTEM_PROCESSOR} do not run here: tests run under ${TAVIMOR_QEMU}")
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVIMOR_QEMU})
