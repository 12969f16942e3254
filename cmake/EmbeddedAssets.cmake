# Compiles the page's files, Brotli-compressed, into the executable.
add_executable(embed_assets "${PROJECT_SOURCE_DIR}/tools/embed_assets.cpp")
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI PkgConfig::SODIUM)

set(KAVELO_PAGE_DIR "${PROJECT_SOURCE_DIR}/ui/plain")
set(KAVELO_PAGE_ASSETS
  /index.html text/html "${KAVELO_PAGE_DIR}/index.html"
  /assets/plain.js text/javascript "${KAVELO_PAGE_DIR}/assets/plain.js")
set(KAVELO_WINDOW_ICON "${PROJECT_SOURCE_DIR}/icons/32x32.png")

set(_asset_files "")
list(LENGTH KAVELO_PAGE_ASSETS _count)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE 2 ${_last} 3)
  list(GET KAVELO_PAGE_ASSETS ${_i} _file)
  list(APPEND _asset_files "${_file}")
endforeach()

set(KAVELO_EMBEDDED_ASSETS_CPP "${KAVELO_GENERATED_DIR}/embedded_assets.cpp")
add_custom_command(
  OUTPUT "${KAVELO_EMBEDDED_ASSETS_CPP}"
  COMMAND embed_assets "${KAVELO_EMBEDDED_ASSETS_CPP}" "${KAVELO_WINDOW_ICON}" ${KAVELO_PAGE_ASSETS}
  DEPENDS embed_assets ${_asset_files} "${KAVELO_WINDOW_ICON}"
  COMMENT "Embedding the page"
  VERBATIM)

# The page and icon compiled into the executables.
add_library(kavelo_assets STATIC "${KAVELO_EMBEDDED_ASSETS_CPP}")
target_link_libraries(kavelo_assets PUBLIC kavelo_core)
