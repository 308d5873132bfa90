# cmake -DSOURCE=<Content> -DDEST=<asset root> [-DVERSION_NUMBER=<n>] -P CopyContent.cmake
# Folders of Content/ that ship as they are: Content/<X> becomes <root>/Assets/<X>; the bundle
# list sits beside Assets/. Other folders of Content/ are inputs of the content tools.
file(MAKE_DIRECTORY ${DEST}/Assets)
foreach(folder JSON Shaders Scripts)
  if(EXISTS ${SOURCE}/${folder})
    file(COPY ${SOURCE}/${folder} DESTINATION ${DEST}/Assets PATTERN localfeed.json EXCLUDE)
  endif()
endforeach()
if(EXISTS ${SOURCE}/AssetBundles)
  file(COPY ${SOURCE}/AssetBundles DESTINATION ${DEST})
endif()

# The holiday season reads the menu's layouts from UILayout/Holidays/ and its sheets with the
# "_christmas" suffix. Until a layout has a holiday look of its own there, its twin is the
# everyday layout drawn from the holiday sheets (skyart writes those as twins of the menu sheets).
set(layouts ${SOURCE}/JSON/UILayout)
set(holidays ${DEST}/Assets/JSON/UILayout/Holidays)
file(GLOB menu_layouts ${layouts}/main_menu_*.json ${layouts}/intro.json
     ${layouts}/upgrades_building_compoundsprite_sale.json)
foreach(layout ${menu_layouts})
  get_filename_component(name ${layout} NAME)
  if(EXISTS ${layouts}/Holidays/${name})
    continue()
  endif()
  file(READ ${layout} text)
  string(REGEX REPLACE "(\"Texture\"[ \t\r\n]*:[ \t\r\n]*\")(main_menu|intro_sprites)\"" "\\1\\2_christmas\"" text
         "${text}")
  set(old "")
  if(EXISTS ${holidays}/${name})
    file(READ ${holidays}/${name} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${holidays}/${name} "${text}")
  endif()
endforeach()

# The local news feed's items carry the application's version number: the feed reads items of
# that version and later ones. Written only when it changes, so the archive is packed again only then.
set(feed JSON/NewsFeed/localfeed.json)
if(EXISTS ${SOURCE}/${feed})
  file(READ ${SOURCE}/${feed} text)
  if(DEFINED VERSION_NUMBER)
    string(REGEX REPLACE "(\"version\"[ \t]*:[ \t]*)[0-9]+" "\\1${VERSION_NUMBER}" text "${text}")
  endif()
  set(old "")
  if(EXISTS ${DEST}/Assets/${feed})
    file(READ ${DEST}/Assets/${feed} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${DEST}/Assets/${feed} "${text}")
  endif()
endif()
