# Build settings of the game. Override any of them with -D on the cmake command line.
set(PW_APP_PACKAGE_ID "com.pebblewick.sorting" CACHE STRING "Application package id")
set(PW_HOST_ACTIVITY_CLASS "com/pebblewick/sorting/HostActivity" CACHE STRING "JNI class name of the host activity")
set(PW_DISPLAY_TITLE "Pebblewick" CACHE STRING "Display title used in mail subjects")
set(PW_STORE_LINK "https://play.google.com/store/apps/details?id=com.pebblewick.sorting" CACHE STRING "Store page of the game")
set(PW_PUBLISHER_LINK "https://play.google.com/store/apps/developer?id=Pebblewick+Games" CACHE STRING "Store page of the publisher")
set(PW_SUPPORT_MAIL "support@pebblewick.example" CACHE STRING "Support mail address")

set(PW_SETTINGS_DEFINITIONS
  PW_APP_PACKAGE_ID="${PW_APP_PACKAGE_ID}"
  PW_HOST_ACTIVITY_CLASS="${PW_HOST_ACTIVITY_CLASS}"
  PW_DISPLAY_TITLE="${PW_DISPLAY_TITLE}"
  PW_STORE_LINK="${PW_STORE_LINK}"
  PW_PUBLISHER_LINK="${PW_PUBLISHER_LINK}"
  PW_SUPPORT_MAIL="${PW_SUPPORT_MAIL}")
