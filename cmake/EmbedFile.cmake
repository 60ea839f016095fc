# Turns INPUT into a C++ source that defines the bytes as an array named NAME
# (kSampleDrawing when not given) and their count as NAME followed by Size.
if(NOT NAME)
  set(NAME kSampleDrawing)
endif()
file(READ ${INPUT} HEX HEX)
string(LENGTH "${HEX}" LEN)
math(EXPR BYTES "${LEN} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," ARRAY "${HEX}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" ARRAY "${ARRAY}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\nnamespace torvel {\nextern const unsigned char ${NAME}[] = {\n${ARRAY}0};\nextern const std::size_t ${NAME}Size = ${BYTES};\n}\n")
