# Sources of the text library that need no GL, shared with the fuzz build.
set(ORV_TEXT_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EmbeddedFonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontCatalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontSanity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlyphCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PixelFont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PixelFontTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StbTrueType.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrueTypeRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utf8.cpp)

# In catalogue order; the fourth is also the fallback font.
set(ORV_TEXT_FONT_FILES
  ${ORV_ASSETS}/@expo-google-fonts/anton/400Regular/Anton_400Regular.ttf
  ${ORV_ASSETS}/@expo-google-fonts/oswald/400Regular/Oswald_400Regular.ttf
  ${ORV_ASSETS}/@expo-google-fonts/bebas-neue/400Regular/BebasNeue_400Regular.ttf
  ${ORV_ASSETS}/@expo-google-fonts/be-vietnam-pro/900Black/BeVietnamPro_900Black.ttf
  ${ORV_ASSETS}/@expo-google-fonts/archivo-black/400Regular/ArchivoBlack_400Regular.ttf
  ${ORV_ASSETS}/@expo-google-fonts/share-tech-mono/400Regular/ShareTechMono_400Regular.ttf
  ${ORV_ASSETS}/@expo-google-fonts/vt323/400Regular/VT323_400Regular.ttf
  ${ORV_ASSETS}/@expo-google-fonts/press-start-2p/400Regular/PressStart2P_400Regular.ttf)
