# The application's version, the address of its update feed and the maker's support address:
# settings of the build, written into a generated header the application reads.
set(VANTOREL_DEFAULT_UPDATE_FEED_URL "https://updates.torvik.com/vantorel/latest.json")
set(VANTOREL_VERSION "${PROJECT_VERSION}" CACHE STRING
    "The version the application reports as its own and compares with the update feed")
set(VANTOREL_UPDATE_FEED_URL "${VANTOREL_DEFAULT_UPDATE_FEED_URL}" CACHE STRING
    "The HTTPS address of the update feed (empty or unparsable: the built-in default)")
set(VANTOREL_SUPPORT_ADDRESS "support@torvik.com" CACHE STRING
    "The maker's support address named in the built-in legal texts")

foreach(setting VANTOREL_VERSION VANTOREL_UPDATE_FEED_URL VANTOREL_SUPPORT_ADDRESS)
    # The values become C++ string literals.
    if("${${setting}}" MATCHES "[\"\\\\\n]")
        message(FATAL_ERROR "${setting} must not hold a quotation mark, backslash or line break")
    endif()
endforeach()

set(VANTOREL_GENERATED_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/KestrovaApp/state/MaintenanceBuildSettings.h.in
    ${VANTOREL_GENERATED_INCLUDE_DIR}/KestrovaApp/state/MaintenanceBuildSettings.h @ONLY)
