# The placeholder asset pack.
#
# Target `assets` writes the asset root ${ZP_ASSET_ROOT} from assets/manifest.json with
# tools/assetgen/assetgen.py (ImageMagick, espeak-ng and sox; the Debian packages are listed in
# scripts/assets-deps.txt). Nothing generated is kept in the repository. The generator skips
# its work when the stamp in the asset root holds the hash of the manifest and of itself, and
# with ZP_ASSET_CACHE_DIR set, build folders share one generation through hard links.
#
# For tests:
#   ZP_ASSETS_CHECK_COMMAND       verifies the generated root against the manifest (a few s)
#   ZP_ASSETS_UNIT_TEST_COMMAND   the generator's own tests (needs the tools, about 2 s)
# e.g.  add_test(NAME assets_check COMMAND ${ZP_ASSETS_CHECK_COMMAND})

get_filename_component(_zp_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(_zp_assetgen "${_zp_repo}/tools/assetgen")
set(_zp_manifest "${_zp_repo}/assets/manifest.json")

# The generator needs only the standard library; prefer Debian's interpreter.
find_program(ZP_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT ZP_PYTHON3)
  find_program(ZP_PYTHON3 NAMES python3 REQUIRED)
endif()

set(ZP_ASSET_ROOT "${CMAKE_BINARY_DIR}/Resources" CACHE PATH "Where the generated asset root is written")
cmake_path(IS_PREFIX _zp_repo "${CMAKE_BINARY_DIR}" NORMALIZE _zp_binary_in_repo)
if(_zp_binary_in_repo)
  set(_zp_cache_default "${_zp_repo}/build/asset-cache")
else()
  set(_zp_cache_default "")
endif()
set(ZP_ASSET_CACHE_DIR "${_zp_cache_default}" CACHE PATH
    "Folder that keeps generated asset roots by hash for all build folders (empty: none)")

file(GLOB _zp_assetgen_sources CONFIGURE_DEPENDS "${_zp_assetgen}/*.py")
list(FILTER _zp_assetgen_sources EXCLUDE REGEX "/(check|test_[^/]*)\\.py$")

set(_zp_asset_args --manifest "${_zp_manifest}" --out "${ZP_ASSET_ROOT}")
if(ZP_ASSET_CACHE_DIR)
  list(APPEND _zp_asset_args --cache "${ZP_ASSET_CACHE_DIR}")
endif()

add_custom_command(
  OUTPUT "${ZP_ASSET_ROOT}/.assetgen-stamp"
  COMMAND "${ZP_PYTHON3}" "${_zp_assetgen}/assetgen.py" ${_zp_asset_args}
  DEPENDS "${_zp_manifest}" ${_zp_assetgen_sources}
  COMMENT "Generating the placeholder asset pack in ${ZP_ASSET_ROOT}"
  USES_TERMINAL
  VERBATIM)
add_custom_target(assets DEPENDS "${ZP_ASSET_ROOT}/.assetgen-stamp")

set(ZP_ASSETS_CHECK_COMMAND
    "${ZP_PYTHON3}" "${_zp_assetgen}/check.py" --manifest "${_zp_manifest}" --root "${ZP_ASSET_ROOT}")
set(ZP_ASSETS_UNIT_TEST_COMMAND "${ZP_PYTHON3}" "${_zp_assetgen}/test_assetgen.py")
