# pw_add_library(NAME <target> [SOURCES ...] [LIBS ...])
# One static library per subsystem folder; headers are included as "sub/Header.h". Without
# SOURCES, every .cpp of the calling folder (not its sub-folders) is compiled.
function(pw_add_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT A_SOURCES)
    return() # a folder waiting for its first source file
  endif()
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/Pinwhistle)
  target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
endfunction()

# pw_add_test(NAME <target> [SOURCES ...] LIBS ... [GUI | X11] [LABELS ...])
# One test binary per folder of tests/; without SOURCES every .cpp of the folder is compiled.
# GUI links the QApplication test main (offscreen unless PW_TEST_DISPLAY is set); X11 the one
# that gives every test process an X server and a window manager of its own (xcb platform).
# Test data sits in the folder's data/ (PW_TEST_DATA_DIR); outputs go to PW_BUILD_DIR.
function(pw_add_test)
  cmake_parse_arguments(A "GUI;X11" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  if(A_X11)
    target_link_libraries(${A_NAME} PRIVATE pw_testmain_x11 ${A_LIBS})
  elseif(A_GUI)
    target_link_libraries(${A_NAME} PRIVATE pw_testmain_gui ${A_LIBS})
  else()
    target_link_libraries(${A_NAME} PRIVATE pw_testmain ${A_LIBS})
  endif()
  target_compile_definitions(${A_NAME} PRIVATE
    PW_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    PW_BUILD_DIR="${CMAKE_BINARY_DIR}")
  set(labels ${A_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
    PROPERTIES LABELS "${labels}" TIMEOUT 120)
endfunction()

# pw_add_bench(NAME <target> SOURCES ... LIBS ...): built, never run by ctest.
function(pw_add_bench)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE benchmark::benchmark ${A_LIBS})
  target_compile_definitions(${A_NAME} PRIVATE
    PW_APP_PATH="$<TARGET_FILE:Pinwhistle>"
    PW_BUILD_DIR="${CMAKE_BINARY_DIR}")
endfunction()
