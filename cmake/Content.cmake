# The game's content: sources in Content/ become the asset root in the build tree, a folder that
# holds "Assets/..." (and "AssetBundles/...") exactly as the game looks them up. Tools that
# generate content write into the same root; skylint checks the result.
set(SKYRALLY_ASSET_ROOT ${PROJECT_BINARY_DIR}/content CACHE PATH "Asset root the build fills and the game reads by default")

add_custom_target(content_copy
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/Content -DDEST=${SKYRALLY_ASSET_ROOT}
          -P ${PROJECT_SOURCE_DIR}/cmake/CopyContent.cmake
  COMMENT "Copying content sources"
  VERBATIM)

# Content generators add themselves with add_dependencies(content <target>). When they are done
# the tree is checked and packed into the data archive.
add_custom_target(content ALL
  COMMAND skylint ${SKYRALLY_ASSET_ROOT}
  COMMAND ${CMAKE_COMMAND} -DROOT=${SKYRALLY_ASSET_ROOT} -DPASSWORD=${SKYRALLY_ARCHIVE_PASSWORD}
          -P ${PROJECT_SOURCE_DIR}/cmake/PackArchive.cmake
  COMMENT "Checking and packing the assets"
  VERBATIM)
add_dependencies(content content_copy)

# Sounds and music are synthesised from the recipes in Content/Audio.
file(GLOB sound_recipes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Audio/*.synth.json)
set(sounds_stamp ${PROJECT_BINARY_DIR}/skysound.stamp)
add_custom_command(OUTPUT ${sounds_stamp}
  COMMAND skysound ${PROJECT_SOURCE_DIR}/Content/Audio ${SKYRALLY_ASSET_ROOT}
  COMMAND ${CMAKE_COMMAND} -E touch ${sounds_stamp}
  DEPENDS skysound ${sound_recipes}
  COMMENT "Synthesising sounds and music"
  VERBATIM)
add_custom_target(sounds DEPENDS ${sounds_stamp})
add_dependencies(content sounds)

# Maps: skymap makes each map's level files from Content/Maps/<id>/map.src.json.
file(GLOB map_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Maps/*/map.src.json)
set(maps_stamp ${PROJECT_BINARY_DIR}/skymap.stamp)
add_custom_command(OUTPUT ${maps_stamp}
  COMMAND skymap ${PROJECT_SOURCE_DIR}/Content/Maps ${SKYRALLY_ASSET_ROOT}
  COMMAND ${CMAKE_COMMAND} -E touch ${maps_stamp}
  DEPENDS skymap ${map_sources}
  COMMENT "Making the maps"
  VERBATIM)
add_custom_target(maps DEPENDS ${maps_stamp})
add_dependencies(content maps)

# Sprite sheets drawn from the recipes in Content/Art.
option(SKYRALLY_ULTRA "Also draw the Ultra size class of the sprite sheets" OFF)
file(GLOB_RECURSE art_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Art/*.json)
set(art_stamp ${PROJECT_BINARY_DIR}/skyart.stamp)
set(art_options)
if(SKYRALLY_ULTRA)
  set(art_options --ultra)
endif()
add_custom_command(OUTPUT ${art_stamp}
  COMMAND skyart ${PROJECT_SOURCE_DIR}/Content/Art ${SKYRALLY_ASSET_ROOT} ${art_options}
  COMMAND ${CMAKE_COMMAND} -E touch ${art_stamp}
  DEPENDS skyart ${art_sources}
  COMMENT "Drawing the sprite sheets"
  VERBATIM)
add_custom_target(sprite_sheets DEPENDS ${art_stamp})
add_dependencies(content sprite_sheets)

# Fonts: every atlas of Content/Fonts/fonts.json for every size class, from DejaVu Sans Bold.
# skyfont and skyloc rewrite only changed files, so the archive is packed again only for real
# changes.
find_file(SKYRALLY_FONT_FILE DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu
          DOC "TrueType file the game's fonts are rendered from (fonts-dejavu-core)" REQUIRED)
set(font_config ${PROJECT_SOURCE_DIR}/Content/Fonts/fonts.json)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/skyfont.stamp
  COMMAND skyfont ${font_config} ${SKYRALLY_FONT_FILE} ${SKYRALLY_ASSET_ROOT}/Assets/Fonts
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/skyfont.stamp
  DEPENDS skyfont ${font_config} ${SKYRALLY_FONT_FILE}
  COMMENT "Rendering the fonts"
  VERBATIM)
add_custom_target(fonts DEPENDS ${PROJECT_BINARY_DIR}/skyfont.stamp)
add_dependencies(content fonts)

# Localisation: Languages.xml and one file per language from Content/Loc.
file(GLOB_RECURSE loc_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Loc/*)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/skyloc.stamp
  COMMAND skyloc ${PROJECT_SOURCE_DIR}/Content/Loc ${font_config} ${SKYRALLY_ASSET_ROOT}/Assets/Loc
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/skyloc.stamp
  DEPENDS skyloc ${loc_sources} ${font_config}
  COMMENT "Building the language files"
  VERBATIM)
add_custom_target(languages DEPENDS ${PROJECT_BINARY_DIR}/skyloc.stamp)
add_dependencies(content languages)
