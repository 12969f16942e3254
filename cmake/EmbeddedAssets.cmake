# Compiles the page's files, Brotli-compressed, into the executable.
#
# KAVELO_PAGE_DIR is the folder whose files are served ("/" + their path in
# it); it holds index.html. A page that is itself built (ui/dist) sets
# KAVELO_PAGE_DIR to its output folder and adds the output files, or the
# stamp of its build step, to KAVELO_PAGE_DEPENDS before this file is
# included. Without a built page the plain page of ui/plain is embedded.
add_executable(embed_assets "${PROJECT_SOURCE_DIR}/tools/embed_assets.cpp")
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI PkgConfig::SODIUM)

if(NOT KAVELO_PAGE_DIR)
  if(EXISTS "${PROJECT_SOURCE_DIR}/ui/dist/index.html")
    set(KAVELO_PAGE_DIR "${PROJECT_SOURCE_DIR}/ui/dist")
  else()
    set(KAVELO_PAGE_DIR "${PROJECT_SOURCE_DIR}/ui/plain")
  endif()
endif()
if(NOT KAVELO_PAGE_DEPENDS)
  file(GLOB_RECURSE KAVELO_PAGE_DEPENDS CONFIGURE_DEPENDS "${KAVELO_PAGE_DIR}/*")
endif()
set(KAVELO_WINDOW_ICON "${PROJECT_SOURCE_DIR}/icons/32x32.png")

set(KAVELO_EMBEDDED_ASSETS_CPP "${KAVELO_GENERATED_DIR}/embedded_assets.cpp")
add_custom_command(
  OUTPUT "${KAVELO_EMBEDDED_ASSETS_CPP}"
  COMMAND embed_assets "${KAVELO_EMBEDDED_ASSETS_CPP}" "${KAVELO_WINDOW_ICON}" "${KAVELO_PAGE_DIR}"
  DEPENDS embed_assets ${KAVELO_PAGE_DEPENDS} "${KAVELO_WINDOW_ICON}"
  COMMENT "Embedding the page"
  VERBATIM)

# The page and icon compiled into the executables.
add_library(kavelo_assets STATIC "${KAVELO_EMBEDDED_ASSETS_CPP}")
target_link_libraries(kavelo_assets PUBLIC kavelo_core)
