# nw_module(NAME [DIR dir] [DEPS libs...] [EXCLUDE files...])
# Builds every .cpp directly in the folder (default src/NAME) into the library nw_NAME.
# A folder without sources yet becomes an interface library, so dependents link either way.
function(nw_module name)
  cmake_parse_arguments(M "" "DIR" "DEPS;EXCLUDE" ${ARGN})
  if(NOT M_DIR)
    set(M_DIR src/${name})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${M_DIR}/*.cpp)
  foreach(ex ${M_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${M_DIR}/${ex})
  endforeach()
  if(sources)
    add_library(nw_${name} STATIC ${sources})
    target_include_directories(nw_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(nw_${name} PUBLIC ${M_DEPS})
  else()
    add_library(nw_${name} INTERFACE)
    target_include_directories(nw_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(nw_${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# nw_tests(FOLDER): tests/FOLDER/*_test.cpp become one test program registered with CTest.
function(nw_tests folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(tests_${folder} ${sources})
  target_include_directories(tests_${folder} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(tests_${folder} PRIVATE nw_appcore GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(tests_${folder} PRIVATE NW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             NW_PROGRAM="$<TARGET_FILE:neuroweave>")
  # End-to-end tests start the real program.
  add_dependencies(tests_${folder} neuroweave)
  gtest_discover_tests(tests_${folder} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "NW_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
