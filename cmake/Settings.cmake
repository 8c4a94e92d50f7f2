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

# The advertising layer. The configuration endpoint is asked once per launch; never logged.
set(PW_AD_SERVER "https://ads.pebblewick.example" CACHE STRING "Ad-configuration server (scheme and host)")
set(PW_ADMOB_BANNER_UNIT "ca-app-pub-0000000000000000/1000000001" CACHE STRING "AdMob ad unit of the banner \"home\"")
set(PW_ADMOB_INTERSTITIAL_UNIT "ca-app-pub-0000000000000000/1000000002" CACHE STRING "AdMob ad unit of the interstitial \"gameover\"")
set(PW_ADMOB_REWARDED_UNIT "ca-app-pub-0000000000000000/1000000003" CACHE STRING "AdMob ad unit of the rewarded video \"rewarded\"")
set(PW_UNITY_GAME_ID "4000001" CACHE STRING "Unity Ads game id")
set(PW_UNITY_INTERSTITIAL_PLACEMENT "video" CACHE STRING "Unity Ads placement of the interstitial")
set(PW_UNITY_REWARDED_PLACEMENT "rewardedVideo" CACHE STRING "Unity Ads placement of the rewarded video")
if(NOT PW_AD_SERVER MATCHES "^https://[^/]+$")
  message(FATAL_ERROR "PW_AD_SERVER must be https://host[:port], without a path")
endif()

# Everything that leaves the game (store links, mail, the share sheet) first asks a grown-up.
option(PW_PARENTAL_GATE "Ask a grown-up before anything leaves the game" ON)
if(PW_PARENTAL_GATE)
  set(_pw_gate 1)
else()
  set(_pw_gate 0)
endif()

# Ads in a children's game are asked for as child-directed, for a user under the age of consent.
option(PW_ADS_CHILD_DIRECTED "Tag every ad request as child-directed" ON)
option(PW_ADS_UNDER_AGE "Tag every ad request as from a user under the age of consent" ON)
set(_pw_child 0)
set(_pw_under_age 0)
if(PW_ADS_CHILD_DIRECTED)
  set(_pw_child 1)
endif()
if(PW_ADS_UNDER_AGE)
  set(_pw_under_age 1)
endif()

set(PW_SETTINGS_DEFINITIONS
  PW_PARENTAL_GATE=${_pw_gate}
  PW_ADS_CHILD_DIRECTED=${_pw_child}
  PW_ADS_UNDER_AGE=${_pw_under_age}
  PW_APP_PACKAGE_ID="${PW_APP_PACKAGE_ID}"
  PW_HOST_ACTIVITY_CLASS="${PW_HOST_ACTIVITY_CLASS}"
  PW_DISPLAY_TITLE="${PW_DISPLAY_TITLE}"
  PW_STORE_LINK="${PW_STORE_LINK}"
  PW_PUBLISHER_LINK="${PW_PUBLISHER_LINK}"
  PW_SUPPORT_MAIL="${PW_SUPPORT_MAIL}"
  PW_APPLOVIN_SDK_KEY="${PW_APPLOVIN_SDK_KEY}"
  PW_STARTAPP_APP_ID="${PW_STARTAPP_APP_ID}"
  PW_AD_SERVER="${PW_AD_SERVER}"
  PW_ADMOB_BANNER_UNIT="${PW_ADMOB_BANNER_UNIT}"
  PW_ADMOB_INTERSTITIAL_UNIT="${PW_ADMOB_INTERSTITIAL_UNIT}"
  PW_ADMOB_REWARDED_UNIT="${PW_ADMOB_REWARDED_UNIT}"
  PW_UNITY_GAME_ID="${PW_UNITY_GAME_ID}"
  PW_UNITY_INTERSTITIAL_PLACEMENT="${PW_UNITY_INTERSTITIAL_PLACEMENT}"
  PW_UNITY_REWARDED_PLACEMENT="${PW_UNITY_REWARDED_PLACEMENT}")

# The nine other games behind the main menu's more-apps icon, in the order of the icon pictures
# "More_App_Icon_1.png" to "_9.png".
set(PW_MORE_APP_LINK_1 "https://play.google.com/store/apps/details?id=com.pebblewick.rocketcount" CACHE STRING "More-apps link 1 (rocket)")
set(PW_MORE_APP_LINK_2 "https://play.google.com/store/apps/details?id=com.pebblewick.jigsawfriends" CACHE STRING "More-apps link 2 (puzzle)")
set(PW_MORE_APP_LINK_3 "https://play.google.com/store/apps/details?id=com.pebblewick.carwash" CACHE STRING "More-apps link 3 (car)")
set(PW_MORE_APP_LINK_4 "https://play.google.com/store/apps/details?id=com.pebblewick.aquarium" CACHE STRING "More-apps link 4 (fish)")
set(PW_MORE_APP_LINK_5 "https://play.google.com/store/apps/details?id=com.pebblewick.cupcakebakery" CACHE STRING "More-apps link 5 (cupcake)")
set(PW_MORE_APP_LINK_6 "https://play.google.com/store/apps/details?id=com.pebblewick.dinodig" CACHE STRING "More-apps link 6 (dinosaur)")
set(PW_MORE_APP_LINK_7 "https://play.google.com/store/apps/details?id=com.pebblewick.colouringbook" CACHE STRING "More-apps link 7 (paint)")
set(PW_MORE_APP_LINK_8 "https://play.google.com/store/apps/details?id=com.pebblewick.penguinslide" CACHE STRING "More-apps link 8 (penguin)")
set(PW_MORE_APP_LINK_9 "https://play.google.com/store/apps/details?id=com.pebblewick.drumband" CACHE STRING "More-apps link 9 (drum)")
foreach(_pw_k RANGE 1 9)
  if(NOT PW_MORE_APP_LINK_${_pw_k} MATCHES "^https://")
    message(FATAL_ERROR "PW_MORE_APP_LINK_${_pw_k} must be a secure web link")
  endif()
  list(APPEND PW_SETTINGS_DEFINITIONS PW_MORE_APP_LINK_${_pw_k}="${PW_MORE_APP_LINK_${_pw_k}}")
endforeach()
