# The HTTPS download and the lookup over both services under Wine, against the Linux
# stand-ins of tls-standins.sh; each test program runs under scripts/lib/with-test-ca.sh,
# which trusts the Linux build's test authority in a mount namespace of its own. Run
# inside scripts/in-loopback-netns.sh.
set(testCaDir ${TAVIMOR_LINUX_STANDIN_DIR}/test-ca)
add_test(NAME win32_tls_standins_start COMMAND ${CMAKE_CURRENT_LIST_DIR}/tls-standins.sh start
  ${CMAKE_BINARY_DIR} ${TAVIMOR_STANDIN} ${testCaDir})
add_test(NAME win32_tls_standins_stop COMMAND ${CMAKE_CURRENT_LIST_DIR}/tls-standins.sh stop ${CMAKE_BINARY_DIR})
set_tests_properties(win32_tls_standins_start PROPERTIES FIXTURES_SETUP tlsStandins LABELS wine)
set_tests_properties(win32_tls_standins_stop PROPERTIES FIXTURES_CLEANUP tlsStandins LABELS wine)

# The emulator is read when the tests are discovered: with-test-ca.sh goes in front of
# wine-run.sh for this program only.
set(wineRun ${CMAKE_CROSSCOMPILING_EMULATOR})
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${PROJECT_SOURCE_DIR}/scripts/lib/with-test-ca.sh ${testCaDir}/bundle.pem ${wineRun})
add_wine_tests(win32_https_tests TIMEOUT 120
  SOURCES WinInetHttpsTest.cpp
  LIBRARIES tavimor_lookup tavimor_decode
  PROPERTIES FIXTURES_REQUIRED tlsStandins ENVIRONMENT "TAVIMOR_TLS_STANDIN_DIR=Z:${CMAKE_BINARY_DIR}/tls-standin")
set(CMAKE_CROSSCOMPILING_EMULATOR ${wineRun})
