# Makes the page in OUT from the sources in SOURCE: index.html with the
# gallery of GALLERY (.txt files separated by "|", each kept as its exact bytes in
# hexadecimal), page.js and page.css beside it, and fdpreserve.html, the
# same page with the style sheet, the module INLINE (wasm inside) and the
# script written into it.
cmake_minimum_required(VERSION 3.16)

set(buttons "")
string(REPLACE "|" ";" files "${GALLERY}")
foreach(file IN LISTS files)
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(APPEND buttons
         "        <li><button type=\"button\" data-name=\"${name}\" data-hex=\"${hex}\">${name}</button></li>\n")
endforeach()
file(READ ${SOURCE}/index.html page)
string(REPLACE "        <!-- gallery -->\n" "${buttons}" page "${page}")
file(WRITE ${OUT}/index.html "${page}")
configure_file(${SOURCE}/page.js ${OUT}/page.js COPYONLY)
configure_file(${SOURCE}/page.css ${OUT}/page.css COPYONLY)

# Text inside a script element ends at the first "</script"; none of the
# pieces may hold one.
file(READ ${SOURCE}/page.css style)
file(READ ${SOURCE}/page.js script)
file(READ ${INLINE} module)
foreach(piece style script module)
  string(TOLOWER "${${piece}}" lower)
  string(FIND "${lower}" "</script" at)
  string(FIND "${lower}" "</style" at2)
  if(NOT at EQUAL -1 OR NOT at2 EQUAL -1)
    message(FATAL_ERROR "the ${piece} of the page holds a closing tag")
  endif()
endforeach()
set(link "<link rel=\"stylesheet\" href=\"page.css\">")
set(tag "<script src=\"page.js\"></script>")
string(FIND "${page}" "${link}" at_link)
string(FIND "${page}" "${tag}" at_tag)
if(at_link EQUAL -1 OR at_tag EQUAL -1)
  message(FATAL_ERROR "index.html names no page.css or page.js to write in")
endif()
string(REPLACE "${link}" "<style>\n${style}</style>" page "${page}")
string(REPLACE "${tag}"
       "<script id=\"module\" type=\"text/plain\">\n${module}\n</script>\n<script>\n${script}</script>"
       page "${page}")
file(WRITE ${OUT}/fdpreserve.html "${page}")
