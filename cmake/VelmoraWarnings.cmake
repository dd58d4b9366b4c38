# The strict warnings and the toolkit's strictness switches of the product code,
# its tests, benchmarks and fuzz targets. Every target links it PRIVATE, so that
# it applies to the target's own sources and never to what links the target.
# The whole build already has -Wall -Wextra -Werror; these come on top and are
# errors too.
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE
  -Wpedantic
  -Wold-style-cast
  -Wnon-virtual-dtor
  -Woverloaded-virtual
  -Wcast-qual
  -Wshadow
  -Wconversion
  -Wsign-conversion)
# No implicit conversion between byte strings and QString: every text says its encoding.
target_compile_definitions(velmora_warnings INTERFACE QT_NO_CAST_FROM_ASCII)
# Connections without a context object first exist in Qt 6.7.
if(Qt6_VERSION VERSION_GREATER_EQUAL 6.7)
  target_compile_definitions(velmora_warnings INTERFACE QT_NO_CONTEXTLESS_CONNECT)
endif()
