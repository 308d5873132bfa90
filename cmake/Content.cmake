# The game's content: sources in Content/ become the asset root in the build tree, a folder that
# holds "Assets/..." (and "AssetBundles/...") exactly as the game looks them up. Tools that
# generate content write into the same root; skylint checks the result.
set(SKYRALLY_ASSET_ROOT ${PROJECT_BINARY_DIR}/content CACHE PATH "Asset root the build fills and the game reads by default")

# The fonts are rendered from DejaVu Sans Bold; tests read it too.
find_file(SKYRALLY_FONT_FILE DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu
          DOC "TrueType file the game's fonts are rendered from (fonts-dejavu-core)" REQUIRED)

# A tree may read the content and the test pack that another tree made (CI's ThreadSanitizer tree
# reads the AddressSanitizer tree's): it then neither builds the content programs nor runs them.
set(SKYRALLY_CONTENT_FROM "" CACHE PATH
  "Build tree whose content and test pack this tree reads; empty: make them here")
if(SKYRALLY_CONTENT_FROM)
  set(SKYRALLY_ASSET_ROOT ${SKYRALLY_CONTENT_FROM}/content)
  if(NOT EXISTS ${SKYRALLY_ASSET_ROOT}/Assets/ZLT5.jet)
    message(FATAL_ERROR "SKYRALLY_CONTENT_FROM: ${SKYRALLY_CONTENT_FROM} holds no content yet; build it first")
  endif()
  add_custom_target(content)
  return()
endif()

# The application's version number (major x 10000 + minor x 100 + patch), stamped on the items of
# the local news feed.
math(EXPR skyrally_version_number
  "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")
add_custom_target(content_copy
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/Content -DDEST=${SKYRALLY_ASSET_ROOT}
          -DVERSION_NUMBER=${skyrally_version_number} -P ${PROJECT_SOURCE_DIR}/cmake/CopyContent.cmake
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

# One generator of the content: its commands run when the tool or an input changes (a stamp file
# marks the last run), and the content target waits for it.
function(sky_content_step name)
  cmake_parse_arguments(step "" "COMMENT" "COMMAND;DEPENDS" ${ARGN})
  set(stamp ${PROJECT_BINARY_DIR}/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${step_COMMAND}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${step_DEPENDS}
    COMMENT "${step_COMMENT}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${stamp})
  add_dependencies(content ${name})
endfunction()

# Sounds and music are synthesised from the recipes in Content/Audio.
file(GLOB sound_recipes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Audio/*.synth.json)
sky_content_step(sounds
  COMMAND skysound ${PROJECT_SOURCE_DIR}/Content/Audio ${SKYRALLY_ASSET_ROOT}
  DEPENDS skysound ${sound_recipes}
  COMMENT "Synthesising sounds and music")

# Maps: skymap makes each map's level files and its sheet from Content/Maps/<id>/map.src.json.
file(GLOB map_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Maps/*/map.src.json)
sky_content_step(maps
  COMMAND skymap ${PROJECT_SOURCE_DIR}/Content/Maps ${SKYRALLY_ASSET_ROOT}
          --palette ${PROJECT_SOURCE_DIR}/Content/Art/palette.json
  DEPENDS skymap ${map_sources} ${PROJECT_SOURCE_DIR}/Content/Art/palette.json
  COMMENT "Making the maps")

# Rounds: skyrounds makes each round file from Content/Rounds/<name>.txt, checking the strengths
# written there against the puffet definitions.
file(GLOB round_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Rounds/*.txt)
file(GLOB puffet_definitions CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/JSON/PuffetDefinitions/*.puffet)
sky_content_step(rounds
  COMMAND skyrounds --puffets ${PROJECT_SOURCE_DIR}/Content/JSON/PuffetDefinitions
          ${PROJECT_SOURCE_DIR}/Content/Rounds ${SKYRALLY_ASSET_ROOT}
  DEPENDS skyrounds ${round_sources} ${puffet_definitions}
  COMMENT "Making the round files")

# Random missions: skyrounds draws the 250 mission files from a fixed seed.
set(SKYRALLY_MISSION_SEED 62)
sky_content_step(missions
  COMMAND skyrounds --missions ${SKYRALLY_MISSION_SEED} ${SKYRALLY_ASSET_ROOT}
  DEPENDS skyrounds
  COMMENT "Making the random missions")

# Sprite sheets drawn from the recipes in Content/Art.
option(SKYRALLY_ULTRA "Also draw the Ultra size class of the sprite sheets" OFF)
file(GLOB_RECURSE art_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Art/*.json)
set(art_options)
if(SKYRALLY_ULTRA)
  set(art_options --ultra)
endif()
sky_content_step(sprite_sheets
  COMMAND skyart ${PROJECT_SOURCE_DIR}/Content/Art ${SKYRALLY_ASSET_ROOT} ${art_options}
  DEPENDS skyart ${art_sources}
  COMMENT "Drawing the sprite sheets")

# Textures of their own, outside the sheets (the local news feed's pictures): each recipe of
# Content/Textures drawn with the sheets' palette and parts as Textures/<Class>/<name>.png.
file(GLOB texture_recipes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Textures/*.recipe.json)
sky_content_step(textures
  COMMAND skyart --textures ${PROJECT_SOURCE_DIR}/Content/Textures ${PROJECT_SOURCE_DIR}/Content/Art
          ${SKYRALLY_ASSET_ROOT} ${art_options}
  DEPENDS skyart ${texture_recipes} ${PROJECT_SOURCE_DIR}/Content/Art/palette.json
  COMMENT "Drawing the textures of their own")

# The application's loose resources, outside the archive (the web popup's close button): each
# recipe of Content/Resources drawn once as Resources/<name>.png of the asset root.
file(GLOB resource_recipes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Resources/*.recipe.json)
sky_content_step(resources
  COMMAND skyart --resources ${PROJECT_SOURCE_DIR}/Content/Resources ${PROJECT_SOURCE_DIR}/Content/Art
          ${SKYRALLY_ASSET_ROOT}
  DEPENDS skyart ${resource_recipes} ${PROJECT_SOURCE_DIR}/Content/Art/palette.json
  COMMENT "Drawing the loose resources")

# Fonts: every atlas of Content/Fonts/fonts.json for every size class, from DejaVu Sans Bold.
# skyfont and skyloc rewrite only changed files, so the archive is packed again only for real
# changes.
set(font_config ${PROJECT_SOURCE_DIR}/Content/Fonts/fonts.json)
sky_content_step(fonts
  COMMAND skyfont ${font_config} ${SKYRALLY_FONT_FILE} ${SKYRALLY_ASSET_ROOT}/Assets/Fonts
  DEPENDS skyfont ${font_config} ${SKYRALLY_FONT_FILE}
  COMMENT "Rendering the fonts")

# Localisation: Languages.xml and one file per language from Content/Loc.
file(GLOB_RECURSE loc_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Content/Loc/*)
sky_content_step(languages
  COMMAND skyloc ${PROJECT_SOURCE_DIR}/Content/Loc ${font_config} ${SKYRALLY_ASSET_ROOT}/Assets/Loc
  DEPENDS skyloc ${loc_sources} ${font_config}
  COMMENT "Building the language files")
