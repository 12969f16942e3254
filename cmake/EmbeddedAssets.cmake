# Builds the page (ui/, TypeScript + React through Vite) and compiles its
# files, Brotli-compressed, into the executable.
add_executable(embed_assets "${PROJECT_SOURCE_DIR}/tools/embed_assets.cpp")
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI PkgConfig::SODIUM)

find_program(KAVELO_NODE NAMES node nodejs REQUIRED)
find_program(KAVELO_NPM NAMES npm REQUIRED)

set(KAVELO_UI_DIR "${PROJECT_SOURCE_DIR}/ui")
# Each build tree builds the page into a folder of its own.
set(KAVELO_PAGE_DIR "${PROJECT_BINARY_DIR}/ui-dist")
set(KAVELO_UI_LOCK_MARKER "${KAVELO_UI_DIR}/node_modules/.kavelo-lock-hash")

# npm ci whenever node_modules is missing or package-lock.json changed; the
# check itself runs on every build and costs a file hash.
add_custom_target(kavelo_ui_modules
  COMMAND "${CMAKE_COMMAND}" -DNPM=${KAVELO_NPM} -DUI_DIR=${KAVELO_UI_DIR} -P "${PROJECT_SOURCE_DIR}/cmake/NpmInstall.cmake"
  BYPRODUCTS "${KAVELO_UI_LOCK_MARKER}"
  COMMENT "Checking the page's npm packages"
  VERBATIM)

file(GLOB_RECURSE _ui_sources CONFIGURE_DEPENDS
  "${KAVELO_UI_DIR}/src/*" "${KAVELO_UI_DIR}/scripts/*")
list(APPEND _ui_sources
  "${KAVELO_UI_DIR}/index.html" "${KAVELO_UI_DIR}/package.json" "${KAVELO_UI_DIR}/package-lock.json"
  "${KAVELO_UI_DIR}/tsconfig.json" "${KAVELO_UI_DIR}/vite.config.ts"
  # The contact page's entries and the address-suggestion service are
  # configuration built into the page.
  "${PROJECT_SOURCE_DIR}/config/contacts.json" "${PROJECT_SOURCE_DIR}/config/app.json")

# The three files of the build; every file of the folder is served.
set(_asset_files
  "${KAVELO_PAGE_DIR}/index.html"
  "${KAVELO_PAGE_DIR}/assets/index-CquOB-BB.css"
  "${KAVELO_PAGE_DIR}/assets/index-DXk4wt30.js")
set(KAVELO_PAGE_DEPENDS ${_asset_files})
set(KAVELO_WINDOW_ICON "${PROJECT_SOURCE_DIR}/icons/32x32.png")

add_custom_command(
  OUTPUT ${_asset_files}
  COMMAND "${CMAKE_COMMAND}" -E env "KAVELO_UI_OUT_DIR=${KAVELO_PAGE_DIR}" "${KAVELO_NPM}" run --silent build
  WORKING_DIRECTORY "${KAVELO_UI_DIR}"
  DEPENDS ${_ui_sources} "${KAVELO_UI_LOCK_MARKER}" kavelo_ui_modules
  COMMENT "Building the page"
  VERBATIM)

set(KAVELO_EMBEDDED_ASSETS_CPP "${KAVELO_GENERATED_DIR}/embedded_assets.cpp")
add_custom_command(
  OUTPUT "${KAVELO_EMBEDDED_ASSETS_CPP}"
  COMMAND embed_assets "${KAVELO_EMBEDDED_ASSETS_CPP}" "${KAVELO_WINDOW_ICON}" "${KAVELO_PAGE_DIR}"
  DEPENDS embed_assets ${_asset_files} "${KAVELO_WINDOW_ICON}"
  COMMENT "Embedding the page"
  VERBATIM)

# The page and icon compiled into the executables.
add_library(kavelo_assets STATIC "${KAVELO_EMBEDDED_ASSETS_CPP}")
target_link_libraries(kavelo_assets PUBLIC kavelo_core)
