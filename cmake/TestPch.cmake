# One precompiled <gtest/gtest.h> shared by every GoogleTest program of a build.
# Parsing gtest is a good part of compiling a test source (about a quarter under the
# sanitizers at -O0); precompiled once per build it is read back instead. A test source
# still includes what it uses: the header is only read earlier.
#
# GCC takes a precompiled header only where it was made with the same code-generation
# flags (-fPIC against -fPIE, optimisation, sanitizers) and the same value of each macro
# it uses; -Winvalid-pch, an error under TAVIMOR_WERROR, says so where that fails. So the
# programs that link Qt (whose targets add -fPIC) keep parsing gtest themselves.
#
# ccache compiles a source that uses a precompiled header anew each time unless told to
# trust it (sloppiness pch_defines,time_macros); where the build runs through ccache, the
# sources that share the header are compiled with that setting.
#
# tavimor_share_test_pch(DIR...) gives the precompiled header to the GoogleTest programs
# made in the folders DIR and below; call it after they are made.

# True in ${out} when target ${target} links a Qt module, directly or through our own
# libraries.
function(tavimor_links_qt target out)
  set(${out} FALSE PARENT_SCOPE)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "Qt6?::")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${item} TYPE)
    set(libraries "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND libraries ${direct})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND libraries ${interface})
    endif()
    foreach(library IN LISTS libraries)
      # $<LINK_ONLY:Qt6::Core> and the like: the name inside is what counts.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" library "${library}")
      list(APPEND pending ${library})
    endforeach()
  endwhile()
endfunction()

function(tavimor_test_pch_owner)
  if(TARGET tavimor_test_pch)
    return()
  endif()
  # The owner is a program like the tests (-fPIE where they have it), with nothing in it.
  set(source ${CMAKE_BINARY_DIR}/tavimor_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Makes the tests' precompiled header.\n")
  add_executable(tavimor_test_pch EXCLUDE_FROM_ALL ${source})
  target_link_libraries(tavimor_test_pch PRIVATE GTest::gtest_main tavimor_warnings)
  target_precompile_headers(tavimor_test_pch PRIVATE <gtest/gtest.h>)
  tavimor_cache_pch_users(tavimor_test_pch)
endfunction()

function(tavimor_cache_pch_users target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()

function(tavimor_share_test_pch)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  tavimor_test_pch_owner()
  foreach(dir IN LISTS ARGN)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(libraries ${target} LINK_LIBRARIES)
      if(NOT type STREQUAL "EXECUTABLE" OR target STREQUAL "tavimor_test_pch"
         OR NOT libraries MATCHES "GTest::gtest")
        continue()
      endif()
      tavimor_links_qt(${target} qt)
      if(NOT qt)
        target_precompile_headers(${target} REUSE_FROM tavimor_test_pch)
        tavimor_cache_pch_users(${target})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    if(subdirs)
      tavimor_share_test_pch(${subdirs})
    endif()
  endforeach()
endfunction()
