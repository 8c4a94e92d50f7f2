# Build settings of the game. Override any of them with -D on the cmake command line.
set(PW_APP_PACKAGE_ID "com.pebblewick.sorting" CACHE STRING "Application package id")
set(PW_HOST_ACTIVITY_CLASS "com/pebblewick/sorting/HostActivity" CACHE STRING "JNI class name of the host activity")
set(PW_DISPLAY_TITLE "Pebblewick" CACHE STRING "Display title used in mail subjects")
set(PW_STORE_LINK "https://play.google.com/store/apps/details?id=com.pebblewick.sorting" CACHE STRING "Store page of the game")
set(PW_PUBLISHER_LINK "https://play.google.com/store/apps/developer?id=Pebblewick+Games" CACHE STRING "Store page of the publisher")
set(PW_SUPPORT_MAIL "support@pebblewick.example" CACHE STRING "Support mail address")
# Handed to the host activity through initScaleVal / initStartApp.
set(PW_APPLOVIN_SDK_KEY "PtYgjmUhBel31iEl2hpChYgCfrL1spNxnyVmihA_2O76UMFxFkM_R5Kjp1vRt-1fjORS_6ilI8ihN5KXSc7Tvo"
  CACHE STRING "AppLovin SDK key (86 letters, digits, '-' or '_')")
set(PW_STARTAPP_APP_ID "204817365" CACHE STRING "StartApp application id (nine digits)")

# A bad key only shows on a device, long after the build: refuse it here.
string(LENGTH "${PW_APPLOVIN_SDK_KEY}" _pw_len)
if(NOT _pw_len EQUAL 86 OR NOT PW_APPLOVIN_SDK_KEY MATCHES "^[A-Za-z0-9_-]+$")
  message(FATAL_ERROR "PW_APPLOVIN_SDK_KEY must be 86 letters, digits, '-' or '_' (got ${_pw_len} characters)")
endif()
if(NOT PW_STARTAPP_APP_ID MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
  message(FATAL_ERROR "PW_STARTAPP_APP_ID must be nine decimal digits")
endif()
# The natives are exported under the JNI name of the host class, so it must mangle cleanly.
if(NOT PW_HOST_ACTIVITY_CLASS MATCHES "^[A-Za-z_][A-Za-z0-9_]*(/[A-Za-z_][A-Za-z0-9_]*)*$")
  message(FATAL_ERROR "PW_HOST_ACTIVITY_CLASS must be a slash-separated Java class name")
endif()

set(PW_SETTINGS_DEFINITIONS
  PW_APP_PACKAGE_ID="${PW_APP_PACKAGE_ID}"
  PW_HOST_ACTIVITY_CLASS="${PW_HOST_ACTIVITY_CLASS}"
  PW_DISPLAY_TITLE="${PW_DISPLAY_TITLE}"
  PW_STORE_LINK="${PW_STORE_LINK}"
  PW_PUBLISHER_LINK="${PW_PUBLISHER_LINK}"
  PW_SUPPORT_MAIL="${PW_SUPPORT_MAIL}"
  PW_APPLOVIN_SDK_KEY="${PW_APPLOVIN_SDK_KEY}"
  PW_STARTAPP_APP_ID="${PW_STARTAPP_APP_ID}")
