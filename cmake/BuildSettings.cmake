# Build settings: baked into buildsettings.h, never read at run time.
set(DEMO_SHOP_HOST "127.0.0.1:18443" CACHE INTERNAL "loopback address of the local demo shop")

set(APP_LANGUAGE "pl" CACHE STRING "Language code of the build: pl, en, cz or ru")
set(SHOP_HOST "${DEMO_SHOP_HOST}" CACHE STRING "The client's shop host (host[:port])")
set(SHOP_HOST_EN "${DEMO_SHOP_HOST}" CACHE STRING "Launcher's shop host of the en edition")
set(SHOP_HOST_PL "${DEMO_SHOP_HOST}" CACHE STRING "Launcher's shop host of the pl edition")
set(SHOP_HOST_CZ "${DEMO_SHOP_HOST}" CACHE STRING "Launcher's shop host of the cz edition")
set(SHOP_HOST_RU "${DEMO_SHOP_HOST}" CACHE STRING "Launcher's shop host of the ru edition")
set(REPORT_HOST "${DEMO_SHOP_HOST}" CACHE STRING "Host of the report server")
set(REPORT_SCHEME "https" CACHE STRING
    "Scheme of the report endpoint: https, or http only for a report server without TLS")
set(HELP_HOST "${DEMO_SHOP_HOST}" CACHE STRING "Host of the launcher's help page")
set(EXCLUDED_SEED_HOST "" CACHE STRING "Web seed host that HTTP mode skips")
set(DEMO_CA_DIR "${CMAKE_SOURCE_DIR}/.demo/ca")
set(EXTRA_CA_FILE "${DEMO_CA_DIR}/ca.pem" CACHE STRING
    "PEM file whose certificates are trusted besides the system's (empty in a release build)")

set_property(CACHE APP_LANGUAGE PROPERTY STRINGS pl en cz ru)
set_property(CACHE REPORT_SCHEME PROPERTY STRINGS https http)
if(NOT REPORT_SCHEME MATCHES "^https?$")
  message(FATAL_ERROR "REPORT_SCHEME must be https or http, not '${REPORT_SCHEME}'")
endif()

# The demo shop's CA is made once, before the client is built, and reused later.
if(EXTRA_CA_FILE STREQUAL "${DEMO_CA_DIR}/ca.pem" AND NOT EXISTS "${EXTRA_CA_FILE}")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/make-ca.sh ${DEMO_CA_DIR}
                  RESULT_VARIABLE _ca_rc)
  if(NOT _ca_rc EQUAL 0)
    message(FATAL_ERROR "could not create the demo shop CA in ${DEMO_CA_DIR}")
  endif()
endif()

set(EXTRA_CA_PEM "")
if(EXTRA_CA_FILE)
  if(NOT EXISTS "${EXTRA_CA_FILE}")
    message(FATAL_ERROR "EXTRA_CA_FILE ${EXTRA_CA_FILE} does not exist")
  endif()
  file(READ "${EXTRA_CA_FILE}" EXTRA_CA_PEM)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${EXTRA_CA_FILE}")
endif()

# The client's program file is named after the edition.
if(APP_LANGUAGE STREQUAL "pl")
  set(CLIENT_TARGET_NAME "VyxDownloader")
else()
  set(CLIENT_TARGET_NAME "Downloader")
endif()

# The client carries "<mark> <version>" in its program file, so that the desktop starter can
# tell an installed client newer than the user's copy without running either.
set(CLIENT_BUILD_MARK "client-build-version")
set(CLIENT_VERSION "${PROJECT_VERSION}")

configure_file(${CMAKE_SOURCE_DIR}/cmake/buildsettings.h.in
               ${CMAKE_BINARY_DIR}/generated/buildsettings.h @ONLY)
