# Third-party libraries built for the target by scripts/setup.sh, and GoogleTest's sources.
set(_prefix "${MORV_DEPS_PREFIX}")
if(NOT EXISTS "${_prefix}")
  message(FATAL_ERROR "No dependency prefix at ${_prefix}: run scripts/setup.sh first")
endif()
list(APPEND CMAKE_PREFIX_PATH "${_prefix}")

find_library(MORV_LAPACK_LIB NAMES lapack PATHS "${_prefix}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_library(MORV_BLAS_LIB NAMES blas PATHS "${_prefix}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_library(MORV_KISSFFT_LIB NAMES kissfft-double PATHS "${_prefix}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(MORV_KISSFFT_INCLUDE NAMES kiss_fftr.h PATHS "${_prefix}/include" "${_prefix}/include/kissfft"
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

add_library(morv_lapack INTERFACE)
target_link_libraries(morv_lapack INTERFACE "${MORV_LAPACK_LIB}" "${MORV_BLAS_LIB}" gfortran quadmath)

add_library(morv_kissfft INTERFACE)
target_include_directories(morv_kissfft SYSTEM INTERFACE "${MORV_KISSFFT_INCLUDE}")
target_compile_definitions(morv_kissfft INTERFACE kiss_fft_scalar=double)
target_link_libraries(morv_kissfft INTERFACE "${MORV_KISSFFT_LIB}")

find_library(MORV_SNDFILE_LIB NAMES sndfile PATHS "${_prefix}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(MORV_SNDFILE_INCLUDE NAMES sndfile.h PATHS "${_prefix}/include" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT MORV_SNDFILE_LIB OR NOT MORV_SNDFILE_INCLUDE)
  message(FATAL_ERROR "No libsndfile in ${_prefix}: run scripts/setup.sh again")
endif()
# The host reads and writes WAVE files with it.
add_library(morv_sndfile INTERFACE)
target_include_directories(morv_sndfile SYSTEM INTERFACE "${MORV_SNDFILE_INCLUDE}")
target_link_libraries(morv_sndfile INTERFACE "${MORV_SNDFILE_LIB}")

if(MORV_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
endif()
if(MORV_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED PATHS "${_prefix}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()
