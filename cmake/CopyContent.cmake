# cmake -DSOURCE=<Content> -DDEST=<asset root> -P CopyContent.cmake
# Folders of Content/ that ship as they are: Content/<X> becomes <root>/Assets/<X>; the bundle
# list sits beside Assets/. Other folders of Content/ are inputs of the content tools.
file(MAKE_DIRECTORY ${DEST}/Assets)
foreach(folder JSON Shaders Scripts)
  if(EXISTS ${SOURCE}/${folder})
    file(COPY ${SOURCE}/${folder} DESTINATION ${DEST}/Assets)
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
file(GLOB menu_layouts ${layouts}/main_menu_*.json ${layouts}/intro.json)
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
