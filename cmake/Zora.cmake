# Shared build settings and the helpers every subsystem folder uses.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_library(zora_options INTERFACE)
target_compile_options(zora_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter
                                            $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
# The lock-order checker runs in every build without NDEBUG.
target_compile_definitions(zora_options INTERFACE $<$<CONFIG:Debug>:ZORA_LOCK_ORDER_CHECK=1>)
if(ZORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZORA_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    # Coverage for libFuzzer in every library; the fuzz targets add the fuzzer's main.
    target_compile_options(zora_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(zora_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZORA_SANITIZE)
    target_compile_options(zora_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
    target_link_options(zora_options INTERFACE -fsanitize=address,undefined)
endif()

# zora_library(<name> SOURCES ... [DEPS ...]): one library target per subsystem folder.
function(zora_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC zora_options ${ARG_DEPS})
endfunction()

# zora_test(<name> LABEL unit|peer|gui SOURCES ... [DEPS ...] [QT_MAIN] [TIMEOUT seconds]): one test
# executable per subsystem; each test may take 120 seconds unless TIMEOUT says otherwise.
function(zora_test name)
    cmake_parse_arguments(ARG "QT_MAIN" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_QT_MAIN)
        target_link_libraries(${name} PRIVATE zora_qt_test_main)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE zora_test_support GTest::gtest GTest::gmock ${ARG_DEPS})
    # Tests on real servers run between peers_start and peers_stop (tests/peers).
    set(peer_fixture "")
    if(ARG_LABEL STREQUAL "peer")
        set(peer_fixture FIXTURES_REQUIRED peers)
    endif()
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${peer_fixture}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST)
endfunction()
