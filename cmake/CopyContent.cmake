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
