# Compiles the word-level hyphenation patterns into the text library: sets
# text_pattern_sources to the generated source.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_patterns_dir ${CMAKE_CURRENT_LIST_DIR})
set(_patterns_out ${CMAKE_CURRENT_BINARY_DIR}/embedded_patterns.cpp)
set(_patterns_files English=${_patterns_dir}/hyph_en_US.dic French=${_patterns_dir}/hyph_fr.dic
    German=${_patterns_dir}/hyph_de_DE.dic Spanish=${_patterns_dir}/hyph_es_ES.dic)
add_custom_command(OUTPUT ${_patterns_out}
  COMMAND Python3::Interpreter ${_patterns_dir}/embed_patterns.py ${_patterns_out} ${_patterns_files}
  DEPENDS ${_patterns_dir}/embed_patterns.py ${_patterns_dir}/hyph_en_US.dic
          ${_patterns_dir}/hyph_fr.dic ${_patterns_dir}/hyph_de_DE.dic ${_patterns_dir}/hyph_es_ES.dic
  COMMENT "Embedding the hyphenation patterns"
  VERBATIM)
set(text_pattern_sources ${_patterns_out})
