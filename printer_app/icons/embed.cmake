# Writes OUTPUT, a C++ source holding the icons of ICONS_DIR as byte arrays
# (web_branding.h declares them). Run with cmake -P.
set(text "// Made by printer_app/icons/embed.cmake from the PNG files beside it.\n#include \"web_branding.h\"\n")
foreach(size sm md lg)
  file(READ "${ICONS_DIR}/vxprinter-${size}.png" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(TOUPPER "${size}" upper)
  string(APPEND text "const unsigned char kIcon${upper}[] = {${bytes}};\n"
                     "const size_t kIcon${upper}Size = sizeof kIcon${upper};\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
