# Resolves the grants of config/capabilities against the permission
# vocabulary of config/permissions into the program's permission tables.
add_executable(resolve_grant "${PROJECT_SOURCE_DIR}/tools/resolve_grant.cpp")
target_link_libraries(resolve_grant PRIVATE nlohmann_json::nlohmann_json)

file(GLOB KAVELO_PERMISSION_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/config/permissions/*.json")
file(GLOB KAVELO_CAPABILITY_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/config/capabilities/*.json")
set(KAVELO_PERMISSION_TABLES_CPP "${KAVELO_GENERATED_DIR}/permission_tables.cpp")
add_custom_command(
  OUTPUT "${KAVELO_PERMISSION_TABLES_CPP}"
  COMMAND resolve_grant "${KAVELO_PERMISSION_TABLES_CPP}" "${PROJECT_SOURCE_DIR}/config/permissions"
          ${KAVELO_CAPABILITY_FILES}
  DEPENDS resolve_grant ${KAVELO_PERMISSION_FILES} ${KAVELO_CAPABILITY_FILES}
  COMMENT "Resolving the window grants"
  VERBATIM)

add_library(kavelo_permission_tables STATIC "${KAVELO_PERMISSION_TABLES_CPP}")
target_include_directories(kavelo_permission_tables PUBLIC "${PROJECT_SOURCE_DIR}/src")
