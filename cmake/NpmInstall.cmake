# Build step: runs `npm ci` in the page's folder when node_modules is missing
# or was installed from another package-lock.json. The marker file changes
# only when npm ci ran, so the page is rebuilt only then.
#
#   cmake -DNPM=... -DUI_DIR=... -P NpmInstall.cmake
file(SHA256 "${UI_DIR}/package-lock.json" _lock_hash)
set(_marker "${UI_DIR}/node_modules/.kavelo-lock-hash")
set(_installed "")
if(EXISTS "${_marker}")
  file(READ "${_marker}" _installed)
endif()
if(NOT _installed STREQUAL _lock_hash)
  message(STATUS "npm ci in ${UI_DIR}")
  execute_process(
    COMMAND "${NPM}" ci --no-audit --no-fund
    WORKING_DIRECTORY "${UI_DIR}"
    RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${UI_DIR}")
  endif()
  file(WRITE "${_marker}" "${_lock_hash}")
endif()
